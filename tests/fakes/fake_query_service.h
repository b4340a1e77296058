#pragma once
// A query service in memory for check-run tests: answers per plate, can hold
// every request until the test lets it go, and counts what was in flight.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "text/encoding.h"

namespace vk::test {

// The GBK plate of a check form (its "hphm" field, percent-decoded UTF-8).
inline std::string PlateOfForm(const std::string& form) {
  const std::size_t start = form.find("hphm=") + 5;
  const std::string encoded = form.substr(start, form.find('&', start) - start);
  std::string utf8;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%' && i + 2 < encoded.size()) {
      utf8.push_back(static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      utf8.push_back(encoded[i]);
    }
  }
  return Utf8ToGbk(utf8);
}

class FakeQueryService {
 public:
  // The answer body for a plate (GBK); plates not listed get fallback.
  std::map<std::string, std::string> answers;
  std::string fallback = "ok";

  std::string Answer(const std::string& form) {
    std::unique_lock lock(m_);
    const std::string plate = PlateOfForm(form);
    asked_.push_back(plate);
    forms_.push_back(form);
    ++inFlight_;
    mostInFlight_ = std::max(mostInFlight_, inFlight_);
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_ || passes_ > 0; });
    if (!open_) --passes_;
    --inFlight_;
    changed_.notify_all();
    auto it = answers.find(plate);
    return it == answers.end() ? fallback : it->second;
  }

  // Requests wait until Open, or until a Pass lets one through.
  void Hold() { std::lock_guard l(m_); open_ = false; }
  void Open() { { std::lock_guard l(m_); open_ = true; } changed_.notify_all(); }
  void Pass(int requests) { { std::lock_guard l(m_); passes_ += requests; } changed_.notify_all(); }

  bool WaitForAsked(std::size_t count, std::chrono::seconds bound = std::chrono::seconds(30)) {
    std::unique_lock lock(m_);
    return changed_.wait_for(lock, bound, [&] { return asked_.size() >= count; });
  }
  bool WaitForInFlight(int count, std::chrono::seconds bound = std::chrono::seconds(30)) {
    std::unique_lock lock(m_);
    return changed_.wait_for(lock, bound, [&] { return inFlight_ == count; });
  }
  std::vector<std::string> Asked() { std::lock_guard l(m_); return asked_; }
  std::vector<std::string> Forms() { std::lock_guard l(m_); return forms_; }
  int MostInFlight() { std::lock_guard l(m_); return mostInFlight_; }

 private:
  std::mutex m_;
  std::condition_variable changed_;
  std::vector<std::string> asked_, forms_;
  int inFlight_ = 0, mostInFlight_ = 0, passes_ = 0;
  bool open_ = true;
};

}  // namespace vk::test
