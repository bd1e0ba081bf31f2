#pragma once
// How one json::decode call reads its JSON.
//
//   auto order = ombrix::json::decode<Order>(text, {.keys = ombrix::json::KeyStrategy::camelCase,
//                                                   .dates = ombrix::json::DateStrategy::iso8601});
#include "ombrix/json/coding_strategies.hpp"

namespace ombrix::json {

struct DecodingOptions {
  // How the JSON spells each record's coding keys (the keys of maps are read as they stand).
  KeyStrategy keys = KeyStrategy::useCodingKeys;
  DateStrategy dates = DateStrategy::secondsSinceReferenceDate;
  // Rejects a member no coding key names and a key that comes twice in one object (anywhere in
  // the text), naming its path; otherwise both are tolerated (the last of duplicates counts).
  bool strict = false;
};

}  // namespace ombrix::json
