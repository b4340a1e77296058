#pragma once
// Late-bound automation objects of the browser page: documents, elements,
// collections, windows, browsers. The page layer reaches them only by member
// name (property read or method call), the way a script would, so the same
// lookups work on whatever object model the platform hands over.
//
// Every late-bound operation that fails yields an empty value (empty
// reference, empty text, 0) and records its outcome for the calling thread;
// nothing is thrown. Testing a reference for emptiness, copying and clearing
// it record nothing.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

class DispatchObject;
class DispatchValue;

// Outcome codes of the last late-bound operation of a thread.
inline constexpr int kDispatchOk = 0;
inline constexpr int kDispatchEmptyObject = -1;   // "对象为空": the target was an empty reference
inline constexpr int kDispatchUnknownMember = 1;  // the object has no member of that name
inline constexpr int kDispatchBadArguments = 2;   // the member exists but not for these arguments
inline constexpr int kDispatchAccessDenied = 3;   // the object refuses (a frame of another origin)

struct DispatchOutcome {
  int code = kDispatchOk;
  std::string text;  // GBK
};

// The outcome of the calling thread's most recent property read or method call.
const DispatchOutcome& LastDispatchOutcome();

// A reference to one late-bound object, or empty. Copies share the object.
class DispatchRef {
 public:
  DispatchRef() = default;
  explicit DispatchRef(std::shared_ptr<DispatchObject> object) : object_(std::move(object)) {}

  bool IsEmpty() const { return !object_; }
  void Clear() { object_.reset(); }
  DispatchObject* Object() const { return object_.get(); }
  // Same object (not equal contents).
  bool operator==(const DispatchRef& other) const { return object_ == other.object_; }

  // Member names bind without regard to ASCII letter case; arguments go by value.
  // Each comes with an overload without arguments rather than a default
  // argument: clang would need DispatchValue complete here for one.
  DispatchValue Get(std::string_view name, std::vector<DispatchValue> args) const;
  DispatchValue Get(std::string_view name) const;
  DispatchValue Call(std::string_view name, std::vector<DispatchValue> args) const;
  DispatchValue Call(std::string_view name) const;

  // Shorthands for a property read whose value is used as one type.
  DispatchRef GetObject(std::string_view name, std::vector<DispatchValue> args) const;
  DispatchRef GetObject(std::string_view name) const;
  std::string GetText(std::string_view name, std::vector<DispatchValue> args) const;
  std::string GetText(std::string_view name) const;
  double GetNumber(std::string_view name, std::vector<DispatchValue> args) const;
  double GetNumber(std::string_view name) const;
  DispatchRef CallObject(std::string_view name, std::vector<DispatchValue> args) const;
  DispatchRef CallObject(std::string_view name) const;

 private:
  std::shared_ptr<DispatchObject> object_;
};

// A value crossing the late-bound boundary: nothing, a number, a GBK text or an object.
class DispatchValue {
 public:
  enum class Kind { Empty, Number, Text, Object };

  DispatchValue() = default;
  DispatchValue(double number) : kind_(Kind::Number), number_(number) {}
  DispatchValue(int number) : kind_(Kind::Number), number_(number) {}
  DispatchValue(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
  DispatchValue(const char* text) : kind_(Kind::Text), text_(text) {}
  DispatchValue(DispatchRef object)
      : kind_(object.IsEmpty() ? Kind::Empty : Kind::Object), object_(std::move(object)) {}

  Kind GetKind() const { return kind_; }
  bool IsNumber() const { return kind_ == Kind::Number; }

  // A number as plain decimal (integers without a fraction); an object or nothing as empty text.
  std::string ToText() const;
  // A text by its leading number (0 when it has none); an object or nothing as 0.
  double ToNumber() const;
  // The object, or an empty reference for any other kind.
  DispatchRef ToObject() const { return object_; }

 private:
  Kind kind_ = Kind::Empty;
  double number_ = 0;
  std::string text_;
  DispatchRef object_;
};

inline DispatchValue DispatchRef::Get(std::string_view name) const { return Get(name, {}); }
inline DispatchValue DispatchRef::Call(std::string_view name) const { return Call(name, {}); }
inline DispatchRef DispatchRef::GetObject(std::string_view name) const { return GetObject(name, {}); }
inline std::string DispatchRef::GetText(std::string_view name) const { return GetText(name, {}); }
inline double DispatchRef::GetNumber(std::string_view name) const { return GetNumber(name, {}); }
inline DispatchRef DispatchRef::CallObject(std::string_view name) const { return CallObject(name, {}); }

enum class DispatchKind { PropertyGet, Method };

// What a late-bound object implements. `name` arrives with its ASCII letters
// lowered. Returns an outcome code; `result` is used only for kDispatchOk.
class DispatchObject {
 public:
  virtual ~DispatchObject() = default;
  virtual int Invoke(DispatchKind kind, const std::string& name, const std::vector<DispatchValue>& args,
                     DispatchValue& result) = 0;
};

}  // namespace vk
