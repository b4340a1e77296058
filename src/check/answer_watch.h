#pragma once
// Notices a query service that is set up wrong (a wrong token, a wrong
// address) from the answers of a run, so the run can pause before it spends
// hours asking a service that answers every plate the same useless way.

#include <string>

#include "check/query_request.h"

namespace vk {

class AnswerWatch {
 public:
  static constexpr int kAnswersInARow = 5;

  // Records one answer in the order they came: its outcome and the text the
  // row's note shows for it (the answer text, or the failure note). Returns
  // that text (GBK) when the last kAnswersInARow answers were all failures or
  // the same text that is neither "ok" nor "已占用" (failures may be mixed
  // in), the run's first answers included; empty otherwise. Once it has
  // spoken it counts afresh.
  std::string Record(QueryOutcome outcome, const std::string& noteText);

  // Forgets the answers so far (the user chose to go on).
  void Restart();

 private:
  int streak_ = 0;              // trailing answers that were failures or text_
  int failuresSinceText_ = 0;   // trailing failures after the last other text
  std::string text_;            // the other text in the streak, empty while only failures
  std::string lastFailure_;     // the note of the latest failure
};

}  // namespace vk
