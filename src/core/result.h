// A value or an error: how native modules report failure across their
// boundaries, instead of exceptions. Commands and what they call fail with
// the CommandError record; the shell's own facilities with a SystemError.
#pragma once

#include <utility>
#include <variant>

#include "core/command_error.h"

namespace tovik {

template <class T, class E = CommandError>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }

  E& error() & { return std::get<1>(state_); }
  const E& error() const& { return std::get<1>(state_); }
  E&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

// Success that carries nothing.
struct Done {};

}  // namespace tovik
