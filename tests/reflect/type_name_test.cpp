/*
 * Checks the names that qualifiedTypeName and shortTypeName give for a type. The qualified name
 * joins the enclosing scopes with dots; the short name drops them, inside template arguments too,
 * though standard types keep their std:: there. caseOf puts both results for one type beside the
 * expected texts, and a single loop compares the whole table. A last test uses both functions in
 * static_assert, so they have to stay usable at compile time.
 */
#include "ombrix/reflect/type_name.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Has no enclosing scope, so its qualified and short names are the same.
struct GlobalRecord {};

namespace HostApp {
struct UserProfile {};
struct Outer {
  struct Inner {
    struct Innermost {};
  };
};
// A template argument brings dots of its own. Cutting HostApp.Box<HostApp.Sales.Order> at its last
// dot would leave "Order>", so the outer name and the argument have to be shortened separately, to
// Box<Order>.
template <class T>
struct Box {};
// The value argument is expected as a plain number in both names, as in Pair<UserProfile, 3>.
template <class K, int N>
struct Pair {};
namespace Sales {
struct Order {};
}  // namespace Sales
// The static member replaces the name derived from the declaration, HostApp.Renamed. The short
// name is then its last piece, InvoiceLine.
struct Renamed {
  static constexpr std::string_view qualifiedTypeName = "Ledger.Accounting.InvoiceLine";
};
struct RenamedWithColons {
  static constexpr std::string_view qualifiedTypeName = "Ledger.Odd::Name";
};
template <class T>
struct Holder {
  struct NestedDTO {};
};
template <class T>
struct Envelope {};
namespace {
// An unnamed namespace leaves no trace in the name: this is HostApp.Hidden, and FileLocal below is
// just FileLocal.
struct Hidden {};
}  // namespace
}  // namespace HostApp

namespace {
struct FileLocal {};
}  // namespace

namespace {

// Holds views only, so the texts have to outlive the table. The expected ones are string literals,
// which do.
struct NameCase {
  std::string_view qualified;
  std::string_view expectedQualified;
  std::string_view shortName;
  std::string_view expectedShort;
};

// T appears in no parameter, so each call has to name it. The arguments are the expected texts;
// the actual ones are computed here.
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
      caseOf<HostApp::Box<HostApp::Sales::Order>>("HostApp.Box<HostApp.Sales.Order>", "Box<Order>"),
      caseOf<HostApp::Box<HostApp::Box<HostApp::UserProfile>>>(
          "HostApp.Box<HostApp.Box<HostApp.UserProfile>>", "Box<Box<UserProfile>>"),
      caseOf<HostApp::Pair<HostApp::UserProfile, 3>>("HostApp.Pair<HostApp.UserProfile, 3>",
                                                     "Pair<UserProfile, 3>"),
      caseOf<HostApp::Hidden>("HostApp.Hidden", "Hidden"),
      caseOf<FileLocal>("FileLocal", "FileLocal"),
      caseOf<GlobalRecord>("GlobalRecord", "GlobalRecord"),
      caseOf<HostApp::Renamed>("Ledger.Accounting.InvoiceLine", "InvoiceLine"),
      // Nested in a class template: the own name alone, whatever the enclosing arguments.
      caseOf<HostApp::Holder<int>::NestedDTO>("HostApp.Holder<int>.NestedDTO", "NestedDTO"),
      caseOf<HostApp::Holder<HostApp::Box<HostApp::Outer>>::NestedDTO>(
          "HostApp.Holder<HostApp.Box<HostApp.Outer>>.NestedDTO", "NestedDTO"),
      caseOf<HostApp::Box<HostApp::Holder<int>::NestedDTO>>(
          "HostApp.Box<HostApp.Holder<int>.NestedDTO>", "Box<NestedDTO>"),
      // Standard types as code writes them, on either compiler.
      caseOf<HostApp::Envelope<std::string>>("HostApp.Envelope<std.string>",
                                             "Envelope<std::string>"),
      caseOf<HostApp::Envelope<std::string_view>>("HostApp.Envelope<std.string_view>",
                                                  "Envelope<std::string_view>"),
      caseOf<HostApp::Envelope<std::map<std::string, std::vector<HostApp::UserProfile>>>>(
          "HostApp.Envelope<std.map<std.string, std.vector<HostApp.UserProfile>>>",
          "Envelope<std::map<std::string, std::vector<UserProfile>>>"),
      caseOf<HostApp::Pair<long, 1>>("HostApp.Pair<long, 1>", "Pair<long, 1>"),
      caseOf<HostApp::Pair<unsigned long long, 1>>("HostApp.Pair<unsigned long long, 1>",
                                                   "Pair<unsigned long long, 1>"),
      caseOf<HostApp::Pair<short, 1>>("HostApp.Pair<short, 1>", "Pair<short, 1>"),
      // An override is taken as it stands: only its dots separate pieces.
      caseOf<HostApp::RenamedWithColons>("Ledger.Odd::Name", "Odd::Name"),
  };
  // EXPECT_EQ goes on after a mismatch, so one run reports each wrong name in the table.
  for (const NameCase& c : cases) {
    EXPECT_EQ(c.qualified, c.expectedQualified);
    EXPECT_EQ(c.shortName, c.expectedShort);
  }
}

// Both calls stand in constant expressions, so work that is possible only at run time would stop
// this test from compiling.
TEST(TypeName, IsAConstantExpression) {
  static_assert(ombrix::qualifiedTypeName<HostApp::UserProfile>() == "HostApp.UserProfile");
  static_assert(ombrix::shortTypeName<HostApp::Sales::Order>() == "Order");
  SUCCEED();
}

}  // namespace
