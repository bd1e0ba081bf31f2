#include "ombrix/storage/codable_helper_error.hpp"

#include <string>

namespace ombrix {

namespace {

class CodableHelperCategory final : public std::error_category {
 public:
  [[nodiscard]] const char* name() const noexcept override { return "CodableHelper"; }
  [[nodiscard]] std::string message(int code) const override {
    return code == 1 ? "Failed to convert JSON to dictionary" : "unknown CodableHelper error";
  }
};

}  // namespace

const std::error_category& codableHelperCategory() noexcept {
  static const CodableHelperCategory category;
  return category;
}

}  // namespace ombrix
