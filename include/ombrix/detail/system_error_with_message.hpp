#pragma once
// The common shape of our errors: a std::system_error of one of our categories whose what() is
// a complete sentence (std::system_error on its own appends the category's text).
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "ombrix/export.hpp"

namespace ombrix::detail {

class OMBRIX_API SystemErrorWithMessage : public std::system_error {
 public:
  SystemErrorWithMessage(std::error_code code, std::string message)
      : std::system_error(code),
        message_(std::make_shared<const std::string>(std::move(message))) {}
  [[nodiscard]] const char* what() const noexcept override { return message_->c_str(); }

 private:
  std::shared_ptr<const std::string> message_;  // shared: copying an exception must not throw
};

}  // namespace ombrix::detail
