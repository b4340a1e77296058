/*
 * Reads the settings from JSON, writes them back, and finds the path of their file. ParseSettings
 * starts from DefaultSettings and lets one reader per group overwrite the fields whose entries
 * pass their rule; a refused entry leaves the default standing and adds a note to the result. The
 * address rules at the end build on each other, with IsValidHostName at the bottom.
 * SerializeSettings uses the same key constants, so what it writes can be read back.
 */
#include "app/settings.h"

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

#include "text/base64.h"
#include "text/encoding.h"

namespace vk {

namespace {

// Entry i belongs to region i, so the order must follow the region table. The array size is fixed:
// a surplus prefix does not compile, but a missing one would leave a null pointer that
// DefaultSettings would turn into a string.
const char* const kDefaultPortalPrefixes[kRegionCount] = {
    "bj",  "tj",  "he",  "sx",  "nm",  "ln",  "jl",  "hl",  "sh",  "nkg", "wux",
    "xuz", "czx", "szv", "ntg", "lyg", "has", "ynz", "yzo", "zhe", "tzs", "suq",
    "hgh", "ngb", "wnz", "jix", "hzh", "sxg", "jha", "quz", "zos", "tzz", "lss",
    "ah",  "fj",  "jx",  "sd",  "ha",  "hb",  "hn",  "gd",  "gx",  "hi",  "cq",
    "sc",  "gz",  "yn",  "xz",  "sn",  "gs",  "qh",  "nx",  "xj"};

// These names are the file format. After a renaming, the entry in an existing file would be passed
// over without a note, because unknown keys are not reported and a missing entry is no mistake.
const char* const kInfoServerKey = "infoServerUrl";
const char* const kPortalHostsKey = "portalHosts";
const char* const kDemoPortalKey = "demoPortalUrl";
const char* const kConnectTimeoutKey = "httpConnectTimeoutSeconds";
const char* const kNoDataTimeoutKey = "httpNoDataTimeoutSeconds";
const char* const kTotalTimeoutKey = "httpTotalTimeoutSeconds";
const char* const kMaxBodyKey = "httpMaxBodyBytes";
const char* const kCaFileKey = "httpCaFile";
const char* const kProxyKey = "httpProxy";
const char* const kQueryServiceKey = "queryServiceUrl";
const char* const kQueryAccountKey = "queryAccountName";
const char* const kQueryDroppedRetriesKey = "queryDroppedRetries";
// More tries than this only keep a row waiting on a service that is gone.
constexpr long long kMaxDroppedRetries = 5;
const char* const kUpdateSourceKey = "updateSourceUrl";
const char* const kUpdateKeyKey = "updatePublicKey";
const char* const kUpdateWaitKey = "updateCheckWaitSeconds";
constexpr long long kMaxUpdateWaitSeconds = 60;
const char* const kWindowWidthKey = "windowWidth";
const char* const kWindowHeightKey = "windowHeight";
const char* const kWindowMaximisedKey = "windowMaximised";
const char* const kScoreRulesKey = "scoreRules";
const char* const kQueryTokenNotKeptKey = "queryTokenNotKept";
// No screen is wider or taller; the window itself keeps to its smallest size.
constexpr long long kLargestWindowSide = 16384;

// Bounds of the HTTP entries: a time-out of 0 would mean "wait for ever", and
// a cap below a kilobyte would fail every answer.
constexpr long long kMaxTimeoutSeconds = 3600;
constexpr long long kMinBodyCap = 1024;
// 1 GiB, 1073741824 bytes.
constexpr long long kMaxBodyCap = 1LL << 30;

// what is joined to GBK text unconverted, so callers pass ASCII key names or text already in GBK.
std::string IgnoredNote(const std::string& what) {
  return Gbk("设置项 ") + what + Gbk(" 无效，已忽略，使用默认值");
}

using TextRule = std::function<bool(const std::string&)>;

// Takes the entry when it is a text the rule accepts; a bad entry keeps the
// default and is named for the log. A missing entry is no mistake.
void ReadTextEntry(const nlohmann::json& doc, const char* key, const TextRule& valid, std::string& field,
                   SettingsReadResult& result) {
  auto it = doc.find(key);
  if (it == doc.end()) return;
  // The type test must come first: get_ref throws when the value is not a string.
  if (it->is_string() && valid(it->get_ref<const std::string&>()))
    field = it->get<std::string>();
  else
    result.ignoredNotes.push_back(IgnoredNote(key));
}

// The same for a whole number within [low, high].
template <class Number>
void ReadNumberEntry(const nlohmann::json& doc, const char* key, long long low, long long high, Number& field,
                     SettingsReadResult& result) {
  auto it = doc.find(key);
  if (it == doc.end()) return;
  // Text such as "30" and fractions such as 30.0 are refused. An unsigned value too large for long
  // long turns negative, 18446744073709551615 becoming -1, and so fails the lower bound, which is
  // 0 or more for every caller.
  const bool valid = it->is_number_integer() && it->get<long long>() >= low && it->get<long long>() <= high;
  if (valid)
    field = static_cast<Number>(it->get<long long>());
  else
    result.ignoredNotes.push_back(IgnoredNote(key));
}

// Takes true and false alone; 0, 1 and "true" are named as ignored.
void ReadBoolEntry(const nlohmann::json& doc, const char* key, bool& field, SettingsReadResult& result) {
  auto it = doc.find(key);
  if (it == doc.end()) return;
  if (it->is_boolean())
    field = it->get<bool>();
  else
    result.ignoredNotes.push_back(IgnoredNote(key));
}

// The flag is captured by value, because the rule is used after this function has returned.
TextRule PlainText(bool spacesAllowed) {
  return [spacesAllowed](const std::string& text) { return IsPlainSettingText(text, spacesAllowed); };
}

// Empty (none configured) or what rule accepts.
TextRule EmptyOr(bool (*rule)(std::string_view)) {
  // The URL rules refuse an empty text themselves, so the test for it has to stand before them.
  return [rule](const std::string& text) { return text.empty() || rule(text); };
}

// The http fields already hold the defaults when this runs, so an entry that is missing or refused
// needs no further handling.
void ReadHttpSettings(const nlohmann::json& doc, SettingsReadResult& result) {
  HttpClientSettings& http = result.settings.http;
  ReadNumberEntry(doc, kConnectTimeoutKey, 1, kMaxTimeoutSeconds, http.connectTimeoutSeconds, result);
  ReadNumberEntry(doc, kNoDataTimeoutKey, 1, kMaxTimeoutSeconds, http.noDataTimeoutSeconds, result);
  ReadNumberEntry(doc, kTotalTimeoutKey, 1, kMaxTimeoutSeconds, http.totalTimeoutSeconds, result);
  ReadNumberEntry(doc, kMaxBodyKey, kMinBodyCap, kMaxBodyCap, http.maxBodyBytes, result);
  // An empty text passes PlainText, as it has no character to refuse, so "" is accepted here and
  // for the proxy.
  ReadTextEntry(doc, kCaFileKey, PlainText(true), http.caFile, result);
  ReadTextEntry(doc, kProxyKey, PlainText(false), http.proxy, result);
}

void ReadQuerySettings(const nlohmann::json& doc, SettingsReadResult& result) {
  ReadTextEntry(doc, kQueryServiceKey, EmptyOr(IsValidAbsoluteHttpUrl), result.settings.queryServiceUrl, result);
  ReadTextEntry(doc, kQueryAccountKey, PlainText(false), result.settings.queryAccountName, result);
  // Unlike the time-outs, 0 is a valid value here.
  ReadNumberEntry(doc, kQueryDroppedRetriesKey, 0, kMaxDroppedRetries, result.settings.queryDroppedRetries, result);
}

// The update source's address is a full URL (it names the record), and the
// key must be exactly 32 bytes in Base64.
void ReadUpdateSettings(const nlohmann::json& doc, SettingsReadResult& result) {
  Settings& s = result.settings;
  ReadTextEntry(doc, kUpdateSourceKey, EmptyOr(IsValidAbsoluteHttpUrl), s.updateSourceUrl, result);
  // 32 bytes make 44 Base64 characters: ten groups of three bytes give 40, and the two bytes left
  // over give three more and one "=". An empty key fails the length test, so the default key
  // stays.
  ReadTextEntry(
      doc, kUpdateKeyKey, [](const std::string& key) { return key.size() == 44 && DecodeBase64(key).size() == 32; },
      s.updatePublicKey, result);
  ReadNumberEntry(doc, kUpdateWaitKey, 1, kMaxUpdateWaitSeconds, s.updateCheckWaitSeconds, result);
}

void ReadWindowSettings(const nlohmann::json& doc, SettingsReadResult& result) {
  Settings& s = result.settings;
  ReadNumberEntry(doc, kWindowWidthKey, 0, kLargestWindowSide, s.windowWidth, result);
  ReadNumberEntry(doc, kWindowHeightKey, 0, kLargestWindowSide, s.windowHeight, result);
  ReadBoolEntry(doc, kWindowMaximisedKey, s.windowMaximised, result);
  ReadBoolEntry(doc, kQueryTokenNotKeptKey, s.queryTokenNotKept, result);
}

// An array of lines (UTF-8) in the rules' text form; a bad line keeps the
// default rules and is named.
void ReadScoreRulesEntry(const nlohmann::json& doc, SettingsReadResult& result) {
  // The lines are joined into one GBK text, as ReadScoreRules takes the rules as a whole: one
  // refused line therefore drops the entire entry, not just itself.
  auto it = doc.find(kScoreRulesKey);
  if (it == doc.end()) return;
  std::string text;
  bool lines = it->is_array();
  for (std::size_t i = 0; lines && i < it->size(); ++i) {
    // The first item that is not a string ends the loop and leaves lines false; the text gathered
    // so far is still read below, but its result is not used.
    lines = (*it)[i].is_string();
    if (lines) text += Utf8ToGbk((*it)[i].get_ref<const std::string&>()) + "\n";
  }
  ScoreRulesReading reading = ReadScoreRules(text);
  if (!lines)
    result.ignoredNotes.push_back(IgnoredNote(kScoreRulesKey));
  else if (!reading.refusedLine.empty())
    result.ignoredNotes.push_back(IgnoredNote(kScoreRulesKey) + Gbk("：") + ScoreRuleRefusalText(reading.refusedLine));
  else
    result.settings.scoreRules = std::move(reading.rules);
}

}  // namespace

// Spaces only where allowed (a file path may hold them, a proxy address not).
bool IsPlainSettingText(std::string_view text, bool spacesAllowed) {
  for (char c : text) {
    // Where char is signed, a byte such as 0xE4 would be negative and count as a control
    // character. Unsigned, bytes from 0x80 up pass, so a path may hold UTF-8 text.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || (c == ' ' && !spacesAllowed)) return false;
  }
  return true;
}

// Adds a host for each of the kRegionCount prefixes. ParseSettings relies on that, as it assigns
// to portalHosts[i] without growing the list.
Settings DefaultSettings() {
  Settings s;
  s.updatePublicKey = kMakerUpdatePublicKey;
  for (const char* prefix : kDefaultPortalPrefixes) s.portalHosts.push_back(std::string(prefix) + ".122.gov.cn");
  return s;
}

// Takes a name with an optional port, "a.example" or "a.example:8080". The limit of 253 counts the
// port as well.
bool IsValidHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t colon = host.find(':');
  // Without a colon, colon is npos and substr takes the whole text.
  std::string_view name = host.substr(0, colon);
  if (name.empty() || name.front() == '.' || name.front() == '-') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) return false;
  }
  if (colon == std::string_view::npos) return true;
  // Everything after the first colon counts as port, so in "a:1:2" the second colon fails the
  // digit test.
  std::string_view port = host.substr(colon + 1);
  // Five digits at most keep atoi within int: the largest value it can meet is 99999, which the
  // last test then refuses.
  if (port.empty() || port.size() > 5) return false;
  for (char c : port) if (c < '0' || c > '9') return false;
  return std::atoi(std::string(port).c_str()) <= 65535;
}

