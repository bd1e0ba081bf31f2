/*
 * Checks what Redaction makes of a text for a given list of member names, one table row per test.
 * Each row builds its own Redaction, so rows share no state and may run in any order. The rows
 * cover three outcomes: a text without such a member name comes back byte for byte, JSON that has
 * one comes back re-encoded with that member's value replaced, and a text that is not JSON but
 * spells a name is withheld whole, with only its size given.
 */
#include "ombrix/hostkit/log/redaction.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ombrix::hostkit::Redaction;

// `expected` is compared as an exact string, so a rewritten row must spell the encoder's layout:
// two-space indent and a space on both sides of the colon.
struct RedactionCase {
  // Becomes the last part of the test's name, so GoogleTest needs it unique in the table and made
  // of letters, digits and underscores only.
  std::string name;
  // Names in decoded form: `pass/word` also stands for a key written `pass\/word`.
  std::vector<std::string> members;
  std::string input;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RedactionCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const RedactionCase& c, std::ostream* out) { *out << c.name; }

class RedactionTable : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(RedactionTable, Applies) {
  const RedactionCase& c = GetParam();
  EXPECT_EQ(Redaction(c.members).apply(c.input), c.expected);
}

// Already in the encoder's layout and without `token`, so its row expects the same text back.
const std::string pretty = "{\n  \"a\" : 1\n}";

INSTANTIATE_TEST_SUITE_P(
    Cases, RedactionTable,
    ::testing::Values(
        RedactionCase{"NoNamesLeaveTextAlone", {}, R"({"password":"x"})", R"({"password":"x"})"},
        RedactionCase{
            "AbsentNameLeavesTheTextByteForByte", {"token"}, " {\"a\":  1} ", " {\"a\":  1} "},
        RedactionCase{"NameOnlyAsAValueLeavesTheTextByteForByte",
                      {"password"},
                      R"({"hint":"password"})",
                      R"({"hint":"password"})"},
        RedactionCase{"TopLevelMember",
                      {"password"},
                      R"({"password":"x","a":1})",
                      "{\n  \"password\" : \"[REDACTED]\",\n  \"a\" : 1\n}"},
        RedactionCase{"MemberNamesIgnoreCase",
                      {"Token"},
                      R"({"TOKEN":"x"})",
                      "{\n  \"TOKEN\" : \"[REDACTED]\"\n}"},
        RedactionCase{"DeepInArraysAndObjects",
                      {"token"},
                      R"({"a":[{"b":{"token":[1,2]}},[]],"c":{}})",
                      "{\n  \"a\" : [\n    {\n      \"b\" : {\n        \"token\" : "
                      "\"[REDACTED]\"\n      }\n    },\n    []\n  ],\n  \"c\" : {}\n}"},
        RedactionCase{"AnEscapedMemberNameIsFound",
                      {"password"},
                      R"({"pass\u0077ord":"x"})",
                      "{\n  \"password\" : \"[REDACTED]\"\n}"},
        RedactionCase{"NumbersAndTextsSurviveRewriting",
                      {"token"},
                      R"({"token":"x","d":0.1,"u":18446744073709551615,"n":-5,"s":"a\"\n/"})",
                      "{\n  \"token\" : \"[REDACTED]\",\n  \"d\" : 0.1,\n  \"u\" : "
                      "18446744073709551615,\n  \"n\" : -5,\n  \"s\" : \"a\\\"\\n\\/\"\n}"},
        RedactionCase{
            "NumbersKeepTheEncodersLayout",
            {"token"},
            R"({"token":1,"a":1e-7,"b":0.000001,"c":1e21,"d":123456789012345680000,"e":-0})",
            "{\n  \"token\" : \"[REDACTED]\",\n  \"a\" : 1e-7,\n  \"b\" : 0.000001,\n  "
            "\"c\" : 1e+21,\n  \"d\" : 123456789012345680000,\n  \"e\" : -0\n}"},
        RedactionCase{"NotJSONWithANameIsWithheld",
                      {"password"},
                      "password=hunter2",
                      "[REDACTED: not JSON, 16 bytes]"},
        RedactionCase{"NotJSONWithANameInOtherCaseIsWithheld",
                      {"password"},
                      "{PassWord: 1",
                      "[REDACTED: not JSON, 12 bytes]"},
        RedactionCase{"NotJSONWithAnEscapedNameIsWithheld",
                      {"password"},
                      R"({"p\u0061ssword":"SECRET1",)",
                      "[REDACTED: not JSON, 27 bytes]"},
        RedactionCase{"NotJSONWithAnEscapedNameInOtherCaseIsWithheld",
                      {"Password"},
                      R"({"\u0050ASS\u0077ord":"SECRET1")",
                      "[REDACTED: not JSON, 31 bytes]"},
        RedactionCase{"NotJSONWithUpperCaseHexEscapesIsWithheld",
                      {"token"},
                      R"(token-less {"\u0074\u006F\u006B\u0045\u006E":1)",
                      "[REDACTED: not JSON, 46 bytes]"},
        RedactionCase{"NotJSONWithANonASCIINameEscapedIsWithheld",
                      {"contrase\xC3\xB1"
                       "a"},
                      R"({"contrase\u00f1a":"x")",
                      "[REDACTED: not JSON, 22 bytes]"},
        RedactionCase{"NotJSONWithANameBehindASurrogatePairIsWithheld",
                      {"key\xF0\x9F\x94\x91"},
                      R"({"key\ud83d\udd11":"x")",
                      "[REDACTED: not JSON, 22 bytes]"},
        RedactionCase{"NotJSONWithANameSpelledWithASimpleEscapeIsWithheld",
                      {"pass/word"},
                      R"({"pass\/word":"x")",
                      "[REDACTED: not JSON, 17 bytes]"},
        RedactionCase{"ASimpleEscapeInAMemberNameIsFound",
                      {"pass/word"},
                      R"({"pass\/word":"x"})",
                      "{\n  \"pass\\/word\" : \"[REDACTED]\"\n}"},
        RedactionCase{"AnEscapedBackslashStartsNoEscape",
                      {"password"},
                      R"({"x":"\\u0070assword"})",
                      R"({"x":"\\u0070assword"})"},
        RedactionCase{"NotJSONWithoutANameIsKept", {"password"}, "plain text", "plain text"},
        RedactionCase{"NotJSONWithEscapesButNoNameIsKept", {"password"}, "\\u0041 {", "\\u0041 {"},
        RedactionCase{"PrettyInputWithoutTheNameIsKept", {"token"}, pretty, pretty}),
    [](const auto& info) { return info.param.name; });

}  // namespace
