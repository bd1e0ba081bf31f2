#pragma once
// What the defaults store accepts as a value, and how its messages point into one.
#include <cstddef>
#include <string>
#include <string_view>

#include "ombrix/platform/property_list_value.hpp"

namespace ombrix::detail {

// A JSON pointer (RFC 6901) into a value, for messages: " at /list/1", or "" at the root.
class JSONPointer {
 public:
  void push(std::string_view token);
  void push(std::size_t index) { push(std::string_view(std::to_string(index))); }
  void pop() noexcept;
  // " at <pointer>" (escaped for a message), or "" at the root.
  [[nodiscard]] std::string where() const;

 private:
  std::string text_;
  std::basic_string<std::size_t> sizes_;  // text_'s size before each pushed token
};

// "arrays and dictionaries nest deeper than 256 levels"
[[nodiscard]] std::string nestingTooDeepProblem();

// requireStorable() is declared with the interface (user_defaults_protocol.hpp).

}  // namespace ombrix::detail