bool IsValidServerUrl(std::string_view url) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (url.substr(0, scheme.size()) == scheme) return IsValidHostName(url.substr(scheme.size()));
  }
  return false;
}

namespace {

// An IPv6 address in brackets, "[::1]" or "[2001:db8::7]:8443" (a port
// after it as IsValidHostName takes one).
bool IsBracketedAddress(std::string_view host) {
  const std::size_t close = host.find(']');
  // The shortest address, "[::]", has its bracket at index 3, hence the limit.
  if (!host.starts_with('[') || close == std::string_view::npos || close < 3) return false;
  for (char c : host.substr(1, close - 1)) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
    if (!ok) return false;
  }
  if (host.substr(1, close - 1).find(':') == std::string_view::npos) return false;
  const std::string_view rest = host.substr(close + 1);
  return rest.empty() || (rest.starts_with(':') && IsValidHostName("port" + std::string(rest)));
}

}  // namespace

bool IsValidAbsoluteHttpUrl(std::string_view url) {
  // Covers the whole URL, because the part after the host gets no other test.
  if (!IsPlainSettingText(url, false)) return false;
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (url.substr(0, scheme.size()) != scheme) continue;
    const std::string_view rest = url.substr(scheme.size());
    const std::string_view host = rest.substr(0, rest.find('/'));
    return IsValidHostName(host) || IsBracketedAddress(host);
  }
  return false;
}

