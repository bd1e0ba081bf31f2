#pragma once
// Values for the defaults store's tests and fuzzers. Plain C++ (no GoogleTest).
#include <cstddef>
#include <utility>

#include "ombrix/platform/property_list_value.hpp"

namespace ombrix::testing {

// `innermost` inside `depth` arrays of one element each. Built without copying the levels
// already made, so it also goes far deeper than a recursive copy could.
inline PropertyListValue nestedArrays(PropertyListValue innermost, std::size_t depth) {
  for (std::size_t i = 0; i < depth; ++i) {
    PropertyListArray array;
    array.push_back(std::move(innermost));
    innermost = PropertyListValue(std::move(array));
  }
  return innermost;
}

}  // namespace ombrix::testing
