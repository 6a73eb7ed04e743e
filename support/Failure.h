// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one error style of the cores: an operation that can fail gives back what went
// wrong as a value, the exact text and caption of the error box a front end shows for
// it (the window in a box, a command-line tool on standard error). Cores never show a
// box for a failure themselves.

#include <optional>
#include <string>
#include <utility>
#include <variant>

struct Failure {
  std::string Text;  // may hold "\r" line breaks
  std::string Caption;
};

// The outcome of an operation that gives nothing else back: no failure when it succeeded.
using Outcome = std::optional<Failure>;

// The value of an operation that can fail, or what went wrong.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T Value) : Content(std::move(Value)) {}
  Result(Failure Problem) : Content(std::move(Problem)) {}

  bool Ok() const { return Content.index() == 0; }
  T& Value() { return std::get<0>(Content); }
  const T& Value() const { return std::get<0>(Content); }
  const Failure& Problem() const { return std::get<1>(Content); }

 private:
  std::variant<T, Failure> Content;
};
