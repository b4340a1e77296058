#pragma once
// The command line of velkarin-services: "--name value", "--name=value" and
// plain flags. Each service module declares the options it reads.

#include <map>
#include <string>
#include <vector>

namespace vk::services {

struct OptionSpec {
  std::string name;       // without the leading "--"
  std::string valueName;  // empty: a flag without a value
  std::string help;
  bool repeatable = false;
  bool numeric = false;  // the value must be a whole number within [low, high]
  long long low = 0;
  long long high = 0;
};

class ServiceOptions {
 public:
  // False with a reason for an unknown option, a missing or bad value, or an
  // option given twice that may be given once.
  bool Parse(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs, std::string& error);

  bool Has(const std::string& name) const;
  std::string Text(const std::string& name, const std::string& fallback = {}) const;
  long long Number(const std::string& name, long long fallback) const;
  std::vector<std::string> All(const std::string& name) const;

 private:
  std::map<std::string, std::vector<std::string>> values_;
};

std::string UsageText(const std::vector<OptionSpec>& specs);

}  // namespace vk::services
