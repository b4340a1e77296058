// JsonDocument: one parsed JSON value, read by short paths such as
// "totalCount", "data" or content[3].subhd.
//
// Texts going in and out are GBK; strings are held as Unicode and handed out
// in GBK ("?" for a character GBK lacks). Every read is forgiving: a missing
// member, a failed parse or a path that cannot be followed gives the empty
// text, 0 or the kind 0 / -1, never an error. A document belongs to the thread
// that made it.
//
// Paths: steps written one after the other, a member name after "." (or at
// the very start without it) or an index "[" digits "]" (0 first). A name runs
// up to the next "." or "[". When a step before the last finds nothing or
// null, or the document holds nothing, the path is broken.
#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace vk {

// What TypeOf tells.
enum JsonValueKind : int {
  kJsonBroken = -1,  // a broken path, or a kind JSON text cannot hold
  kJsonNothing = 0,  // the path reaches nothing, or null
  kJsonBoolean = 1,
  kJsonNumber = 2,
  kJsonObject = 4,
  kJsonArray = 5,
  kJsonString = 6,
};

class JsonDocument {
 public:
  // Deeper nesting than this is not accepted as JSON: reading, copying and
  // writing values recurse once per level.
  static constexpr int kMaxNestingDepth = 512;
  // Longer texts are not accepted as JSON. A parsed value takes many times
  // its text's size: "[{},{},...]" costs some 50 bytes of memory for every 3
  // bytes of text (8 MiB of it take about 150 MiB), so 64 MiB of text could
  // claim over a gigabyte. 8 MiB is still far above any answer the portals give.
  static constexpr std::size_t kMaxTextBytes = std::size_t{8} << 20;

  JsonDocument();  // holds an empty object
  ~JsonDocument();
  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  // True when text is valid JSON whose value is not null (false and 0 count);
  // otherwise false, and the document holds nothing.
  bool Parse(std::string_view text);

  // A new document holding a deep copy of the value at path; it holds nothing
  // when the path is empty or broken or reaches nothing or null.
  JsonDocument GetObject(std::string_view path) const;

  // asJson: the compact JSON text of the value at path. Otherwise a number as
  // "%.13g" would write it, a string as it is, a boolean as true or false.
  // Empty for the empty path, a broken path, nothing and null.
  std::string GetText(std::string_view path, bool asJson = false) const;

  // Elements of the array or members of the object at path (the empty path:
  // the root); 0 for anything else.
  int Count(std::string_view path = {}) const;

  int TypeOf(std::string_view path = {}) const;

  // The number at path; 0 when there is none.
  double GetNumber(std::string_view path) const;

  bool HoldsNothing() const { return !root_; }

 private:
  explicit JsonDocument(std::unique_ptr<nlohmann::ordered_json> root);

  std::unique_ptr<nlohmann::ordered_json> root_;  // null: the document holds nothing
};

}  // namespace vk
