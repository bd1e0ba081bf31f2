#pragma once

namespace ombrix {

// The value of a stream event that carries no payload.
struct Void {
  friend constexpr bool operator==(Void, Void) noexcept = default;
};

}  // namespace ombrix
