// With -O1 and sanitizers, g++ 12 warns falsely about an uninitialised std::function inside
// libstdc++'s <regex>; the warning concerns the library, not this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "ombrix/storage/snake_case.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

struct SnakeCase {
  std::string input;
  std::string expected;

  friend void PrintTo(const SnakeCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.input);
  }
};

class CamelCaseToSnakeCase : public testing::TestWithParam<SnakeCase> {};

TEST_P(CamelCaseToSnakeCase, MapsTheText) {
  EXPECT_EQ(ombrix::camelCaseToSnakeCase(GetParam().input), GetParam().expected)
      << "input: " << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Ascii, CamelCaseToSnakeCase,
    testing::Values(SnakeCase{"", ""}, SnakeCase{"createdAt", "created_at"},
                    SnakeCase{"userID", "user_id"}, SnakeCase{"URLString", "urlstring"},
                    SnakeCase{"XMLParserState", "xmlparser_state"},
                    SnakeCase{"version2Name", "version2_name"},
                    SnakeCase{"already_snake_case", "already_snake_case"},
                    SnakeCase{"PDFPage", "pdfpage"}, SnakeCase{"Item2Record", "item2_record"},
                    SnakeCase{"HostApp", "host_app"}, SnakeCase{"aBC", "a_bc"},  // a run gets one
                    SnakeCase{"aAbB", "a_ab_b"},                                 // no overlap lost
                    SnakeCase{"a1B2C3", "a1_b2_c3"},  // digit, then upper
                    SnakeCase{"9Lives", "9_lives"},
                    SnakeCase{"snake_Case", "snake_case"},  // _ before upper
                    SnakeCase{"ALLCAPS", "allcaps"}, SnakeCase{"x.Y-Z a B", "x.y-z a b"},
                    SnakeCase{"Box<HostApp>", "box<host_app>"},
                    SnakeCase{"a\0B"s, "a\0b"s}));  // NUL is plain text

// Non-ASCII letters are lower-cased but never take part in the underscore rule.
INSTANTIATE_TEST_SUITE_P(
    Unicode, CamelCaseToSnakeCase,
    testing::Values(SnakeCase{"caféBar", "cafébar"}, SnakeCase{"ÄpfelSaft", "äpfel_saft"},
                    SnakeCase{"ÜBER", "über"}, SnakeCase{"straßeName", "straße_name"},
                    SnakeCase{"ẞ", "ß"},             // capital sharp s
                    SnakeCase{"ǄemalJ", "ǆemal_j"},  // title-case digraphs have one lower form
                    SnakeCase{"a\u212A", "ak"},      // KELVIN SIGN: lowers to ASCII, no _
                    SnakeCase{"ЖурналЗаписей", "журналзаписей"},
                    SnakeCase{"emoji😀Name", "emoji😀name"},
                    SnakeCase{"e\u0301A", "e\u0301a"}));  // combining mark breaks the pair

// Lower-casing uses the root locale, so it is the same on every machine: U+0130 keeps its dot
// as a combining mark (Turkish would give a plain "i"), and capital sigma takes the final form
// where a word ends, which Unicode's default mapping does in every language. The underscore
// is not part of a word, so a sigma before one is final; a lone sigma is not.
INSTANTIATE_TEST_SUITE_P(ContextAndLocale, CamelCaseToSnakeCase,
                         testing::Values(SnakeCase{"İ", "i\u0307"},
                                         SnakeCase{"İstanbulCity", "i\u0307stanbul_city"},
                                         SnakeCase{"I", "i"},  // no dotless ı either
                                         SnakeCase{"ΟΔΟΣ", "οδος"},
                                         SnakeCase{"ΟΔΟΣ_ΝΕΑ", "οδος_νεα"},
                                         SnakeCase{"ΟΔΟΣΝΕΑ", "οδοσνεα"}, SnakeCase{"Σ", "σ"},
                                         SnakeCase{"ΣΑ", "σα"}, SnakeCase{"aΣ", "aς"}));

