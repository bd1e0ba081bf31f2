#pragma once
// Hiding the values of chosen JSON members (passwords, tokens) in logged JSON text.
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/export.hpp"

namespace ombrix::hostkit {

// Replaces, at any depth, the value of every object member whose name is one of the given
// names (compared without regard to ASCII case) by the text "[REDACTED]".
//
// - JSON that holds no such member comes back byte for byte as it was.
// - JSON in which a value was replaced is written again, indented by two spaces with
//   "key" : value as the library's encoder writes, members in their original order.
// - Text that is not JSON cannot be searched member by member, so it fails closed: it comes
//   back unchanged only when none of the names occurs in it anywhere, in any spelling (again
//   without regard to case, and also with its JSON escapes read: "p\u0061ssword" spells
//   "password"); otherwise it is withheld whole, replaced by "[REDACTED: not JSON, <n> bytes]".
// An empty list of names leaves every text as it is. Thread-safe: apply() does not modify.
class OMBRIX_HOSTKIT_API Redaction {
 public:
  Redaction() = default;
  explicit Redaction(std::vector<std::string> memberNames);

  [[nodiscard]] bool empty() const noexcept { return names_.empty(); }
  [[nodiscard]] std::string apply(std::string_view json) const;

  static constexpr std::string_view replacement = "[REDACTED]";

 private:
  std::vector<std::string> names_;  // lower case
};

}  // namespace ombrix::hostkit
