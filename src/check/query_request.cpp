/*
 * Builds the form for one plate and sorts the answer text into an outcome.
 */
#include "check/query_request.h"

#include "text/encoding.h"
#include "web/url_utils.h"

namespace vk {

namespace {

constexpr std::size_t kSmallCarPlateBytes = 8;
constexpr std::size_t kPrefixBytes = 3;  // province character and letter

std::string EncodeField(std::string_view text) { return UrlEncode(text, true, true); }

}  // namespace

// The size counts bytes: a two-byte province character and six ASCII characters make 8.
const char* PlateKindCode(std::string_view plate) { return plate.size() == kSmallCarPlateBytes ? "02" : "52"; }

std::string QueryRequestText(std::string_view plate, const QueryAccount& account, int lineIndex) {
  std::string form = "hphm=" + EncodeField(plate);
  form += "&hpzl=";
  form += PlateKindCode(plate);
  form += "&id=" + account.name;
  form += "&Token=" + account.token;
  // substr clamps, so a plate shorter than three bytes is sent whole instead of throwing.
  form += "&hphma=" + EncodeField(plate.substr(0, kPrefixBytes));
  form += "&line=" + std::to_string(lineIndex + 1);
  return form;
}

std::string HttpStatusNote(int status) { return "HTTP " + std::to_string(status); }

// Without a zero byte find gives npos, and substr then takes the whole body.
std::string AnswerText(std::string_view body) { return std::string(body.substr(0, body.find('\0'))); }

QueryOutcome ClassifyAnswer(std::string_view answerText) {
  if (answerText.empty()) return QueryOutcome::Failed;
  if (answerText == "ok") return QueryOutcome::Available;
  // Converted once; the answer must be GBK too for the bytes to match.
  static const std::string taken = Gbk("已占用");
  if (answerText == taken) return QueryOutcome::Taken;
  return QueryOutcome::Other;
}

}  // namespace vk
