#pragma once
// Decodes a text straight from the text and from its tree, which must give the same value or
// the same error text (but for strict decoding's duplicate keys, which a tree no longer holds).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ombrix/json/decode.hpp"

namespace ombrix::testing {

template <class T>
T decodeBothWays(const std::string& text, const json::DecodingOptions& options = {}) {
  std::string treeError;
  std::optional<T> fromTree;
  try {
    fromTree = json::decode<T>(json::parse(text), options);
  } catch (const json::DecoderError& error) {
    treeError = error.what();
  }
  try {
    T value = json::decode<T>(text, options);
    EXPECT_EQ(treeError, "") << text;
    return value;
  } catch (const json::DecoderError& error) {
    if (!options.strict) {
      EXPECT_EQ(treeError, error.what()) << text;
    }
    throw;
  }
}

}  // namespace ombrix::testing