// Never fails as a whole: text that cannot be read gives the defaults and a single note, anything
// else is judged entry by entry.
SettingsReadResult ParseSettings(std::string_view jsonUtf8) {
  SettingsReadResult result{DefaultSettings(), {}};
  // With exceptions off, a syntax error yields a discarded value, which the next test catches.
  nlohmann::json doc = nlohmann::json::parse(jsonUtf8, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    result.ignoredNotes.push_back(Gbk("设置文件无法读取，已全部使用默认值"));
    return result;
  }

  ReadTextEntry(doc, kInfoServerKey, EmptyOr(IsValidServerUrl), result.settings.infoServerUrl, result);
  ReadTextEntry(doc, kDemoPortalKey, EmptyOr(IsValidServerUrl), result.settings.demoPortalUrl, result);

  if (auto it = doc.find(kPortalHostsKey); it != doc.end()) {
    if (!it->is_array()) {
      result.ignoredNotes.push_back(IgnoredNote(kPortalHostsKey));
    } else {
      // Each host is judged alone: a bad third one keeps that region's default and is noted as
      // portalHosts[2]. A shorter array leaves the remaining regions at their defaults.
      for (std::size_t i = 0; i < it->size() && i < static_cast<std::size_t>(kRegionCount); ++i) {
        const auto& host = (*it)[i];
        if (host.is_string() && IsValidHostName(host.get_ref<const std::string&>()))
          result.settings.portalHosts[i] = host.get<std::string>();
        else
          result.ignoredNotes.push_back(IgnoredNote(std::string(kPortalHostsKey) + "[" + std::to_string(i) + "]"));
      }
      // However many entries are surplus, they get one note together.
      if (it->size() > static_cast<std::size_t>(kRegionCount))
        result.ignoredNotes.push_back(IgnoredNote(std::string(kPortalHostsKey) + Gbk(" 多余的条目")));
    }
  }
  ReadHttpSettings(doc, result);
  ReadQuerySettings(doc, result);
  ReadUpdateSettings(doc, result);
  ReadWindowSettings(doc, result);
  ReadScoreRulesEntry(doc, result);
  return result;
}

