/*
 * Checks how a type's declaration becomes text, once with dots between all its scopes and once
 * with the scopes stripped, also inside template arguments. Each row of the main test pairs the
 * two computed names with the literal ones, and a loop compares them after evening out the
 * spacing. A second test puts the same questions to the compiler, so a name that stops being a
 * constant breaks the build.
 */
#include "ombrix/reflect/type_name.hpp"

#include <gtest/gtest.h>

#include <string_view>

struct GlobalRecord {};

namespace HostApp {
struct UserProfile {};
struct Outer {
  struct Inner {
    struct Innermost {};
  };
};
template <class T>
struct Box {};
template <class K, int N>
struct Pair {};
namespace Sales {
struct Order {};
}  // namespace Sales
// The static member replaces the name taken from the declaration, and the short name follows it:
// "Ledger.Accounting.InvoiceLine" gives "InvoiceLine", not "Renamed".
struct Renamed {
  static constexpr std::string_view qualifiedTypeName = "Ledger.Accounting.InvoiceLine";
};
namespace {
// An unnamed namespace leaves no trace in the text, so the expected name is "HostApp.Hidden".
struct Hidden {};
}  // namespace
}  // namespace HostApp

namespace {
struct FileLocal {};
}  // namespace

namespace {

// All four members are views, so the texts behind them must outlive the row.
struct NameCase {
  std::string_view qualified;
  std::string_view expectedQualified;
  std::string_view shortName;
  std::string_view expectedShort;
};

template <class T>
constexpr NameCase caseOf(std::string_view qualified, std::string_view shortName) {
  return {ombrix::qualifiedTypeName<T>(), qualified, ombrix::shortTypeName<T>(), shortName};
}

TEST(TypeName, QualifiedAndShortNamesFollowTheDeclaration) {
  const NameCase cases[] = {
      caseOf<HostApp::UserProfile>("HostApp.UserProfile", "UserProfile"),
      caseOf<HostApp::Sales::Order>("HostApp.Sales.Order", "Order"),
      caseOf<HostApp::Outer::Inner>("HostApp.Outer.Inner", "Inner"),
      caseOf<HostApp::Outer::Inner::Innermost>("HostApp.Outer.Inner.Innermost", "Innermost"),
      caseOf<HostApp::Box<HostApp::Sales::Order>>("HostApp.Box<HostApp.Sales.Order>",
                                                   "Box<Order>"),
      caseOf<HostApp::Box<HostApp::Box<HostApp::UserProfile>>>(
          "HostApp.Box<HostApp.Box<HostApp.UserProfile> >", "Box<Box<UserProfile> >"),
      caseOf<HostApp::Pair<HostApp::UserProfile, 3>>("HostApp.Pair<HostApp.UserProfile, 3>",
                                                     "Pair<UserProfile, 3>"),
      caseOf<HostApp::Hidden>("HostApp.Hidden", "Hidden"),
      caseOf<FileLocal>("FileLocal", "FileLocal"),
      caseOf<GlobalRecord>("GlobalRecord", "GlobalRecord"),
      caseOf<HostApp::Renamed>("Ledger.Accounting.InvoiceLine", "InvoiceLine"),
  };
  for (const NameCase& c : cases) {
    // g++ and clang differ only in the space between closing brackets of nested templates.
    std::string qualified(c.qualified), shortName(c.shortName);
    std::string expectedQualified(c.expectedQualified), expectedShort(c.expectedShort);
    for (std::string* s : {&qualified, &shortName, &expectedQualified, &expectedShort}) {
      // Only the space is erased, and the search then restarts from the front, so overlapping
      // matches are found too: "> > >" becomes ">> >" and then ">>>".
      for (auto at = s->find("> >"); at != std::string::npos; at = s->find("> >")) s->erase(at + 1, 1);
    }
    EXPECT_EQ(qualified, expectedQualified);
    EXPECT_EQ(shortName, expectedShort);
  }
}

TEST(TypeName, IsAConstantExpression) {
  static_assert(ombrix::qualifiedTypeName<HostApp::UserProfile>() == "HostApp.UserProfile");
  static_assert(ombrix::shortTypeName<HostApp::Sales::Order>() == "Order");
  SUCCEED();
}

}  // namespace
