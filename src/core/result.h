#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace krv {

// A failure as the user will read it: the complete message, ready to be shown as it is.
// `cancelled` marks the failure of a computation that its caller stopped (see core/progress.h);
// a window shows no error for it.
struct Error {
  std::string message;
  bool cancelled = false;
};

// Either a value of T or an Error. Core and chart code report every failure this way.
template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  const T& operator*() const& { return value(); }
  const T* operator->() const { return &value(); }

  // The message of a failed result.
  const std::string& error() const {
    assert(!ok());
    return std::get<1>(state_).message;
  }
  // Whether the result is the failure of a computation stopped by its caller.
  bool cancelled() const { return !ok() && std::get<1>(state_).cancelled; }

 private:
  std::variant<T, Error> state_;
};

// The result of an operation that yields nothing but success or a message.
using Status = Result<std::monostate>;
inline Status Success() { return Status(std::monostate{}); }

}  // namespace krv
