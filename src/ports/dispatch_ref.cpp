/*
 * Runs property reads and method calls by name on late-bound objects and converts their values to
 * text or numbers. Get and Call both go through Invoke, which keeps one outcome per thread; the
 * typed shorthands convert what these two return. In a chain such as GetObject followed by
 * GetText, a failed first step gives an empty reference, so the second step overwrites its code
 * with kDispatchEmptyObject. Reading LastDispatchOutcome between the steps shows the first cause.
 */
#include "ports/dispatch_ref.h"

#include <charconv>
#include <cmath>

#include "text/encoding.h"
#include "text/text_routines.h"

namespace vk {

namespace {

DispatchOutcome& ThreadOutcome() {
  thread_local DispatchOutcome outcome;
  return outcome;
}

const std::string& OutcomeText(int code) {
  static const std::string kEmpty = Gbk("对象为空");
  static const std::string kUnknown = Gbk("成员不存在");
  static const std::string kArguments = Gbk("参数错误");
  static const std::string kDenied = Gbk("拒绝访问");
  static const std::string kOk;
  switch (code) {
    case kDispatchEmptyObject: return kEmpty;
    case kDispatchUnknownMember: return kUnknown;
    case kDispatchBadArguments: return kArguments;
    case kDispatchAccessDenied: return kDenied;
    default: return kOk;
  }
}

void Record(int code) {
  DispatchOutcome& outcome = ThreadOutcome();
  outcome.code = code;
  outcome.text = OutcomeText(code);
}

DispatchValue Invoke(const DispatchRef& target, DispatchKind kind, std::string_view name,
                     const std::vector<DispatchValue>& args) {
  if (target.IsEmpty()) {
    Record(kDispatchEmptyObject);
    return {};
  }
  DispatchValue result;
  int code = target.Object()->Invoke(kind, LowerAsciiGbk(name), args, result);
  // Recorded after the object returns, so lookups it makes itself on this thread cannot leave
  // their outcome in place of this one.
  Record(code);
  return code == kDispatchOk ? result : DispatchValue();
}

}  // namespace

// The reference is to the thread's live record: the next Get or Call on this thread changes it, so
// copy it to keep it.
const DispatchOutcome& LastDispatchOutcome() { return ThreadOutcome(); }

DispatchValue DispatchRef::Get(std::string_view name, std::vector<DispatchValue> args) const {
  return Invoke(*this, DispatchKind::PropertyGet, name, args);
}

DispatchValue DispatchRef::Call(std::string_view name, std::vector<DispatchValue> args) const {
  return Invoke(*this, DispatchKind::Method, name, args);
}

DispatchRef DispatchRef::GetObject(std::string_view name, std::vector<DispatchValue> args) const {
  return Get(name, std::move(args)).ToObject();
}

std::string DispatchRef::GetText(std::string_view name, std::vector<DispatchValue> args) const {
  return Get(name, std::move(args)).ToText();
}

double DispatchRef::GetNumber(std::string_view name, std::vector<DispatchValue> args) const {
  return Get(name, std::move(args)).ToNumber();
}

DispatchRef DispatchRef::CallObject(std::string_view name, std::vector<DispatchValue> args) const {
  return Call(name, std::move(args)).ToObject();
}

std::string DispatchValue::ToText() const {
  switch (kind_) {
    case Kind::Text: return text_;
    case Kind::Number: {
      // The 1e18 bound keeps the cast within long long: 3.0 is written as an integer, while 0.5
      // and 1e18 go to to_chars.
      if (std::isfinite(number_) && number_ == std::trunc(number_) && std::fabs(number_) < 1e18)
        return IntToText(static_cast<long long>(number_));
      char buffer[32];
      auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number_);
      return error == std::errc() ? std::string(buffer, end) : std::string();
    }
    default: return {};
  }
}

double DispatchValue::ToNumber() const {
  switch (kind_) {
    case Kind::Number: return number_;
    case Kind::Text: {
      // Not strtod: the window toolkit sets the user's locale, whose decimal
      // separator must not change how a page's number reads.
      std::size_t start = text_.find_first_not_of(" \t\r\n");
      if (start == std::string::npos) return 0;
      const char* first = text_.data() + start;
      // from_chars accepts a minus sign but no plus, so "+5" would otherwise read as 0.
      if (*first == '+') ++first;
      double value = 0;
      // Parsing stops at the first character that does not fit, so "12px" gives 12; on failure
      // value keeps its 0.
      std::from_chars(first, text_.data() + text_.size(), value);
      return value;
    }
    default: return 0;
  }
}

}  // namespace vk
