#pragma once
// The release check at start-up: the record of the update source, fetched
// once and awaited only a few seconds, vetted (signature, expiry, serial), and
// CheckForUpdate, which compares versions and, when they differ, runs the
// update window with the download and the replacement.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "update/replace_and_restart.h"
#include "update/update_record.h"
#include "update/update_site.h"
#include "web/http_client_settings.h"

namespace vk {

class MessageBoxPort;
class UpdateWindowPort;

// Body of a GET of url; empty on any failure.
using UpdateSourceGet = std::function<std::string(const std::string& url)>;

// Whether the update source may be asked at url: https, or plain http to a
// loopback address (a stand-in on this machine) only.
bool IsAllowedUpdateSource(const std::string& url);

// The verified record of the update source at url, or none: no url, a url
// that is not allowed, no answer within waitSeconds (the request goes on in
// the background and its answer is dropped), or a document that does not
// verify. Each "none" but the empty url leaves a line in the log.
std::optional<LatestVersionRecord> FetchUpdateRecord(const std::string& url, const std::string& publicKeyBase64,
                                                     int waitSeconds, UpdateSourceGet get, const UpdateLog& log);

// Whether a verified record may be used at nowUtcSeconds: it has not expired,
// and its serial is not lower than the highest this installation accepted
// (an old record served again). An accepted record's serial is remembered in
// the data folder, whether or not it brings another version. The log says
// why a record is refused.
bool AcceptRecord(const LatestVersionRecord& record, std::int64_t nowUtcSeconds, const UpdateSite& site);

struct UpdateContext {
  std::string programVersion;
  bool installed = false;  // runs from a package's prefix: only its package manager replaces it
  HttpClientSettings http; // rules of the archive's download
  MessageBoxPort& messages;
  UpdateWindowPort& window;
  UpdateSite site;
};

// Compares the versions as whole texts; when they differ (older or newer),
// says so and opens the update window, which downloads the archive and
// replaces the program (the process then ends) or, closed by the user or
// failed, returns. Nothing is attempted (the log says why) for an installed
// program, for the archive this installation applied last, or when the run
// directory is not writable.
void CheckForUpdate(const LatestVersionRecord& record, UpdateContext& context);

}  // namespace vk
