#pragma once
// The readable face of a logged error: its type name and its message.
#include <exception>
#include <optional>
#include <string>

#include "ombrix/export.hpp"

namespace ombrix::hostkit {

struct ErrorDescription {
  std::string typeName;  // demangled, e.g. "std::runtime_error"
  std::string message;   // what() of a std::exception, else empty
};

// The description of the error `error` holds; absent for a null pointer. An ImportedError
// describes itself by the type name and message it carries. Never throws except std::bad_alloc.
[[nodiscard]] OMBRIX_HOSTKIT_API std::optional<ErrorDescription> describeError(
    const std::exception_ptr& error);

}  // namespace ombrix::hostkit
