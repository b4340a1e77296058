// The update source's record: signature, digest text, names, the Linux path
// rule, and the progress texts of the update window.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "text/encoding.h"
#include "update/update_paths.h"
#include "update/update_record.h"
#include "update/update_session.h"
#include "update_archive.h"

namespace vk {
namespace {

struct Keys {
  std::string privatePem = services::NewPrivateKeyPem();
  std::string publicKey = services::PublicKeyBase64(privatePem);
};

const Keys& MakerKeys() {
  static const Keys keys;
  return keys;
}

LatestVersionRecord GoodRecord() {
  return {"2.2.0", "velkarin-2.2.0", "http://127.0.0.1:1/update/velkarin-2.2.0.zip", std::string(64, 'a'),
          "今日公告"};
}

// The document as the update source serves it, signed after edit ran.
std::string Document(const LatestVersionRecord& signedRecord, const std::function<void(nlohmann::json&)>& edit = {}) {
  nlohmann::json doc{{"latestVersion", signedRecord.latestVersion}, {"archiveName", signedRecord.archiveName},
                     {"downloadUrl", signedRecord.downloadUrl},     {"sha256", signedRecord.sha256},
                     {"notice", signedRecord.notice},
                     {"signature", services::SignBase64(MakerKeys().privatePem, SignedRecordText(signedRecord))}};
  if (edit) edit(doc);
  return doc.dump();
}

TEST(UpdateRecord, AVerifiedDocumentGivesItsRecord) {
  ASSERT_FALSE(MakerKeys().publicKey.empty());
  LatestVersionRecord record;
  ASSERT_TRUE(ReadVerifiedRecord(Document(GoodRecord()), MakerKeys().publicKey, record));
  EXPECT_EQ(record.latestVersion, "2.2.0");
  EXPECT_EQ(record.archiveName, "velkarin-2.2.0");
  EXPECT_EQ(record.downloadUrl, "http://127.0.0.1:1/update/velkarin-2.2.0.zip");
  EXPECT_EQ(record.notice, "今日公告");
}

TEST(UpdateRecord, AnythingChangedAfterSigningCountsAsNoRecord) {
  const struct {
    const char* what;
    std::function<void(nlohmann::json&)> edit;
  } cases[] = {
      {"version", [](nlohmann::json& d) { d["latestVersion"] = "2.2.1"; }},
      {"archive name", [](nlohmann::json& d) { d["archiveName"] = "other"; }},
      {"digest", [](nlohmann::json& d) { d["sha256"] = std::string(64, 'b'); }},
      {"notice", [](nlohmann::json& d) { d["notice"] = "假公告"; }},
      // The notice cannot move into the name or the other way round.
      {"moved separator", [](nlohmann::json& d) {
         d["archiveName"] = "velkarin-2.2.0\n" + std::string(64, 'a');
         d["sha256"] = "今日公告";
       }},
      {"signature damaged", [](nlohmann::json& d) {
         std::string s = d["signature"];
         s[0] = s[0] == 'A' ? 'B' : 'A';
         d["signature"] = s;
       }},
      {"signature not Base64", [](nlohmann::json& d) { d["signature"] = "!!!!"; }},
      {"signature missing", [](nlohmann::json& d) { d.erase("signature"); }},
      {"member of another type", [](nlohmann::json& d) { d["notice"] = 5; }},
      {"not an object", [](nlohmann::json& d) { d = nlohmann::json::array(); }},
  };
  for (const auto& c : cases) {
    LatestVersionRecord record;
    record.latestVersion = "untouched";
    EXPECT_FALSE(ReadVerifiedRecord(Document(GoodRecord(), c.edit), MakerKeys().publicKey, record)) << c.what;
    EXPECT_EQ(record.latestVersion, "untouched") << c.what;
  }
  LatestVersionRecord record;
  EXPECT_FALSE(ReadVerifiedRecord("{ not json", MakerKeys().publicKey, record));
}

TEST(UpdateRecord, AnotherKeyOrABadKeySettingVerifiesNothing) {
  const Keys stranger;
  LatestVersionRecord record;
  EXPECT_FALSE(ReadVerifiedRecord(Document(GoodRecord()), stranger.publicKey, record));
  EXPECT_FALSE(ReadVerifiedRecord(Document(GoodRecord()), "", record));
  EXPECT_FALSE(ReadVerifiedRecord(Document(GoodRecord()), "c2hvcnQ=", record));  // 5 bytes
}

TEST(UpdateRecord, SignedRecordsWithUnsafeNamesOrFieldsAreRefused) {
  const struct {
    const char* what;
    std::function<void(LatestVersionRecord&)> edit;
  } cases[] = {
      {"empty name", [](LatestVersionRecord& r) { r.archiveName = ""; }},
      {"parent step", [](LatestVersionRecord& r) { r.archiveName = ".."; }},
      {"path", [](LatestVersionRecord& r) { r.archiveName = "../velkarin"; }},
      {"absolute", [](LatestVersionRecord& r) { r.archiveName = "/usr/bin/velkarin"; }},
      {"backslash", [](LatestVersionRecord& r) { r.archiveName = "a\\b"; }},
      {"drive", [](LatestVersionRecord& r) { r.archiveName = "C:velkarin"; }},
      {"pipe", [](LatestVersionRecord& r) { r.archiveName = "a|b"; }},
      {"quote", [](LatestVersionRecord& r) { r.archiveName = "a\"b"; }},
      {"line break", [](LatestVersionRecord& r) { r.archiveName = "a\nb"; }},
      {"version with a path", [](LatestVersionRecord& r) { r.latestVersion = "2.2/../../x"; }},
      {"upper-case digest", [](LatestVersionRecord& r) { r.sha256 = std::string(64, 'A'); }},
      {"short digest", [](LatestVersionRecord& r) { r.sha256 = std::string(63, 'a'); }},
      {"file URL", [](LatestVersionRecord& r) { r.downloadUrl = "file:///etc/passwd"; }},
  };
  for (const auto& c : cases) {
    LatestVersionRecord signedRecord = GoodRecord();
    c.edit(signedRecord);
    LatestVersionRecord record;
    EXPECT_FALSE(ReadVerifiedRecord(Document(signedRecord), MakerKeys().publicKey, record)) << c.what;
  }
}

TEST(UpdatePaths, FullPathsBeginWithASlashAndNameAPlainFile) {
  const struct {
    const char* path;
    bool valid;
  } cases[] = {
      {"/opt/velkarin/oldVelkarin", true},
      {"/opt/velkarin/abc[2.2.0]", true},
      {"/abc", true},
      {"opt/velkarin/abc", false},
      {"C:\\velkarin\\abc.exe", false},
      {"/opt/velkarin/", false},
      {"/opt/velkarin/a|b", false},
      {"/opt/velkarin/a\"b", false},
      {"/opt/velkarin/a?b", false},
      {"/opt/velkarin/a:b", false},
      {"/opt/velkarin/a\\b", false},
      {"/opt/velkarin/a*b", false},
      {"/opt/velkarin/a<b>", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidFullPath(c.path), c.valid) << c.path;
}

TEST(UpdatePaths, TheReleaseFilesAreNamedAfterArchiveAndVersion) {
  LatestVersionRecord record = GoodRecord();
  record.archiveName = "abc";
  const UpdateFileNames names = UpdateFileNamesFor("/run/dir", record);
  EXPECT_EQ(names.archivePath, "/run/dir/abc.zip");
  EXPECT_EQ(names.extractedPath, "/run/dir/abc");
  EXPECT_EQ(names.versionedPath, "/run/dir/abc[2.2.0]");
  EXPECT_EQ(names.oldPath, "/run/dir/oldVelkarin");
}

TEST(UpdateProgress, TextAndBarFollowTheBytesDone) {
  const struct {
    std::int64_t done, total;
    const char* text;
    int position;
  } cases[] = {
      {0, 0, "已完成：0%", 0},
      {700, 0, "已完成：0%", 0},  // length not known yet
      {512, 1024, "已完成：50%", 50},
      {1, 3, "已完成：33%", 33},
      {2, 3, "已完成：67%", 67},
      {1024, 1024, "已完成：100%", 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpdateSession::ProgressText(c.done, c.total), Gbk(c.text)) << c.done << "/" << c.total;
    EXPECT_EQ(UpdateSession::ProgressPosition(c.done, c.total), c.position) << c.done << "/" << c.total;
  }
}

}  // namespace
}  // namespace vk
