#pragma once
// The demo ("velkarin --demo"): one velkarin-services process on loopback
// stands in for every outside service (the regional portal with its sign-in,
// the query service, the information server, the update source), and the
// settings point at it. What the demo asks of the stand-ins and the settings
// it runs with live here; starting them is platform/posix/demo_session.h.

#include <string>
#include <vector>

#include "app/settings.h"

namespace vk {

// The query service stand-in accepts this token only; the demo's credential
// store holds it.
inline constexpr const char* kDemoQueryToken = "demo-token";
inline constexpr const char* kDemoQueryAccount = "demo";

// velkarin-services options (UTF-8): the announcement and lines of the
// information server, plates ending in 3 or 7 taken at the query service, and
// a release of this very version at the update source, so nothing is updated.
std::vector<std::string> DemoServiceOptions();

// The settings of a demo whose stand-ins answer at baseUrl
// ("http://127.0.0.1:PORT"); updatePublicKey is the key the stand-in signs
// its release record with (Base64).
Settings DemoSettings(const std::string& baseUrl, const std::string& updatePublicKey);

// The log's line (GBK) saying this is the demo and where its files are.
std::string DemoLogLine(const std::string& folder);

// Where velkarin-services may be, in order: beside the program (installed,
// or copied with it), then in the build tree (src/ and services/ side by side).
std::vector<std::string> ServicesProgramCandidates(const std::string& runDirectory);

}  // namespace vk
