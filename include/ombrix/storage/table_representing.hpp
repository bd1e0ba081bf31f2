#pragma once
// A type that stands for one table of the host's database, described by its columns:
//
//   static inline const std::vector<ombrix::sync::Column> columns = ...;
//
// The library declares the contract for hosts and reads the property nowhere.
#include <concepts>
#include <span>

#include "ombrix/contracts/column.hpp"

namespace ombrix {

template <class T>
concept TableRepresenting = requires {
  { T::columns } -> std::convertible_to<std::span<const sync::Column>>;
};

}  // namespace ombrix
