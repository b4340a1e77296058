// JSON documents and paths (src/json): every answer of the portals, the
// information server and the update source is read through JsonDocument.
//
// Input: JSON text, a tab, a path.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "json/json_document.h"

namespace {

// The compact JSON text of a document's whole value (a path cannot name the root).
std::string Dump(std::string_view text, bool* parsed) {
  vk::JsonDocument wrapped;
  *parsed = wrapped.Parse("[" + std::string(text) + "]");
  return wrapped.GetText("[0]", true);
}

// What a path promises, whatever the document and the path are.
void CheckPath(const vk::JsonDocument& document, std::string_view path) {
  const int kind = document.TypeOf(path);
  FUZZ_CHECK(kind == vk::kJsonBroken || kind == vk::kJsonNothing || kind == vk::kJsonBoolean ||
             kind == vk::kJsonNumber || kind == vk::kJsonObject || kind == vk::kJsonArray ||
             kind == vk::kJsonString);
  const std::string text = document.GetText(path);
  const std::string json = document.GetText(path, true);
  const vk::JsonDocument value = document.GetObject(path);
  if (kind == vk::kJsonBroken || kind == vk::kJsonNothing) {
    // A null reads as nothing, while its JSON text is still "null".
    FUZZ_CHECK(text.empty() && (json.empty() || (kind == vk::kJsonNothing && json == "null")));
    FUZZ_CHECK(document.Count(path) == 0 && document.GetNumber(path) == 0.0);
    FUZZ_CHECK(value.HoldsNothing());
    return;
  }
  if (path.empty()) return;  // the root itself: no text, no copy
  // The copy holds the same value, and its text reads back as that value.
  FUZZ_CHECK(!value.HoldsNothing());
  FUZZ_CHECK(value.TypeOf() == kind && value.Count() == document.Count(path));
  FUZZ_CHECK(!json.empty());
  bool parsed = false;
  FUZZ_CHECK(Dump(json, &parsed) == json && parsed);
  if (kind == vk::kJsonArray || kind == vk::kJsonObject || kind == vk::kJsonBoolean) FUZZ_CHECK(text == json);
  if (kind != vk::kJsonArray) FUZZ_CHECK(value.Count() == 0);
  if (kind == vk::kJsonArray) {
    // Indexes run from 0 to Count() - 1 and no further.
    const std::string at(path);
    const int count = document.Count(path);
    FUZZ_CHECK(document.TypeOf(at + "[" + std::to_string(count) + "]") == vk::kJsonNothing);
    if (count > 0) FUZZ_CHECK(document.TypeOf(at + "[" + std::to_string(count - 1) + "]") != vk::kJsonBroken);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::SplitInput(data, size, 2);
  const std::string_view text = parts[0], path = parts[1];

  vk::JsonDocument document;
  const bool accepted = document.Parse(text);
  FUZZ_CHECK(accepted == !document.HoldsNothing());
  CheckPath(document, path);
  if (!accepted) return 0;

  // Parse, write, parse again: the same value, written the same way. (One
  // more level of nesting may pass the depth limit.)
  bool parsed = false;
  const std::string written = Dump(text, &parsed);
  if (!parsed) {
    FUZZ_CHECK(std::count_if(text.begin(), text.end(), [](char c) { return c == '[' || c == '{'; }) >=
               vk::JsonDocument::kMaxNestingDepth);
    return 0;
  }
  vk::JsonDocument again;
  FUZZ_CHECK(again.Parse(written));
  FUZZ_CHECK(again.TypeOf() == document.TypeOf() && again.Count() == document.Count());
  FUZZ_CHECK(Dump(written, &parsed) == written && parsed);
  CheckPath(again, path);
  return 0;
}
