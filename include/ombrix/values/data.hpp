#pragma once
// A byte buffer. It is a type of its own, not a bare std::vector, so that JSON writes it as
// Base64 text and reflection treats it as a single value rather than a list of numbers.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "ombrix/export.hpp"

namespace ombrix {

class OMBRIX_API Data {
 public:
  Data() = default;
  explicit Data(std::vector<std::uint8_t> bytes) noexcept : bytes_(std::move(bytes)) {}
  Data(std::initializer_list<std::uint8_t> bytes) : bytes_(bytes) {}
  explicit Data(std::string_view text) : bytes_(text.begin(), text.end()) {}

  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept { return bytes_; }
  [[nodiscard]] std::size_t size() const noexcept { return bytes_.size(); }
  [[nodiscard]] bool empty() const noexcept { return bytes_.empty(); }

  friend bool operator==(const Data&, const Data&) = default;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace ombrix
