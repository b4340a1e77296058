#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "fakes/scratch_folder.h"
#include "platform/posix/files.h"

namespace vk {
namespace {

TEST(WholeFiles, WrittenFileReadsBackAndLeavesNoTemporaryBehind) {
  test::ScratchFolder folder;
  const std::string path = folder.File("sub/plates.txt");
  ASSERT_TRUE(WriteWholeFile(path, std::string("a\r\n\0b", 5)));
  std::string back;
  ASSERT_TRUE(ReadWholeFile(path, back));
  EXPECT_EQ(back, std::string("a\r\n\0b", 5));
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(folder.File("sub"))) entries += !entry.path().empty();
  EXPECT_EQ(entries, 1);
}

TEST(WholeFiles, AFolderOrAMissingFileIsNoFile) {
  test::ScratchFolder folder;
  std::string contents = "untouched";
  EXPECT_FALSE(ReadWholeFile(folder.Path(), contents));
  EXPECT_FALSE(ReadWholeFile(folder.File("missing.txt"), contents));
  EXPECT_EQ(contents, "untouched");
  EXPECT_FALSE(WriteWholeFile(folder.Path(), "x"));  // a folder is not replaced by a file
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path()));
}

TEST(WholeFiles, ReplacingAFileKeepsItsModeAndANewOneIsReadableByOthers) {
  test::ScratchFolder folder;
  const std::string fresh = folder.File("fresh.txt"), kept = folder.File("kept.txt");
  ASSERT_TRUE(WriteWholeFile(fresh, "1"));
  ASSERT_TRUE(WriteWholeFile(kept, "1"));
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  ASSERT_TRUE(WriteWholeFile(kept, "2"));
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(WholeFiles, WritersOfOnePathInOneProcessNeverMixTheirBytes) {
  test::ScratchFolder folder;
  const std::string path = folder.File("same.txt");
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
