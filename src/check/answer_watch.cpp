#include "check/answer_watch.h"

namespace vk {

std::string AnswerWatch::Record(QueryOutcome outcome, const std::string& noteText) {
  switch (outcome) {
    case QueryOutcome::Available:
    case QueryOutcome::Taken:
      Restart();
      return {};
    case QueryOutcome::Failed:
      ++streak_;
      ++failuresSinceText_;
      lastFailure_ = noteText;
      break;
    case QueryOutcome::Other:
      // Another text breaks the streak of the earlier one; the failures
      // right before it still count with it.
      streak_ = noteText == text_ ? streak_ + 1 : failuresSinceText_ + 1;
      text_ = noteText;
      failuresSinceText_ = 0;
      break;
  }
  if (streak_ < kAnswersInARow) return {};
  std::string named = text_.empty() ? lastFailure_ : text_;
  Restart();
  return named;
}

void AnswerWatch::Restart() {
  streak_ = 0;
  failuresSinceText_ = 0;
  text_.clear();
  lastFailure_.clear();
}

}  // namespace vk