std::string SerializeSettings(const Settings& settings) {
  // ordered_json keeps the entries in the order they are set here; the plain json type would sort
  // them by name.
  nlohmann::ordered_json doc;
  doc[kInfoServerKey] = settings.infoServerUrl;
  doc[kPortalHostsKey] = settings.portalHosts;
  // Written only when set, so an ordinary file does not show the entry.
  if (!settings.demoPortalUrl.empty()) doc[kDemoPortalKey] = settings.demoPortalUrl;
  doc[kConnectTimeoutKey] = settings.http.connectTimeoutSeconds;
  doc[kNoDataTimeoutKey] = settings.http.noDataTimeoutSeconds;
  doc[kTotalTimeoutKey] = settings.http.totalTimeoutSeconds;
  doc[kMaxBodyKey] = settings.http.maxBodyBytes;
  doc[kCaFileKey] = settings.http.caFile;
  doc[kProxyKey] = settings.http.proxy;
  doc[kQueryServiceKey] = settings.queryServiceUrl;
  doc[kQueryAccountKey] = settings.queryAccountName;
  doc[kQueryDroppedRetriesKey] = settings.queryDroppedRetries;
  doc[kUpdateSourceKey] = settings.updateSourceUrl;
  doc[kUpdateKeyKey] = settings.updatePublicKey;
  doc[kUpdateWaitKey] = settings.updateCheckWaitSeconds;
  doc[kWindowWidthKey] = settings.windowWidth;
  doc[kWindowHeightKey] = settings.windowHeight;
  doc[kWindowMaximisedKey] = settings.windowMaximised;
  nlohmann::ordered_json rules = nlohmann::ordered_json::array();
  // The rules are GBK in memory, while JSON text must be UTF-8: dump throws on invalid UTF-8.
  for (const std::string& line : ScoreRulesLines(settings.scoreRules)) rules.push_back(GbkToUtf8(line));
  doc[kScoreRulesKey] = rules;
  doc[kQueryTokenNotKeptKey] = settings.queryTokenNotKept;
  return doc.dump(2) + "\n";
}

// Only builds the path and creates nothing. A variable that is unset or holds a relative path is
// passed over; with HOME at "/home/u" the result is "/home/u/.config/velkarin/settings.json". When
// neither variable serves, the result is empty, which callers must expect.
std::string SettingsFilePath() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    base = std::string(home) + "/.config";
  } else {
    return {};
  }
  return base + "/velkarin/settings.json";
}

}  // namespace vk
