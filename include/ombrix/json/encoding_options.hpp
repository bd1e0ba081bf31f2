#pragma once
// How the encoder lays out its text, and how it writes dates in it.
#include "ombrix/json/coding_strategies.hpp"

namespace ombrix::json {

struct EncodingOptions {
  // One object member or array element per line, indented by two spaces per level, with
  // "key" : value; empty objects and arrays stay {} and [].
  bool prettyPrinted = false;
  // The members of every object in ascending byte order of their UTF-8 keys.
  bool sortedKeys = false;
  DateStrategy dates = DateStrategy::secondsSinceReferenceDate;
};

}  // namespace ombrix::json
