/*
 * Turns the argument list into a map from option name to the values given, then answers lookups
 * from that map. Parse does the checking against the specs, so the getters report no errors and
 * simply fall back when a name is absent. A later Parse starts afresh, while a failed one leaves
 * the options read before the bad argument in the map.
 */
#include "service_options.h"

#include <algorithm>
#include <charconv>

namespace vk::services {

namespace {

// The whole text must be the number: "12x" returns false although value has already become 12, and
// a leading space or "+" fails too. A number too large for long long returns false and leaves
// value alone.
bool ReadWholeNumber(const std::string& text, long long& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

bool ServiceOptions::Parse(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
                           std::string& error) {
  values_.clear();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--")) {
      error = "unexpected argument: " + arg;
      return false;
    }
    std::string name = arg.substr(2);
    std::string value;
    bool hasValue = false;
    // Only the first "=" splits, so "--query-answer=A=B" yields the value "A=B".
    if (const std::size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      hasValue = true;
    }
    auto known = std::find_if(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.name == name; });
    if (known == specs.end()) {
      error = "unknown option: --" + name;
      return false;
    }
    if (known->valueName.empty()) {
      if (hasValue) {
        error = "--" + name + " takes no value";
        return false;
      }
    } else if (!hasValue) {
      if (i + 1 >= args.size()) {
        error = "--" + name + " needs " + known->valueName;
        return false;
      }
      // The next argument is taken as it stands, even if it starts with "--"; advancing i keeps it
      // from being parsed as an option.
      value = args[++i];
    }
    if (known->numeric) {
      long long n = 0;
      if (!ReadWholeNumber(value, n) || n < known->low || n > known->high) {
        error = "--" + name + " needs a whole number from " + std::to_string(known->low) + " to " +
                std::to_string(known->high);
        return false;
      }
    }
    std::vector<std::string>& slot = values_[name];
    if (!slot.empty() && !known->repeatable) {
      error = "--" + name + " given twice";
      return false;
    }
    slot.push_back(value);
  }
  return true;
}

bool ServiceOptions::Has(const std::string& name) const { return values_.contains(name); }

// A flag is stored with an empty value, so asking for its text gives "" and not the fallback.
std::string ServiceOptions::Text(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second.back();
}

long long ServiceOptions::Number(const std::string& name, long long fallback) const {
  long long n = fallback;
  if (auto it = values_.find(name); it != values_.end()) ReadWholeNumber(it->second.back(), n);
  return n;
}

std::vector<std::string> ServiceOptions::All(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::vector<std::string>{} : it->second;
}

std::string UsageText(const std::vector<OptionSpec>& specs) {
  std::string text;
  for (const OptionSpec& s : specs) {
    std::string left = "  --" + s.name + (s.valueName.empty() ? "" : " " + s.valueName);
    // Help starts at column 30. A left part of 29 characters still gets one space; from 30 on, the
    // help moves to the next line.
    if (left.size() < 30) left.resize(30, ' ');
    else left += "\n" + std::string(30, ' ');
    text += left + s.help + (s.repeatable ? " (repeatable)" : "") + "\n";
  }
  return text;
}

}  // namespace vk::services
