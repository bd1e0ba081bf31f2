#pragma once
// The shape of our error categories: a name and one function from code to message.
#include <string>
#include <system_error>

#include "ombrix/export.hpp"

namespace ombrix::detail {

class OMBRIX_API NamedErrorCategory final : public std::error_category {
 public:
  using Messages = std::string (*)(int code);
  constexpr NamedErrorCategory(const char* name, Messages messages) noexcept
      : name_(name), messages_(messages) {}
  [[nodiscard]] const char* name() const noexcept override { return name_; }
  [[nodiscard]] std::string message(int code) const override { return messages_(code); }

 private:
  const char* name_;
  Messages messages_;
};

}  // namespace ombrix::detail
