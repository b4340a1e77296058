// The update source's record: its format, signature, serial and expiry,
// digest text, names, the Linux path rule, and the progress texts of the
// update window.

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

// A key pair for signing and checking test records. publicKey is computed from privatePem, and
// members are initialised in the order they are declared, so privatePem must stay first; the other
// way round, the key would be read from a string not yet constructed. Each object generates a pair
// of its own.
struct Keys {
  std::string privatePem = services::NewPrivateKeyPem();
  std::string publicKey = services::PublicKeyBase64(privatePem);
};

// The pair is made on the first call and kept for the whole run. Document signs with its private
// half and the tests verify with its public half, so both must come from this one object; a new
// pair for each call would make even the good record fail.
const Keys& MakerKeys() {
  static const Keys keys;
  return keys;
}

// The initialisers go by position: version, archive name, URL, digest, notice, serial, expiry.
// This record must be acceptable as it stands, because the refusal tests change one thing in it
// and take the refusal to come from that change alone.
LatestVersionRecord GoodRecord() {
  return {"2.2.0", "velkarin-2.2.0", "http://127.0.0.1:1/update/velkarin-2.2.0.zip", std::string(64, 'a'),
          "今日公告", 7, "2031-05-06T07:08:09Z"};
}

// What the maker signs, written out as docs/update.md gives it.
std::string MakerText(const LatestVersionRecord& r) {
  // Built here by hand and not with SignedRecordText, so that the program's own layout is checked
  // against a second one. The notice comes last, where a line break in it cannot shift another
  // field. downloadUrl is not part of the text.
  return "velkarin-update\n2\n" + std::to_string(r.serial) + "\n" + r.expires + "\n" + r.latestVersion + "\n" +
         r.archiveName + "\n" + r.sha256 + "\n" + r.notice;
}

// The document as the update source serves it, signed after edit ran.
std::string Document(const LatestVersionRecord& signedRecord, const std::function<void(nlohmann::json&)>& edit = {}) {
  // The signature is computed from signedRecord before edit sees the document. There are thus two
  // ways to spoil a document: edit changes members under a signature that no longer fits or is
  // itself altered, while changing the record beforehand gives a bad value that is correctly
  // signed.
  nlohmann::json doc{{"format", 2},
                     {"serial", signedRecord.serial},
                     {"expires", signedRecord.expires},
                     {"latestVersion", signedRecord.latestVersion},
                     {"archiveName", signedRecord.archiveName},
                     {"downloadUrl", signedRecord.downloadUrl},
                     {"sha256", signedRecord.sha256},
                     {"notice", signedRecord.notice},
                     {"signature", services::SignBase64(MakerKeys().privatePem, MakerText(signedRecord))}};
  // Most callers pass no edit; an empty std::function tests false here, and calling it would
  // throw.
  if (edit) edit(doc);
  return doc.dump();
}

// The refusals tested here share this one text, except that for another format. A failed
// expectation therefore cannot tell the cases apart by the message, which is why the loops print
// c.what.
const std::string kInvalid = Gbk("更新信息无效或签名不符，已忽略");

// The expected text is spelled out and not taken from MakerText, so a mistake made in both
// builders would still show.
TEST(UpdateRecord, TheSignedTextIsTaggedWithTheFormatAndLeadsWithSerialAndExpiry) {
  EXPECT_EQ(SignedRecordText(GoodRecord()),
            "velkarin-update\n2\n7\n2031-05-06T07:08:09Z\n2.2.0\nvelkarin-2.2.0\n" + std::string(64, 'a') +
                "\n今日公告");
}

TEST(UpdateRecord, AVerifiedDocumentGivesItsRecord) {
  // If key generation failed, the key would be empty and the verification below would fail for a
  // misleading reason; stopping here names the real one.
  ASSERT_FALSE(MakerKeys().publicKey.empty());
  LatestVersionRecord record;
  // An empty result means accepted; otherwise the result is the line for the log. The checks below
  // make sense only after an accepted record, hence the ASSERT.
  ASSERT_EQ(ReadVerifiedRecord(Document(GoodRecord()), MakerKeys().publicKey, record), "");
  EXPECT_EQ(record.latestVersion, "2.2.0");
  EXPECT_EQ(record.archiveName, "velkarin-2.2.0");
  EXPECT_EQ(record.downloadUrl, "http://127.0.0.1:1/update/velkarin-2.2.0.zip");
  EXPECT_EQ(record.notice, "今日公告");
  EXPECT_EQ(record.serial, 7);
  EXPECT_EQ(record.expires, "2031-05-06T07:08:09Z");
}

