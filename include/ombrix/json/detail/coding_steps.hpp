#pragma once
// The coding path of a failure, kept in one place for the walk, the encoder's own-encoding
// helpers and the decoder: each step into a member or element runs through atKey or atIndex,
// which add the key or index to a CodingFailure on its way out.
#include <cstddef>
#include <string_view>
#include <utility>

namespace ombrix::json::detail {

template <class Failure, class Step>
inline decltype(auto) atKey(std::string_view key, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (Failure& failure) {
    failure.path.prependKey(key);
    throw;
  }
}

template <class Failure, class Step>
inline decltype(auto) atIndex(std::size_t index, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (Failure& failure) {
    failure.path.prependIndex(index);
    throw;
  }
}

}  // namespace ombrix::json::detail