TEST(CamelCaseToSnakeCaseInvalid, TextThatIsNotUtf8HasNoSnakeCase) {
  const std::string invalid[] = {
      "\xff",                  // never a UTF-8 byte
      "\x80",                  // continuation without a lead
      "\xc3",                  // truncated two-byte character
      "ab\xe2\x82",            // truncated three-byte character at the end
      "\xc0\xaf",              // overlong "/"
      "\xe0\x80\xaf",          // overlong, three bytes
      "\xed\xa0\x80",          // UTF-16 surrogate
      "\xf4\x90\x80\x80",      // above U+10FFFF
      "\xf8\x88\x80\x80\x80",  // five-byte form
      "createdAt\xfe",
      "\xc3(",  // lead followed by ASCII
  };
  for (const std::string& text : invalid) {
    EXPECT_EQ(ombrix::camelCaseToSnakeCase(text), std::nullopt) << testing::PrintToString(text);
  }
}

TEST(CamelCaseToSnakeCaseInvalid, BoundaryCharactersAreValid) {
  EXPECT_EQ(ombrix::camelCaseToSnakeCase("\xc2\x80\xdf\xbf"), "\xc2\x80\xdf\xbf");
  EXPECT_EQ(ombrix::camelCaseToSnakeCase("\xee\x80\x80\xef\xbf\xbf"), "\xee\x80\x80\xef\xbf\xbf");
  EXPECT_EQ(ombrix::camelCaseToSnakeCase("\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"),
            "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf");
}

TEST(CamelCaseToSnakeCaseLong, TextBeyondTheShortPathConvertsWhole) {
  std::string input, expected;
  for (int i = 0; i < 300; ++i) {
    input += "aB";
    expected += "a_b";
  }
  EXPECT_EQ(ombrix::camelCaseToSnakeCase(input), expected);
  EXPECT_EQ(ombrix::camelCaseToSnakeCase("Ä" + input + "ΟΔΟΣ"), "ä" + expected + "οδος");
  EXPECT_EQ(ombrix::camelCaseToSnakeCase(input + "\xff"), std::nullopt);
}

// The definition the conversion must match: the pattern and template applied by a regular
// expression engine, then lower-casing.
std::string regexReplaced(const std::string& text) {
  static const std::regex pattern("([a-z0-9])([A-Z])");
  return std::regex_replace(text, pattern, "$1_$2");
}

// Characters whose lower case is known independently of the code under test.
const std::map<std::string, std::string>& knownLowerCase() {
  static const std::map<std::string, std::string> map = {
      {"Ä", "ä"}, {"ä", "ä"},   {"É", "é"},      {"Ω", "ω"},          {"Ж", "ж"},
      {"ж", "ж"}, {"中", "中"}, {"😀", "😀"},    {"ß", "ß"},          {"Ǆ", "ǆ"},
      {"ǅ", "ǆ"}, {"İ", "i̇"},   {"\u212A", "k"}, {"\u0301", "\u0301"}};
  return map;
}

std::string lowerCaseKnown(const std::string& text) {
  std::string lowered;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      lowered += static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead + ('a' - 'A') : lead);
      ++i;
      continue;
    }
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    lowered += knownLowerCase().at(text.substr(i, length));
    i += length;
  }
  return lowered;
}

// Mostly identifier-sized, sometimes long enough for every path of the conversion.
std::string randomText(std::mt19937& random, const std::vector<std::string>& alphabet) {
  std::uniform_int_distribution<std::size_t> length(0, random() % 16 == 0 ? 300 : 24);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string text;
  for (std::size_t n = length(random); n > 0; --n) text += alphabet[pick(random)];
  return text;
}

TEST(CamelCaseToSnakeCaseDifferential, MatchesThePatternAndTemplateOnAscii) {
  std::vector<std::string> alphabet;
  for (const char c : std::string_view("aAbBzZyY0159_. -<>\x7f\x01")) alphabet.emplace_back(1, c);
  std::mt19937 random(20240501);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = randomText(random, alphabet);
    ASSERT_EQ(ombrix::camelCaseToSnakeCase(text), lowerCaseKnown(regexReplaced(text)))
        << testing::PrintToString(text);
  }
}

TEST(CamelCaseToSnakeCaseDifferential, MatchesThePatternAndTemplateOnUnicode) {
  std::vector<std::string> alphabet = {"a", "B", "z", "Q", "7", "_"};
  for (const auto& [upper, lower] : knownLowerCase()) alphabet.push_back(upper);
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = randomText(random, alphabet);
    ASSERT_EQ(ombrix::camelCaseToSnakeCase(text), lowerCaseKnown(regexReplaced(text)))
        << testing::PrintToString(text);
  }
}

}  // namespace
