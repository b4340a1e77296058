#pragma once
// The one request a check sends for a plate, and what its answer means.

#include <cstdint>
#include <string>
#include <string_view>

#include "web/http_request.h"

namespace vk {

// Who asks: the account name and access token of the query service, sent as
// given (not encoded).
struct QueryAccount {
  std::string name;
  std::string token;
};

// "02" for a plate of exactly 8 GBK bytes (province, letter, five
// characters), else "52".
const char* PlateKindCode(std::string_view plate);

// The form posted for plate (GBK): "hphm=" plate "&hpzl=" kind "&id=" account
// "&Token=" token "&hphma=" first three bytes "&line=" lineIndex + 1, plate and
// prefix URL-encoded through UTF-8; nothing before or after.
// lineIndex is the selected index of the line box, -1 when none.
std::string QueryRequestText(std::string_view plate, const QueryAccount& account, int lineIndex);

// What came back for one request: the answer body, empty when none came,
// with a note (GBK) on why when there is more to say than "no answer". Made
// from a bare body too, so a stand-in can answer with text alone.
struct QueryReply {
  QueryReply(std::string answerBody = {}, std::string why = {})
      : body(std::move(answerBody)), failureNote(std::move(why)) {}
  std::string body;
  std::string failureNote;
  // The final answer's HTTP status; 0 when no answer came. Only a 200 answer
  // is the service's text: any other is a failure named by its status.
  int status = 200;
  // No answer because the connection was closed without one or no data came
  // for the no-data time-out: worth asking once more on a new connection.
  bool dropped = false;
  // Seconds the answer's Retry-After asks to wait; -1 when it gives none.
  std::int64_t retryAfterSeconds = -1;
  // Why no answer came, for a front end that tells it apart from the rows
  // (the command line says it once on standard error).
  HttpFailure failure = HttpFailure::None;
};

// 429 (too many requests) and 503 (unavailable): the service asks the client
// to slow down and ask again later.
inline bool IsSlowDownStatus(int status) { return status == 429 || status == 503; }

// "HTTP 503": the note of a row whose final answer had another status than 200.
std::string HttpStatusNote(int status);

enum class QueryOutcome {
  Failed,     // no answer at all
  Available,  // "ok"
  Taken,      // "已占用"
  Other,      // any other text, shown as it came
};

// The answer body as GBK text up to its first zero byte.
std::string AnswerText(std::string_view body);

// Whole-text, case-sensitive comparison of an answer text.
QueryOutcome ClassifyAnswer(std::string_view answerText);

}  // namespace vk
