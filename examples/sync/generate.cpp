// Synthetic responses: the mix a real feed backend sends, with its gaps, from a seed.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sync/responses.hpp"

namespace Sync {

namespace {

// SplitMix64: the same numbers for a seed everywhere (std's distributions are not specified
// to be).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // The state moves by a fixed odd step, wrapping at 2^64, and the mixing works on a copy, so one
  // call advances it exactly once. Results depend on the order of calls: a draw added or removed
  // anywhere shifts the values drawn after it.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 <= result < bound.
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }
  // True once in `n` times.
  bool oneIn(std::uint64_t n) { return below(n) == 0; }
  template <std::size_t N>
  std::string_view pick(const std::array<std::string_view, N>& words) {
    return words[below(N)];
  }

 private:
  std::uint64_t state_;
};

// 2026-01-01T00:00:00Z, in seconds since 2001-01-01.
constexpr double start = 788'918'400;

constexpr std::array<std::string_view, 12> words = {"Autumn", "Harbour", "Quiet",  "Lights",
                                                    "Market", "Über",    "Café",   "River",
                                                    "Night",  "Summit",  "Garden", "Ørsted"};
constexpr std::array<std::string_view, 6> widgets = {"hero", "carousel", "grid",
                                                     "list", "banner",   "story"};
constexpr std::array<std::string_view, 5> actions = {"open_detail", "add_to_cart", "share", "save",
                                                     "none"};

// The trailing underscore keeps the parameter from hiding the words array that pick reads. Zero
// words give an empty text with no draw, and a word may repeat.
std::string phrase(Random& random, std::size_t words_) {
  std::string text;
  for (std::size_t i = 0; i < words_; ++i) {
    if (i != 0) text += ' ';
    text += random.pick(words);
  }
  return text;
}

ombrix::Date at(double seconds) { return ombrix::dateFromSecondsSinceReferenceDate(seconds); }

// A time within the year, to the millisecond.
double someTime(Random& random) {
  // Draws one of 31,536,000,000 milliseconds, which needs the 64-bit product; the latest result is
  // start + 31,535,999.999.
  return start + static_cast<double>(random.below(365ULL * 86'400'000)) / 1000.0;
}

// Fills by member name what the three DTO types have in common, so they need no base class. It
// runs first in article, product and promotion, ahead of their own draws.
template <class DTO>
void fillShared(DTO& dto, Random& random, std::string_view prefix, std::size_t n) {
  dto.id = std::string(prefix) + "-" + std::to_string(n);
  dto.widgetType = random.pick(widgets);
  dto.actionKey = random.pick(actions);
  dto.title = random.oneIn(25) ? std::string() : phrase(random, 2 + random.below(4));
  if (!random.oneIn(10)) dto.updatedAt = at(someTime(random));
}

ArticleDTO article(Random& random, std::size_t n) {
  ArticleDTO dto;
  fillShared(dto, random, "article", n);
  dto.author.name = phrase(random, 2);
  if (!random.oneIn(3)) {
    dto.author.avatarURL = "https://cdn.example.com/avatars/" + std::to_string(random.below(999));
  }
  // Missing in about 1 of 5, present but empty in 1 of 10 (4/5 times 1/8), and twelve words in the
  // other 7 of 10.
  if (!random.oneIn(5)) dto.summary = random.oneIn(8) ? std::string() : phrase(random, 12);
  for (std::uint64_t i = random.oneIn(7) ? 0 : 1 + random.below(4); i > 0; --i) {
    dto.tags.emplace_back(random.pick(words));
  }
  dto.publishedAt = at(someTime(random));
  if (!random.oneIn(4)) dto.readingMinutes = static_cast<std::int64_t>(1 + random.below(30));
  return dto;
}

ProductDTO product(Random& random, std::size_t n) {
  ProductDTO dto;
  fillShared(dto, random, "product", n);
  dto.priceCents = static_cast<std::int64_t>(99 + random.below(50'000));
  dto.currency = random.oneIn(3) ? "USD" : "EUR";
  // Counting down puts the highest number first: three images end in 3.jpg, 2.jpg, 1.jpg.
  for (std::uint64_t i = random.oneIn(6) ? 0 : 1 + random.below(3); i > 0; --i) {
    Image image{
        "https://cdn.example.com/products/" + std::to_string(n) + "/" + std::to_string(i) + ".jpg",
        std::nullopt, std::nullopt};
    // Width and height are present or missing together but drawn apart, so 1280 by 240 can occur.
    if (!random.oneIn(4)) {
      image.width = 320 * static_cast<std::int64_t>(1 + random.below(4));
      image.height = 240 * static_cast<std::int64_t>(1 + random.below(4));
    }
    dto.images.push_back(std::move(image));
  }
  if (!random.oneIn(5)) {
    dto.attributes["colour"] = random.pick(words);
    if (random.oneIn(2)) dto.attributes["size"] = std::to_string(36 + random.below(12));
  }
  // Tenths from 1.0 to 5.0: a draw of 0 gives 1.0 and 40 gives 5.0.
  if (!random.oneIn(4)) dto.rating = 1.0 + static_cast<double>(random.below(41)) / 10.0;
  dto.inStock = !random.oneIn(5);
  return dto;
}

// `products` is the number of products generated so far, so the IDs drawn name products earlier in
// the list.
PromotionDTO promotion(Random& random, std::size_t n, std::size_t products) {
  PromotionDTO dto;
  fillShared(dto, random, "promotion", n);
  const double startsAt = someTime(random);
  dto.startsAt = at(startsAt);
  // Adds 0 to 29 whole days, so a promotion may end the moment it starts or run past the year.
  if (!random.oneIn(3)) dto.endsAt = at(startsAt + static_cast<double>(random.below(30)) * 86'400);
  // Before the first product the loop is skipped, which also keeps below(0), a remainder by zero,
  // from being evaluated.
  for (std::uint64_t i = random.oneIn(8) ? 0 : 1 + random.below(5); i > 0 && products > 0; --i) {
    dto.productIDs.push_back("product-" + std::to_string(1 + random.below(products)));
  }
  dto.discountPercent = static_cast<double>(5 + random.below(46)) + 0.5 * random.oneIn(2);
  if (random.oneIn(2)) dto.terms = random.oneIn(6) ? std::string() : phrase(random, 8);
  return dto;
}

}  // namespace

// `count` takes no part in the draws, so a longer run with the same seed begins with the same
// responses as a shorter one. IDs count from 1 within a kind.
std::vector<Response> generateResponses(std::size_t count, std::uint64_t seed) {
  Random random(seed);
  std::vector<Response> responses;
  responses.reserve(count);
  std::size_t articles = 0, products = 0, promotions = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // About 40 % articles, 40 % products, 20 % promotions.
    const std::uint64_t kind = random.below(5);
    if (kind < 2) {
      responses.emplace_back(article(random, ++articles));
    } else if (kind < 4) {
      responses.emplace_back(product(random, ++products));
    } else {
      responses.emplace_back(promotion(random, ++promotions, products));
    }
  }
  return responses;
}

}  // namespace Sync
