#pragma once
// The defaults store's values and their file form (described in user_defaults.hpp).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <boost/unordered/unordered_flat_map.hpp>

#include "ombrix/platform/property_list_value.hpp"
#include "platform/text_hash.hpp"

namespace ombrix::detail {

// Open addressing over a power-of-two table: a lookup is a hash, a mask and a probe, without
// the division and the pointer chase of std::unordered_map.
using DefaultsValues =
    boost::unordered_flat_map<std::string, PropertyListValue, TextHash, std::equal_to<>>;

inline constexpr std::int64_t defaultsFileVersion = 1;

// The whole file's text, keys sorted. The values must be storable.
[[nodiscard]] std::string encodeDefaultsFile(const DefaultsValues& values);

// Throws UserDefaultsError (corruptFile, unsupportedVersion); `fileName` names the file in
// the message. Every value it returns is storable. A file that is not valid UTF-8 or not JSON
// is reported with the line and column (in characters, from 1) where reading stopped; a key
// given twice in one object is an error like any other.
[[nodiscard]] DefaultsValues decodeDefaultsFile(std::string_view text, std::string_view fileName);

}  // namespace ombrix::detail