// A record of the first format, signed as it was then, verifies no more: it
// could be served again for ever. The log names the format it came in.
TEST(UpdateRecord, RecordsOfAnotherFormatAreRefusedNamingTheFormat) {
  // The old text has no tag, serial or expiry, so its signature cannot match the present text. The
  // expected answer still names the format, which means the format has to be judged before the
  // signature.
  const LatestVersionRecord r = GoodRecord();
  const std::string oldText = r.latestVersion + "\n" + r.archiveName + "\n" + r.sha256 + "\n" + r.notice;
  const nlohmann::json oldRecord{{"latestVersion", r.latestVersion}, {"archiveName", r.archiveName},
                                 {"downloadUrl", r.downloadUrl},     {"sha256", r.sha256},
                                 {"notice", r.notice},
                                 {"signature", services::SignBase64(MakerKeys().privatePem, oldText)}};
  const struct {
    const char* what;
    std::string document;
    // The format as the message shows it, in JSON notation: the text "2" keeps its quotes, which
    // tells it from the accepted number 2. An object without the member counts as format 1.
    const char* format;
  } cases[] = {
      {"first format, no member", oldRecord.dump(), "1"},
      {"format 1 written", Document(r, [](nlohmann::json& d) { d["format"] = 1; }), "1"},
      {"format 3", Document(r, [](nlohmann::json& d) { d["format"] = 3; }), "3"},
      {"format as text", Document(r, [](nlohmann::json& d) { d["format"] = "2"; }), "\"2\""},
  };
  for (const auto& c : cases) {
    LatestVersionRecord record;
    // A marker that must survive: a refused document may not leave part of its fields in the
    // caller's record.
    record.latestVersion = "untouched";
    EXPECT_EQ(ReadVerifiedRecord(c.document, MakerKeys().publicKey, record),
              Gbk("更新信息的格式为 format ") + c.format + Gbk("，本程序只接受 format 2，已忽略"))
        << c.what;
    EXPECT_EQ(record.latestVersion, "untouched") << c.what;
  }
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
      // An old record cannot be dressed up as a newer or longer-lived one.
      {"serial raised", [](nlohmann::json& d) { d["serial"] = 8; }},
      {"expiry moved on", [](nlohmann::json& d) { d["expires"] = "2032-05-06T07:08:09Z"; }},
      {"serial missing", [](nlohmann::json& d) { d.erase("serial"); }},
      {"expiry missing", [](nlohmann::json& d) { d.erase("expires"); }},
      // The notice cannot move into the name or the other way round.
      {"moved separator", [](nlohmann::json& d) {
         d["archiveName"] = "velkarin-2.2.0\n" + std::string(64, 'a');
         d["sha256"] = "今日公告";
       }},
      {"signature damaged", [](nlohmann::json& d) {
         // Only the first character changes, and always to a different one ('A' becomes 'B',
         // anything else 'A'). The result is still made of Base64 characters, so this case reaches
         // further than the "!!!!" one, which fails as Base64.
         std::string s = d["signature"];
         s[0] = s[0] == 'A' ? 'B' : 'A';
         d["signature"] = s;
       }},
      {"signature not Base64", [](nlohmann::json& d) { d["signature"] = "!!!!"; }},
      {"signature missing", [](nlohmann::json& d) { d.erase("signature"); }},
      {"member of another type", [](nlohmann::json& d) { d["notice"] = 5; }},
      {"not an object", [](nlohmann::json& d) { d = nlohmann::json::array(); }},
  };
  // The array case has no format member either, yet it must give the general refusal and not the
  // message for format 1, which is kept for objects.
  for (const auto& c : cases) {
    LatestVersionRecord record;
    record.latestVersion = "untouched";
    EXPECT_EQ(ReadVerifiedRecord(Document(GoodRecord(), c.edit), MakerKeys().publicKey, record), kInvalid) << c.what;
    EXPECT_EQ(record.latestVersion, "untouched") << c.what;
  }
  LatestVersionRecord record;
  // Text that does not parse must come back as an ordinary refusal, not as an exception from the
  // JSON library.
  EXPECT_EQ(ReadVerifiedRecord("{ not json", MakerKeys().publicKey, record), kInvalid);
}

