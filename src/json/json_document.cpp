/*
 * Turns GBK text into an ordered JSON tree and answers path queries on it. Parse checks size and
 * nesting before it builds the tree under root_. The reads go through Evaluate, which splits the
 * path with ParsePath and walks down from the root without copying; each reader then turns a
 * failed walk into its own empty result. Names and text are UTF-8 inside the tree, so paths are
 * converted on the way in and results on the way out.
 */
#include "json/json_document.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "text/encoding.h"

namespace vk {

namespace {

using Json = nlohmann::ordered_json;

struct PathStep {
  bool isIndex = false;
  std::string name;        // UTF-8
  std::size_t index = 0;   // saturates: a huge index is simply past the end
};

// The steps of a path, or none when it is not written as a path.
std::optional<std::vector<PathStep>> ParsePath(std::string_view path) {
  // content[3].subhd becomes the name content, the index 3 and the name subhd. The empty path
  // gives no steps, which Evaluate takes as the root.
  std::vector<PathStep> steps;
  std::size_t i = 0;
  // Leaves i at the next "." or "[" or at the end. A name may be empty: "a." looks up the member
  // "" inside a.
  auto readName = [&] {
    const std::size_t end = std::min(path.find_first_of(".[", i), path.size());
    PathStep step;
    step.name = GbkToUtf8(path.substr(i, end - i));
    steps.push_back(std::move(step));
    i = end;
  };
  if (!path.empty() && path.front() != '.' && path.front() != '[') readName();
  while (i < path.size()) {
    if (path[i] == '.') {
      ++i;
      readName();
    } else if (path[i] == '[') {
      const std::size_t close = path.find(']', i);
      if (close == std::string_view::npos || close == i + 1) return std::nullopt;
      PathStep step;
      step.isIndex = true;
      for (std::size_t k = i + 1; k < close; ++k) {
        const char c = path[k];
        if (c < '0' || c > '9') return std::nullopt;
        // The bound leaves room for times ten plus 9, so a long index cannot wrap round to a small
        // valid one; once at SIZE_MAX it stays there.
        step.index = step.index > (SIZE_MAX - 9) / 10 ? SIZE_MAX : step.index * 10 + static_cast<std::size_t>(c - '0');
      }
      steps.push_back(std::move(step));
      i = close + 1;
    } else {
      return std::nullopt;  // e.g. "[0]x": a name must follow a "."
    }
  }
  return steps;
}

enum class Reach { Broken, Nothing, Found };

// The value points into the document's own tree, so it is good only until root_ is replaced.
struct PathResult {
  Reach reach;
  const Json* value = nullptr;  // set when Found (may be a null value)
};

PathResult Evaluate(const Json* root, std::string_view path) {
  const auto steps = ParsePath(path);
  if (!steps) return {Reach::Broken};
  // Answered before the root check: a document holding nothing gives Nothing for the empty path,
  // but Broken for a longer one.
  if (steps->empty()) return root ? PathResult{Reach::Found, root} : PathResult{Reach::Nothing};
  if (!root) return {Reach::Broken};
  const Json* current = root;
  for (std::size_t k = 0; k < steps->size(); ++k) {
    const PathStep& step = (*steps)[k];
    const Json* next = nullptr;
    if (step.isIndex) {
      if (current->is_array() && step.index < current->size()) next = &(*current)[step.index];
    } else if (current->is_object()) {
      if (auto it = current->find(step.name); it != current->end()) next = &it.value();
    }
    // An index into an object or a name in an array also leaves next null. For {"a":null}, "a" is
    // Found, "b" is Nothing and "a.b" is Broken.
    if (k + 1 == steps->size()) return next ? PathResult{Reach::Found, next} : PathResult{Reach::Nothing};
    if (!next || next->is_null()) return {Reach::Broken};
    current = next;
  }
  return {Reach::Nothing};  // not reached
}

// Deepest nesting of arrays and objects in a JSON text, counted outside
// strings; stops counting once past limit.
int NestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // A backslash covers exactly one character, so an escaped quote does not end the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

std::string CompactJson(const Json& value) {
  return Utf8ToGbk(value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace));
}

// "%.13g" in the C locale, whatever locale the program runs under.
std::string NumberText(double value) {
  char buffer[64];
  // 13 significant digits: 3.0 gives "3", and 1234567890123456 gives "1.234567890123e+15".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

}  // namespace

JsonDocument::JsonDocument() : root_(std::make_unique<Json>(Json::object())) {}
JsonDocument::JsonDocument(std::unique_ptr<Json> root) : root_(std::move(root)) {}
// Defined here because the header only forward-declares the JSON type, and unique_ptr needs it
// complete to delete it.
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

bool JsonDocument::Parse(std::string_view text) {
  // Dropped first, so every failing return leaves the document holding nothing.
  root_.reset();
  // No JSON text holds a NUL byte; the parser would take one as the end of
  // the input and accept whatever stood before it.
  if (text.size() > kMaxTextBytes || text.find('\0') != std::string_view::npos) return false;
  try {
    const std::string utf8 = GbkToUtf8(text);
    // Counted on the UTF-8 text, since the second byte of a GBK character can equal "[", "{" or a
    // backslash. It must precede the parse, whose result is then bounded in depth.
    if (NestingDepth(utf8, kMaxNestingDepth) > kMaxNestingDepth) return false;
    Json parsed = Json::parse(utf8, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || parsed.is_null()) return false;
    root_ = std::make_unique<Json>(std::move(parsed));
    return true;
  } catch (...) {
    root_.reset();
    return false;
  }
}

JsonDocument JsonDocument::GetObject(std::string_view path) const {
  try {
    if (path.empty()) return JsonDocument(nullptr);
    const PathResult r = Evaluate(root_.get(), path);
    if (r.reach != Reach::Found || r.value->is_null()) return JsonDocument(nullptr);
    return JsonDocument(std::make_unique<Json>(*r.value));
  } catch (...) {
    return JsonDocument(nullptr);
  }
}

std::string JsonDocument::GetText(std::string_view path, bool asJson) const {
  try {
    if (path.empty()) return {};
    const PathResult r = Evaluate(root_.get(), path);
    if (r.reach != Reach::Found) return {};
    const Json& v = *r.value;
    // Tested before the kinds below, so a string keeps its quotes, a number is not cut to 13
    // digits and a null member gives the text null.
    if (asJson) return CompactJson(v);
    if (v.is_number()) return NumberText(v.get<double>());
    if (v.is_string()) return Utf8ToGbk(v.get_ref<const std::string&>());
    if (v.is_null()) return {};
    return CompactJson(v);  // true, false, an object or an array
  } catch (...) {
    return {};
  }
}

int JsonDocument::Count(std::string_view path) const {
  const PathResult r = Evaluate(root_.get(), path);
  if (r.reach != Reach::Found || !(r.value->is_array() || r.value->is_object())) return 0;
  // Clamped, as the size may not fit an int.
  return r.value->size() > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(r.value->size());
}

int JsonDocument::TypeOf(std::string_view path) const {
  const PathResult r = Evaluate(root_.get(), path);
  if (r.reach == Reach::Broken) return kJsonBroken;
  if (r.reach == Reach::Nothing) return kJsonNothing;
  switch (r.value->type()) {
    case Json::value_t::null: return kJsonNothing;
    case Json::value_t::boolean: return kJsonBoolean;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return kJsonNumber;
    case Json::value_t::object: return kJsonObject;
    case Json::value_t::array: return kJsonArray;
    case Json::value_t::string: return kJsonString;
    default: return kJsonBroken;
  }
}

double JsonDocument::GetNumber(std::string_view path) const {
  const PathResult r = Evaluate(root_.get(), path);
  // A string such as "12" is not converted and gives 0; integers beyond 2^53 may be rounded.
  return r.reach == Reach::Found && r.value->is_number() ? r.value->get<double>() : 0.0;
}

}  // namespace vk
