#include "update_source.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/posix/files.h"
#include "update/update_crypto.h"
#include "update/update_record.h"
#include "update_archive.h"

namespace vk::services {

namespace {

constexpr const char* kRecordPath = "/update/latest.json";

struct Release {
  LatestVersionRecord record;  // downloadUrl filled in per request
  int format = 2;              // 1: the old record, without tag, serial or expiry
  std::string signature;
  std::string publicKey;       // of the signing key, Base64 of the raw 32 bytes
  std::string archive;         // what the archive route serves
  std::string errorPage;       // served instead when not empty
};

// The archive's entries: the program under the archive's name, and what an
// attack would add.
std::vector<ArchiveEntry> ReleaseEntries(const ServiceOptions& options, const std::string& name) {
  std::string program = "#!/bin/sh\necho stand-in release\n";
  if (options.Has("update-program") && !ReadWholeFile(options.Text("update-program"), program))
    std::fprintf(stderr, "velkarin-services: cannot read --update-program; packing a stand-in script\n");
  std::vector<ArchiveEntry> entries{{name, program, 0100755}, {"readme.txt", "release notes\n", 0100644}};
  const std::string attack = options.Text("update-attack");
  if (attack == "zip-slip") entries.push_back({"../../../escaped-by-update.txt", "outside\n", 0100644});
  if (attack == "absolute") entries.push_back({"/tmp/escaped-by-update.txt", "outside\n", 0100644});
  if (attack == "symlink") entries.push_back({"linked", "/etc", 0120777});
  // A name in GBK without the UTF-8 flag (说明.txt, as zip tools on Chinese
  // Windows write it), and one that is neither GBK nor UTF-8.
  if (attack == "gbk-name") entries.push_back({"\xCB\xB5\xC3\xF7.txt", "notes\n", 0100644});
  if (attack == "bad-name") entries.push_back({"\xFF\xFE.txt", "notes\n", 0100644});
  return entries;
}

// UTC text of a moment as the record writes it.
std::string UtcText(std::time_t when) {
  std::tm utc{};
  char text[32] = "";
  if (!::gmtime_r(&when, &utc) || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) return {};
  return text;
}

// What the maker signs, written out here as docs/update.md gives it (not
// taken from the program, which is what it tests).
std::string MakerSignedText(const LatestVersionRecord& r, int format) {
  const std::string members = r.latestVersion + "\n" + r.archiveName + "\n" + r.sha256 + "\n" + r.notice;
  if (format == 1) return members;
  return "velkarin-update\n2\n" + std::to_string(r.serial) + "\n" + r.expires + "\n" + members;
}

// Builds and signs the release once, at start.
bool MakeRelease(const ServiceOptions& options, Release& release) {
  std::string keyPem;
  if (options.Has("update-key")) {
    if (!ReadWholeFile(options.Text("update-key"), keyPem)) return false;
  } else {
    keyPem = NewPrivateKeyPem();
  }
  release.publicKey = PublicKeyBase64(keyPem);
  LatestVersionRecord& r = release.record;
  r.latestVersion = options.Text("update-version", "2.2.0");
  r.archiveName = options.Text("update-name", "velkarin-update");
  r.notice = options.Text("update-notice", "欢迎使用Velkarin查号软件！");
  r.serial = options.Number("update-serial", 1);
  constexpr std::time_t kThirtyDays = 30 * 24 * 3600;
  r.expires = options.Text("update-expires", UtcText(std::time(nullptr) + kThirtyDays));
  release.format = static_cast<int>(options.Number("update-format", 2));

  std::error_code ec;
  std::string folder = (std::filesystem::temp_directory_path(ec) / "velkarin-update-source-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return false;
  const std::string zipPath = folder + "/release.zip";
  const bool written = WriteArchive(zipPath, ReleaseEntries(options, r.archiveName)) &&
                       ReadWholeFile(zipPath, release.archive);
  ::unlink(zipPath.c_str());
  ::rmdir(folder.c_str());
  if (!written) return false;

  r.sha256 = Sha256OfBytes(release.archive);
  release.signature = SignBase64(keyPem, MakerSignedText(r, release.format));
  if (release.signature.empty()) return false;

  const std::string tamper = options.Text("update-tamper");
  if (tamper == "archive") release.archive[release.archive.size() / 2] ^= 0x01;
  if (tamper == "record") r.latestVersion = "9.9.9";  // after signing
  if (tamper == "signature") release.signature[2] = release.signature[2] == 'A' ? 'B' : 'A';
  if (options.Text("update-attack") == "error-page")
    release.errorPage = "<html><body><h1>Service Unavailable</h1></body></html>\n";
  return true;
}

void AddRoutes(StandIn& standIn, const ServiceOptions& options) {
  auto release = std::make_shared<Release>();
  if (!MakeRelease(options, *release)) {
    std::fprintf(stderr, "velkarin-services: cannot build the update release\n");
    std::fflush(nullptr);
    ::_exit(2);
  }
  const std::string scheme = options.Has("tls-cert") ? "https://" : "http://";
  const std::string archivePath = "/update/" + release->record.archiveName + ".zip";

  standIn.Get(kRecordPath, [release, scheme, archivePath](const httplib::Request& req, httplib::Response& res) {
    const LatestVersionRecord& r = release->record;
    nlohmann::ordered_json doc;
    if (release->format == 2) {
      doc["format"] = 2;
      doc["serial"] = r.serial;
      doc["expires"] = r.expires;
    }
    doc["latestVersion"] = r.latestVersion;
    doc["archiveName"] = r.archiveName;
    doc["downloadUrl"] = scheme + req.get_header_value("Host") + archivePath;
    doc["sha256"] = r.sha256;
    doc["notice"] = r.notice;
    doc["signature"] = release->signature;
    res.set_content(doc.dump(2), "application/json; charset=utf-8");
  });

  // The key the program's setting updatePublicKey must hold to trust this source.
  standIn.Get(R"(/update/public-key)", [release](const httplib::Request&, httplib::Response& res) {
    res.set_content(release->publicKey, "text/plain");
  });

  const bool cut = options.Has("update-cut");
  const auto pause = std::chrono::milliseconds(options.Number("update-chunk-ms", 0));
  // The archive route takes any name, so a record naming another file still
  // gets an answer (and the client's checks decide).
  standIn.Get(R"(/update/[^/]+\.zip)", [release, cut, pause](const httplib::Request&, httplib::Response& res) {
    if (!release->errorPage.empty()) {
      res.set_content(release->errorPage, "text/html");
      return;
    }
    const std::size_t size = release->archive.size();
    // Twenty pieces, each after the pause, so a client can watch it arrive;
    // cut short, the connection closes after half of them.
    res.set_content_provider(size, "application/zip",
                             [release, cut, pause, size](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (cut && offset >= size / 2) return false;
                               std::this_thread::sleep_for(pause);
                               const std::size_t piece = std::min(size - offset, size / 20 + 1);
                               return sink.write(release->archive.data() + offset, piece);
                             });
  });
}

}  // namespace

ServiceModule UpdateSourceModule() {
  return {
      "update source",
      {
          {"update-key", "FILE", "PEM Ed25519 private key that signs the release (default: a new key; its public key at /update/public-key)"},
          {"update-version", "TEXT", "latestVersion of the record (default 2.2.0)"},
          {"update-name", "TEXT", "archiveName of the record and of the program inside (default velkarin-update)"},
          {"update-program", "FILE", "file packed as the program (default: a small script)"},
          {"update-notice", "TEXT", "notice of the record (UTF-8)"},
          {"update-serial", "N", "serial of the record (default 1)", false, true, 0, 1000000000},
          {"update-expires", "TIME", "expiry of the record, UTC YYYY-MM-DDTHH:MM:SSZ (default: 30 days from start)"},
          {"update-format", "N", "2, or 1 for a record of the old format (no tag, serial or expiry)", false, true, 1, 2},
          {"update-tamper", "WHAT", "change after signing: archive, record or signature"},
          {"update-attack", "KIND",
           "zip-slip, absolute or symlink entry in the archive, a gbk-name or bad-name entry (GBK, or neither GBK nor "
           "UTF-8, without the UTF-8 flag), or error-page instead of it"},
          {"update-cut", "", "close the archive's connection after half of it"},
          {"update-chunk-ms", "N", "pause before each twentieth of the archive", false, true, 0, 60000},
      },
      AddRoutes,
  };
}

}  // namespace vk::services
