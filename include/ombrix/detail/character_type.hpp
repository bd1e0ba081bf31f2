#pragma once
#include <type_traits>

namespace ombrix::detail {

// The character types: integral, but text units rather than numbers.
template <class T>
concept CharacterType =
    std::is_same_v<std::remove_cv_t<T>, char> || std::is_same_v<std::remove_cv_t<T>, wchar_t> ||
    std::is_same_v<std::remove_cv_t<T>, char8_t> || std::is_same_v<std::remove_cv_t<T>, char16_t> ||
    std::is_same_v<std::remove_cv_t<T>, char32_t>;

}  // namespace ombrix::detail
