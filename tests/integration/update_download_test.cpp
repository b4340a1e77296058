// The archive's download over real HTTP from the update-source stand-in:
// streamed to a file with its progress, byte for byte what the stand-in's
// record announces, and every way it can end short leaves no file behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "fakes/scratch_folder.h"
#include "platform/posix/files.h"
#include "service_process.h"
#include "update/archive_download.h"
#include "update/update_crypto.h"
#include "web/http_request.h"

namespace vk {
namespace {

class UpdateDownload : public ::testing::Test {
 protected:
  DownloadOutcome Download(const test::ServiceProcess& source, const std::string& path, std::int64_t maxBytes,
                           DownloadProgress& progress) {
    return DownloadToFile(source.BaseUrl() + path, file, maxBytes, {}, progress);
  }
  test::ScratchFolder scratch;
  std::string file = scratch.File("velkarin-update.zip");
};

TEST_F(UpdateDownload, TheArchiveArrivesWholeWithItsProgress) {
  test::ServiceProcess source({"--update-chunk-ms", "5"});
  ASSERT_TRUE(source.Started()) << source.Output();
  DownloadProgress progress;
  EXPECT_EQ(Download(source, "/update/velkarin-update.zip", 1 << 20, progress), DownloadOutcome::Finished);
  ASSERT_TRUE(std::filesystem::exists(file));
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file));
  EXPECT_GT(size, 0);
  EXPECT_EQ(progress.doneBytes.load(), size);
  EXPECT_EQ(progress.totalBytes.load(), size);
  // The digest the stand-in announces for the bytes it serves.
  const nlohmann::json record =
      nlohmann::json::parse(SendHttpRequest(source.BaseUrl() + "/update/latest.json"), nullptr, false);
  ASSERT_TRUE(record.is_object() && record.contains("sha256")) << record.dump();
  EXPECT_EQ(Sha256OfFile(file), record["sha256"].get<std::string>());
}

TEST_F(UpdateDownload, EveryShortEndLeavesNoFile) {
  const struct {
    const char* what;
    std::vector<std::string> options;
    const char* path;
    std::int64_t maxBytes;
    bool stopFirst;
    DownloadOutcome outcome;
  } cases[] = {
      {"over the size limit", {}, "/update/velkarin-update.zip", 100, false, DownloadOutcome::TooLarge},
      {"cut short", {"--update-cut"}, "/update/velkarin-update.zip", 1 << 20, false, DownloadOutcome::Failed},
      {"not found", {}, "/update/none", 1 << 20, false, DownloadOutcome::Failed},
      {"server error", {"--fault", "/update/velkarin-update.zip=error"}, "/update/velkarin-update.zip", 1 << 20, false,
       DownloadOutcome::Failed},
      {"stopped", {"--update-chunk-ms", "1000"}, "/update/velkarin-update.zip", 1 << 20, true, DownloadOutcome::Stopped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ServiceProcess source(c.options);
    ASSERT_TRUE(source.Started()) << source.Output();
    DownloadProgress progress;
    progress.stop.store(c.stopFirst);
    EXPECT_EQ(Download(source, c.path, c.maxBytes, progress), c.outcome);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(scratch.File(".velkarin-update-download")));
  }
}

// The archive goes into a new file of its own that follows no link, and is
// renamed into place: a link planted where the archive or the download goes
// is replaced or removed, never written through.
TEST_F(UpdateDownload, ALinkPlantedAtTheArchivesPathIsNeverWrittenThrough) {
  test::ServiceProcess source({});
  ASSERT_TRUE(source.Started()) << source.Output();
  const std::string victim = scratch.File("victim.txt");
  const std::string partial = scratch.File(".velkarin-update-download");
  for (const std::string& planted : {file, partial}) {
    SCOPED_TRACE(planted);
    ASSERT_TRUE(WriteWholeFile(victim, "the user's"));
    std::filesystem::remove(file);
    std::filesystem::create_symlink(victim, planted);
    DownloadProgress progress;
    EXPECT_EQ(Download(source, "/update/velkarin-update.zip", 1 << 20, progress), DownloadOutcome::Finished);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(victim, text));
    EXPECT_EQ(text, "the user's");
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(file)), progress.doneBytes.load());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(partial)));
  }
}

}  // namespace
}  // namespace vk
