/*
 * Runs the file functions on real files in a scratch folder. WriteWholeFile() puts a complete new
 * file in place of the old one. WriteOutputFile() first follows what the name stands for, so links
 * survive and FIFOs and pipes receive the bytes themselves. The helpers that read a mode or a
 * file's contents return an impossible value on failure, which then shows up as a mismatch in the
 * test. The umask belongs to the whole process, so tests that check modes set it before they
 * create a file.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "fakes/scratch_folder.h"
#include "platform/posix/files.h"

namespace vk {
namespace {

// The length 5 is given because the text holds a zero byte; without it the string would end after
// "a\r\n". The folder "sub" is not made here, so the write has to create it.
TEST(WholeFiles, WrittenFileReadsBackAndLeavesNoTemporaryBehind) {
  test::ScratchFolder folder;
  const std::string path = folder.File("sub/plates.txt");
  ASSERT_TRUE(WriteWholeFile(path, std::string("a\r\n\0b", 5)));
  std::string back;
  ASSERT_TRUE(ReadWholeFile(path, back));
  EXPECT_EQ(back, std::string("a\r\n\0b", 5));
  int entries = 0;
  // The condition is true for each entry and only uses the loop variable, so this counts the
  // files. One means plates.txt alone.
  for (auto& entry : std::filesystem::directory_iterator(folder.File("sub"))) entries += !entry.path().empty();
  EXPECT_EQ(entries, 1);
}

TEST(WholeFiles, AFolderOrAMissingFileIsNoFile) {
  test::ScratchFolder folder;
  std::string contents = "untouched";
  EXPECT_FALSE(ReadWholeFile(folder.Path(), contents));
  EXPECT_FALSE(ReadWholeFile(folder.File("missing.txt"), contents));
  // A failed read must leave the caller's string as it was, for a folder as well as for a missing
  // file.
  EXPECT_EQ(contents, "untouched");
  EXPECT_FALSE(WriteWholeFile(folder.Path(), "x"));  // a folder is not replaced by a file
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path()));
}

// Returns the permission bits together with setuid, setgid and sticky. On failure it returns
// 01000000, which lies outside the mask 07777 and so cannot equal an expected mode.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 01000000;
}

// The umask is the process's: set for one test, given back after it.
class WithUmask {
 public:
  // umask() sets the new mask and returns the old one in the same call, which the destructor then
  // puts back.
  explicit WithUmask(mode_t mask) : before_(::umask(mask)) {}
  ~WithUmask() { ::umask(before_); }

 private:
  mode_t before_;
};

// Under umask 022 a new file gets 0666 without 022, that is 0644. The other file was changed to
// 0640 before its second write; if the replacement were treated as a new file, it would end up as
// 0644 and readable by others.
TEST(WholeFiles, ReplacingAFileKeepsItsModeAndANewOneIsReadableByOthers) {
  WithUmask usual(022);
  test::ScratchFolder folder;
  const std::string fresh = folder.File("fresh.txt"), kept = folder.File("kept.txt");
  ASSERT_TRUE(WriteWholeFile(fresh, "1"));
  ASSERT_TRUE(WriteWholeFile(kept, "1"));
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  ASSERT_TRUE(WriteWholeFile(kept, "2"));
  EXPECT_EQ(ModeOf(fresh), 0644u);
  EXPECT_EQ(ModeOf(kept), 0640u);
}

// The usual mode is 0666 with the umask's bits removed: 002 leaves 0664, 077 leaves 0600.
// OwnerOnly stays at 0600 whatever the umask, even when it is 0.
TEST(WholeFiles, NewFilesGetTheModeTheUmaskLeavesAndPrivateOnesOnlyTheOwners) {
  struct Case {
    mode_t umask;
    unsigned usual, ownerOnly;
  };
  const Case cases[] = {{077, 0600, 0600}, {022, 0644, 0600}, {002, 0664, 0600}, {0, 0666, 0600}};
  for (const Case& c : cases) {
    WithUmask mask(c.umask);
    test::ScratchFolder folder;
    const std::string usual = folder.File("usual.txt"), output = folder.File("export.txt"),
                      settings = folder.File("settings.json");
    ASSERT_TRUE(WriteWholeFile(usual, "1"));
    ASSERT_TRUE(WriteOutputFile(output, "1"));
    ASSERT_TRUE(WriteWholeFile(settings, "{}", FileAccess::OwnerOnly));
    EXPECT_EQ(ModeOf(usual), c.usual) << "umask " << std::oct << c.umask;
    EXPECT_EQ(ModeOf(output), c.usual) << "umask " << std::oct << c.umask;
    EXPECT_EQ(ModeOf(settings), c.ownerOnly) << "umask " << std::oct << c.umask;
  }
}

// OwnerOnly outranks the rule that a replaced file keeps its mode: the existing 0644 must not
// carry over to the private contents.
TEST(WholeFiles, APrivateFileReplacingAReadableOneIsPrivateAfterwards) {
  WithUmask usual(022);
  test::ScratchFolder folder;
  const std::string settings = folder.File("settings.json");
  ASSERT_TRUE(WriteWholeFile(settings, "{}"));
  ASSERT_EQ(ModeOf(settings), 0644u);
  ASSERT_TRUE(WriteWholeFile(settings, "{\"queryAccountName\": \"demo\"}", FileAccess::OwnerOnly));
  EXPECT_EQ(ModeOf(settings), 0600u);
}

// Files the user names: what the name stands for is written, the name stays what it was.

bool IsLink(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_symlink(path, ec);
}

// The marker stands for a failed read, so a missing target is reported as different text and not
// as an empty file.
std::string Contents(const std::string& path) {
  std::string bytes;
  return ReadWholeFile(path, bytes) ? bytes : "<unreadable>";
}

TEST(OutputFiles, ASymbolicLinkStaysAndItsTargetIsWritten) {
  test::ScratchFolder folder;
  std::filesystem::create_directories(folder.File("real"));
  ASSERT_TRUE(WriteWholeFile(folder.File("real/plates.txt"), "old\r\n"));
  struct Case {
    const char* what;
    std::string link, target;
  };
  std::filesystem::create_symlink(folder.File("real/plates.txt"), folder.File("absolute"));
  // A relative target counts from the folder the link is in, not from the working directory, so
  // the writer must resolve it that way.
  std::filesystem::create_symlink("real/plates.txt", folder.File("relative"));
  std::filesystem::create_symlink("relative", folder.File("chained"));           // a link to a link
  std::filesystem::create_symlink("real/new.txt", folder.File("dangling"));      // its target not there yet
  const Case cases[] = {{"absolute link", folder.File("absolute"), folder.File("real/plates.txt")},
                        {"relative link", folder.File("relative"), folder.File("real/plates.txt")},
                        {"link to a link", folder.File("chained"), folder.File("real/plates.txt")},
                        {"dangling link", folder.File("dangling"), folder.File("real/new.txt")}};
  int n = 0;
  for (const Case& c : cases) {
    // The number and the case name make each text different. Three links share one target, and
    // without this a write that did nothing could pass on the text of the case before.
    const std::string text = "written through the " + std::string(c.what) + " " + std::to_string(++n);
    EXPECT_TRUE(WriteOutputFile(c.link, text)) << c.what;
    EXPECT_TRUE(IsLink(c.link)) << c.what << ": the link was replaced";
    EXPECT_EQ(Contents(c.target), text) << c.what;
  }
  // Nothing left beside the targets: no temporary files.
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(folder.File("real"))) entries += !entry.path().empty();
  // plates.txt and new.txt, which the write through the dangling link created.
  EXPECT_EQ(entries, 2);
}

// a leads to b and b back to a. Following them has to stop and fail, without putting a file in
// place of either link.
TEST(OutputFiles, ALoopOfLinksIsRefusedAndLeftAlone) {
  test::ScratchFolder folder;
  std::filesystem::create_symlink("b", folder.File("a"));
  std::filesystem::create_symlink("a", folder.File("b"));
  EXPECT_FALSE(WriteOutputFile(folder.File("a"), "x"));
  EXPECT_TRUE(IsLink(folder.File("a")));
  EXPECT_TRUE(IsLink(folder.File("b")));
}

TEST(OutputFiles, AFifoIsWrittenDirectlyToItsReader) {
  test::ScratchFolder folder;
  const std::string fifo = folder.File("plates.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing too until the write is over, so the reader neither
  // waits for a writer that never comes nor meets the end before the write.
  const int holder = ::open(fifo.c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  const std::string text(200000, 'p');  // more than a pipe holds: the reader must be there
  std::string received;
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  // Blocks until the reader has taken enough, since the text does not fit into the pipe. The
  // holder is closed right after it because the reader meets the end only when no writer is left;
  // joining first would wait forever.
  const bool written = WriteOutputFile(fifo, text);
  ::close(holder);
  reader.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(received.size(), text.size());
  // Compared inside EXPECT_TRUE so that a failure does not print 200000 characters; the size check
  // above says how much arrived.
  EXPECT_TRUE(received == text);
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced by a file";
}

// /dev/stdout leads to /proc/self/fd/1, a link to whatever the process has
// open there. A link of the user's to /proc/self/fd/N of a pipe stands in for
// it here, so the system's own /dev/stdout is never at stake.
TEST(OutputFiles, ALinkToAnOpenPipeWritesIntoThePipe) {
  test::ScratchFolder folder;
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const std::string link = folder.File("stdout-like");
  // Reading such a link gives a text like "pipe:[123]", which names no file. The writer therefore
  // has to open the link itself and cannot follow it by name.
  std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(pipeEnds[1]), link);
  // Nobody reads yet, which works only because these 11 bytes fit into the pipe.
  EXPECT_TRUE(WriteOutputFile(link, "粤B12345\r\n"));
  ::close(pipeEnds[1]);
  std::string received;
  char buffer[256];
  // The loop ends when read() returns 0, which needs the write end to be closed first.
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  ::close(pipeEnds[0]);
  EXPECT_EQ(received, "粤B12345\r\n");
  EXPECT_TRUE(IsLink(link));
  int entries = 0;  // the link alone: no temporary file was made beside it
  for (auto& entry : std::filesystem::directory_iterator(folder.Path())) entries += !entry.path().empty();
  EXPECT_EQ(entries, 1);
}

TEST(OutputFiles, ARegularFileOrANewNameIsReplacedWholeAndAFolderIsRefused) {
  test::ScratchFolder folder;
  const std::string existing = folder.File("old.txt");
  ASSERT_TRUE(WriteWholeFile(existing, "a much longer older content\r\n"));
  // The new text is shorter than the old one, so a write over the old bytes without cutting the
  // file would leave a tail behind.
  EXPECT_TRUE(WriteOutputFile(existing, "new\r\n"));
  EXPECT_EQ(Contents(existing), "new\r\n");
  EXPECT_TRUE(WriteOutputFile(folder.File("sub/new.txt"), "x"));
  EXPECT_EQ(Contents(folder.File("sub/new.txt")), "x");
  EXPECT_FALSE(WriteOutputFile(folder.File("sub"), "x"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("sub")));
}

TEST(WholeFiles, WritersOfOnePathInOneProcessNeverMixTheirBytes) {
  test::ScratchFolder folder;
  const std::string path = folder.File("same.txt");
  // Different letters and different lengths, so a mixture shows in the contents and usually in the
  // size too. Odd writers use a, even ones b, 40 writes in all, and whichever comes last must be
  // there whole.
  const std::string a(200000, 'a'), b(300000, 'b');
  std::vector<std::jthread> writers;
  for (int i = 0; i < 8; ++i)
    writers.emplace_back([&, i] {
      for (int n = 0; n < 5; ++n) EXPECT_TRUE(WriteWholeFile(path, i % 2 ? a : b));
    });
  writers.clear();  // joins
  std::string back;
  ASSERT_TRUE(ReadWholeFile(path, back));
  EXPECT_TRUE(back == a || back == b) << "mixed file of " << back.size() << " bytes";
}

}  // namespace
}  // namespace vk
