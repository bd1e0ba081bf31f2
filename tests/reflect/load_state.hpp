#pragma once
// A host's own tagged variant: a std::variant of named cases, one carrying one value, one
// carrying several, one carrying nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/describe/class.hpp>

namespace HostApp {

struct Loaded {
  static constexpr std::string_view caseName = "loaded";
  std::vector<std::string> items;
};
BOOST_DESCRIBE_STRUCT(Loaded, (), (items))

struct Failed {
  static constexpr std::string_view caseName = "failed";
  std::optional<std::string> reason;
  std::int64_t code = 0;
};
BOOST_DESCRIBE_STRUCT(Failed, (), (reason, code))

struct Idle {
  static constexpr std::string_view caseName = "idle";
};

using LoadState = std::variant<Loaded, Failed, Idle>;

}  // namespace HostApp