TEST(UpdateRecord, AnotherKeyOrABadKeySettingVerifiesNothing) {
  // A second pair, deliberately not from MakerKeys: the document is intact and properly signed,
  // only by someone else than the given key says.
  const Keys stranger;
  LatestVersionRecord record;
  EXPECT_EQ(ReadVerifiedRecord(Document(GoodRecord()), stranger.publicKey, record), kInvalid);
  EXPECT_EQ(ReadVerifiedRecord(Document(GoodRecord()), "", record), kInvalid);
  EXPECT_EQ(ReadVerifiedRecord(Document(GoodRecord()), "c2hvcnQ=", record), kInvalid);  // 5 bytes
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
      {"serial 0", [](LatestVersionRecord& r) { r.serial = 0; }},
      {"negative serial", [](LatestVersionRecord& r) { r.serial = -3; }},
      {"local time", [](LatestVersionRecord& r) { r.expires = "2031-05-06T07:08:09+08:00"; }},
      {"no such day", [](LatestVersionRecord& r) { r.expires = "2031-02-29T07:08:09Z"; }},
  };
  for (const auto& c : cases) {
    LatestVersionRecord signedRecord = GoodRecord();
    // The edit comes before signing, so the signature fits the bad value and only the checks on
    // the fields themselves can refuse it. For example, 2031 is no leap year, so its 29 February
    // is refused although the text has the right shape.
    c.edit(signedRecord);
    LatestVersionRecord record;
    EXPECT_EQ(ReadVerifiedRecord(Document(signedRecord), MakerKeys().publicKey, record), kInvalid) << c.what;
  }
}

// The serial is a whole JSON number: the same digits as text or with a
// fraction are no serial, even when the signed text would match.
TEST(UpdateRecord, TheSerialIsAWholeNumber) {
  // Converting the value without looking at its JSON type would not do: the library turns 7.0 into
  // the integer 7 without complaint, and the signed text would then match. The last value, 2^64 -
  // 1, fits an unsigned 64-bit number but not a signed one.
  const struct {
    const char* what;
    nlohmann::json serial;
  } cases[] = {{"text", "7"}, {"fraction", 7.0}, {"beyond 64 bits", 18446744073709551615ull}};
  for (const auto& c : cases) {
    LatestVersionRecord record;
    EXPECT_EQ(ReadVerifiedRecord(Document(GoodRecord(), [&c](nlohmann::json& d) { d["serial"] = c.serial; }),
                                 MakerKeys().publicKey, record),
              kInvalid)
        << c.what;
  }
}

// The valid cases pin the calendar: 2000 has a 29 February because it divides by 400, and
// 951868799 is one second before 1 March, 11017 days of 86400 seconds. 2100 has none. "+031" has
// the right length but a sign where a digit belongs, which a lenient number parser would take.
TEST(UpdateRecord, ExpiryTimesAreUtcToTheSecond) {
  const struct {
    const char* text;
    bool valid;
    std::int64_t seconds;
  } cases[] = {
      {"1970-01-01T00:00:00Z", true, 0},
      {"2000-02-29T23:59:59Z", true, 951868799},
      {"2031-05-06T07:08:09Z", true, 1935817689},
      {"2100-02-29T00:00:00Z", false, 0},
      {"2031-13-01T00:00:00Z", false, 0},
      {"2031-05-06T24:00:00Z", false, 0},
      {"2031-05-06T07:60:00Z", false, 0},
      {"2031-05-06T07:08:60Z", false, 0},
      {"2031-05-06 07:08:09Z", false, 0},
      {"2031-05-06T07:08:09", false, 0},
      {"2031-5-06T07:08:09Z", false, 0},
      {"2031-05-06T07:08:09.5Z", false, 0},
      {"+031-05-06T07:08:09Z", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    // Starts at -1 so that the 1970 case, whose right answer is 0, fails if the function reports
    // success without storing a value.
    std::int64_t seconds = -1;
    EXPECT_EQ(ReadUtcTimeText(c.text, seconds), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(seconds, c.seconds) << c.text;
    }
  }
}

// The characters refused here are legal in Linux file names, so the rule is stricter than the file
// system. Square brackets must stay allowed, since the versioned program name contains them. A
// path ending in a slash names no file.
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
  // A name without a version in it, so that the "[2.2.0]" expected below can only come from
  // latestVersion. The old program's name depends on neither field.
  record.archiveName = "abc";
  const UpdateFileNames names = UpdateFileNamesFor("/run/dir", record);
  EXPECT_EQ(names.archivePath, "/run/dir/abc.zip");
  EXPECT_EQ(names.extractedPath, "/run/dir/abc");
  EXPECT_EQ(names.versionedPath, "/run/dir/abc[2.2.0]");
  EXPECT_EQ(names.oldPath, "/run/dir/oldVelkarin");
}

// Percentages are rounded to the nearest whole number, not cut off: 2 of 3 is 66.67 and shows 67,
// 1 of 3 is 33.33 and shows 33. A total of 0 must give 0 without dividing by it, even when bytes
// have already arrived.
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
