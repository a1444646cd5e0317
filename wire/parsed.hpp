// The outcome of reading a record from JSON: the record, or the field that was wrong and why.
// Every decoder of the wire layer answers one, so neither client nor server sees an exception.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace wire {

// field is a path into the document ("Statistics[1].Value"); "body" when the text is no JSON.
struct FieldError {
  std::string field;
  std::string message;

  bool operator==(const FieldError&) const = default;
};

template <class T>
class Parsed {
 public:
  Parsed(T value) : outcome_(std::move(value)) {}
  Parsed(FieldError error) : outcome_(std::move(error)) {}

  bool ok() const { return outcome_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  T& value() { return std::get<0>(outcome_); }
  const T& value() const { return std::get<0>(outcome_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only when !ok().
  const FieldError& error() const { return std::get<1>(outcome_); }

 private:
  std::variant<T, FieldError> outcome_;
};

}  // namespace wire
