#pragma once
// Reading one text member of a JSON object the update code was given (the
// record, the journal): present and a string, else false.

#include <nlohmann/json.hpp>
#include <string>

namespace vk {

inline bool ReadTextMember(const nlohmann::json& doc, const char* name, std::string& out) {
  auto it = doc.find(name);
  if (it == doc.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace vk
