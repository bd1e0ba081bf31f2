// The defaults store's key hash: SipHash, checked against its authors' reference vectors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "detail/sip_hash.hpp"

namespace {

using ombrix::detail::sipHash;
using ombrix::detail::SipKey;

// The reference key 00 01 ... 0f and the messages 00 01 ... (n - 1).
constexpr SipKey referenceKey{0x0706050403020100U, 0x0f0e0d0c0b0a0908U};
std::string referenceMessage(std::size_t length) {
  std::string message;
  for (std::size_t i = 0; i < length; ++i) message += static_cast<char>(i);
  return message;
}

TEST(SipHash, MatchesTheReferenceVectorsOfSipHash24) {
  const struct {
    std::size_t length;
    std::uint64_t hash;
  } vectors[] = {
      {0, 0x726fdb47dd0e0e31U},   // the final block alone
      {8, 0x93f5f5799a932462U},   // one whole block
      {15, 0xa129ca6149be45e5U},  // a whole block and seven bytes
  };
  for (const auto& v : vectors) {
    EXPECT_EQ((sipHash<2, 4>(referenceKey, referenceMessage(v.length))), v.hash) << v.length;
  }
}

TEST(SipHash, DependsOnTheKeyAndOnEveryByte) {
  const std::string text = "HostApp.Settings.key";
  const std::uint64_t hash = sipHash<1, 3>(referenceKey, text);
  EXPECT_NE(hash, (sipHash<1, 3>(SipKey{referenceKey.k0 + 1, referenceKey.k1}, text)));
  EXPECT_NE(hash, (sipHash<1, 3>(SipKey{referenceKey.k0, referenceKey.k1 ^ 1U}, text)));
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string changed = text;
    changed[i] ^= 0x01;
    EXPECT_NE(hash, (sipHash<1, 3>(referenceKey, changed))) << i;
  }
  // The length is hashed too: trailing zero bytes make another key.
  EXPECT_NE((sipHash<1, 3>(referenceKey, std::string(7, '\0'))),
            (sipHash<1, 3>(referenceKey, std::string(8, '\0'))));
}

}  // namespace
