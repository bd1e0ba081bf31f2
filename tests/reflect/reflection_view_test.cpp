/*
 * Checks what forEachChild and displayStyle report for a value: which children it has, in what
 * order, and with which label, style and address. childrenOf turns one visit into a vector of
 * Child records, which the tests compare with a list written by hand or built by
 * unlabelledElementsOf. Comparing addresses instead of contents shows that the visitor receives
 * the stored objects themselves, not copies. Styles and concept membership that are known at
 * compile time are checked with static_assert, so a regression there stops the build instead of
 * failing a test.
 */
#include "ombrix/reflect/reflection_view.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <deque>
#include <forward_list>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <boost/uuid/uuid.hpp>

#include "ombrix/logging/log_details.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"
#include "reflect/load_state.hpp"

namespace HostApp {

struct Image {
  std::string url;
  std::optional<std::int64_t> width;
  static constexpr int maxWidth = 4096;  // static: not a stored field
};
// The description names url and width alone, and the children follow it: maxWidth must not turn up
// in the record test, which expects exactly two.
BOOST_DESCRIBE_STRUCT(Image, (), (url, width))

class Media {
 public:
  std::string caption;
};
BOOST_DESCRIBE_STRUCT(Media, (), (caption))

class Video : public Media {
 public:
  std::optional<double> duration;
  std::vector<Image> thumbnails;
};
// The base is named here, so Media's caption staying out of Video's children is a rule of the
// view, not a gap in the description.
BOOST_DESCRIBE_STRUCT(Video, (Media), (duration, thumbnails))

class Guarded {
 public:
  // These accessors give the test the addresses of the non-public members, to compare with those
  // the view visited.
  [[nodiscard]] const std::string* secretAddress() const noexcept { return &secret_; }
  [[nodiscard]] const int* levelAddress() const noexcept { return &level_; }
  std::string open;

 protected:
  int level_ = 0;

 private:
  std::string secret_;

  // This macro stands inside the class because it needs access to the protected and private
  // members. Its lists hold the bases, then the public, protected and private members, and the
  // test expects the children in that order.
  BOOST_DESCRIBE_CLASS(Guarded, (), (open), (level_), (secret_))
};

// Left undescribed on purpose of the scalar test: an enum counts as a scalar without a description
// of its enumerators.
enum class Kind { feed, product };

// A host's own tagged variant over the same cases, read through cases().
class Screen {
 public:
  explicit Screen(LoadState state) : state_(std::move(state)) {}
  // Returns a reference to the stored variant. A copy would put the active case at another
  // address, and the address comparison in the variant test would fail.
  [[nodiscard]] const LoadState& cases() const noexcept { return state_; }

 private:
  LoadState state_;
};

struct Money {  // a host scalar
  std::int64_t cents;
};

// Like Money this is a one-member struct without a description, but it has no reflectsAsScalar
// specialization, so Reflectable has to reject it.
struct Undescribed {
  int value;
};

}  // namespace HostApp

// Opts Money in as a scalar, which gives it the style other and no children. The specialization
// has to come before the first use that would instantiate reflectsAsScalar for Money; declared
// later, it would make the program ill-formed.
template <>
inline constexpr bool ombrix::reflectsAsScalar<HostApp::Money> = true;

namespace {

using ombrix::ChildLabel;
using ombrix::DisplayStyle;

// One visited child, reduced to what can be compared without knowing its type. The address is
// compared and not dereferenced, so children of different types fit in one vector.
struct Child {
  ChildLabel label;
  DisplayStyle style;
  const void* address;
  friend bool operator==(const Child&, const Child&) = default;
};

// Records the children in the order of the visit. The addresses point into value, so they are of
// use only while value lives; the tests pass temporaries only where they ask whether the result is
// empty.
template <class T>
std::vector<Child> childrenOf(const T& value) {
  std::vector<Child> children;
  ombrix::forEachChild(value, [&children](ChildLabel label, const auto& child) {
    // child is declared const auto&, so decltype(child) is a reference to const. displayStyle has
    // to see through both to give the style of the stored type.
    children.push_back({label, ombrix::displayStyle<decltype(child)>, &child});
  });
  return children;
}

// A default label stands for a child without a name, such as a sequence element or the value
// inside an optional.
constexpr ChildLabel unlabelled{};

TEST(ReflectionView, OptionalsAndPointersShowTheWrappedValueWhenPresent) {
  const std::optional<std::string> absent;
  // Present but empty, to tell the two apart: the optional holds a value, so one child is expected
  // even though the string has no characters.
  const std::optional<std::string> present = "";
  const auto shared = std::make_shared<HostApp::Image>();
  const auto unique = std::make_unique<std::vector<int>>();
  // Points at the object that shared owns, so there is nothing to delete and both pointers must
  // lead to the same child address.
  const HostApp::Image* raw = shared.get();
  const std::shared_ptr<int> nullShared;
  const int* nullRaw = nullptr;

  static_assert(ombrix::displayStyle<decltype(absent)> == DisplayStyle::optional);
  static_assert(ombrix::displayStyle<decltype(shared)> == DisplayStyle::optional);
  static_assert(ombrix::displayStyle<decltype(unique)> == DisplayStyle::optional);
  static_assert(ombrix::displayStyle<decltype(raw)> == DisplayStyle::optional);
  EXPECT_TRUE(childrenOf(absent).empty());
  EXPECT_TRUE(childrenOf(nullShared).empty());
  EXPECT_TRUE(childrenOf(nullRaw).empty());
  EXPECT_EQ(childrenOf(present),
            (std::vector<Child>{{unlabelled, DisplayStyle::other, &*present}}));
  // The child is the object pointed to, so its address is shared.get() and not the address of the
  // pointer.
  EXPECT_EQ(childrenOf(shared),
            (std::vector<Child>{{unlabelled, DisplayStyle::other, shared.get()}}));
  // One level is shown at a time: the empty vector is itself the single child, with its own style,
  // and its lack of elements would show only on visiting it.
  EXPECT_EQ(childrenOf(unique),
            (std::vector<Child>{{unlabelled, DisplayStyle::collection, unique.get()}}));
  EXPECT_EQ(childrenOf(raw), (std::vector<Child>{{unlabelled, DisplayStyle::other, raw}}));
}

// Builds the expected list from the container's own iteration. That matters for the unordered
// containers, whose order is unspecified and could not be written out by hand. The caller gives
// the element style, so the expectation does not come from the code under test.
template <class Range>
std::vector<Child> unlabelledElementsOf(const Range& range, DisplayStyle elementStyle) {
  std::vector<Child> children;
  for (const auto& element : range) children.push_back({unlabelled, elementStyle, &element});
  return children;
}

TEST(ReflectionView, SequencesAndSetsListTheirElementsInTheirOwnOrder) {
  // An empty optional is still an element, so two children are expected, both with the style
  // optional.
  const std::vector<std::optional<int>> vector{1, std::nullopt};
  const std::array<std::string, 2> array{"a", "b"};
  const std::deque<int> deque{3, 4};
  const std::vector<int> vectorOfInts{8, 9};
  const std::list<int> list{5};
  const std::forward_list<int> forwardList{6, 7};
  // The span owns nothing: its children are the elements of vectorOfInts, which has to outlive it.
  const std::span<const int> span(vectorOfInts);
  const std::set<std::string> set{"b", "a"};
  const std::unordered_set<int> unorderedSet{1, 2, 3};
  const std::multiset<int> multiset{1, 1};

  static_assert(ombrix::displayStyle<decltype(vector)> == DisplayStyle::collection);
  static_assert(ombrix::displayStyle<decltype(forwardList)> == DisplayStyle::collection);
  static_assert(ombrix::displayStyle<int[3]> == DisplayStyle::collection);
  // Checked for its style only. Reading a vector<bool> yields proxies or plain bool values, so
  // there is no stored bool whose address could be compared.
  static_assert(ombrix::displayStyle<std::vector<bool>> == DisplayStyle::collection);
  static_assert(ombrix::displayStyle<decltype(set)> == DisplayStyle::set);
  static_assert(ombrix::displayStyle<decltype(unorderedSet)> == DisplayStyle::set);
  EXPECT_EQ(childrenOf(vector), unlabelledElementsOf(vector, DisplayStyle::optional));
  EXPECT_EQ(childrenOf(array), unlabelledElementsOf(array, DisplayStyle::other));
  EXPECT_EQ(childrenOf(deque), unlabelledElementsOf(deque, DisplayStyle::other));
  EXPECT_EQ(childrenOf(list), unlabelledElementsOf(list, DisplayStyle::other));
  EXPECT_EQ(childrenOf(forwardList), unlabelledElementsOf(forwardList, DisplayStyle::other));
  EXPECT_EQ(childrenOf(span), unlabelledElementsOf(span, DisplayStyle::other));
  EXPECT_EQ(childrenOf(set), unlabelledElementsOf(set, DisplayStyle::other));
  EXPECT_EQ(childrenOf(unorderedSet), unlabelledElementsOf(unorderedSet, DisplayStyle::other));
  // Equal elements are not merged: {1, 1} gives two children.
  EXPECT_EQ(childrenOf(multiset).size(), 2U);
  EXPECT_TRUE(childrenOf(std::vector<HostApp::Image>{}).empty());
}

TEST(ReflectionView, DictionaryEntriesHaveAKeyAndAValue) {
  const std::map<std::string, std::optional<std::string>> map{{"b", std::nullopt}, {"a", "x"}};
  const std::unordered_map<int, std::vector<int>> unorderedMap{{1, {}}, {2, {3}}};
  static_assert(ombrix::displayStyle<decltype(map)> == DisplayStyle::dictionary);
  static_assert(ombrix::displayStyle<decltype(unorderedMap)> == DisplayStyle::dictionary);
  static_assert(ombrix::displayStyle<std::multimap<int, int>> == DisplayStyle::dictionary);

  // The children of a dictionary are its entries, unlabelled and with the style other. The key and
  // value labels appear one level down, on visiting an entry.
  EXPECT_EQ(childrenOf(map), unlabelledElementsOf(map, DisplayStyle::other));
  EXPECT_EQ(childrenOf(unorderedMap), unlabelledElementsOf(unorderedMap, DisplayStyle::other));
  // std::map sorts by key, so begin() is {"a", "x"} although "b" is written first.
  const auto& entry = *map.begin();
  EXPECT_EQ(childrenOf(entry),
            (std::vector<Child>{{"key", DisplayStyle::other, &entry.first},
                                {"value", DisplayStyle::optional, &entry.second}}));
}

TEST(ReflectionView, RecordsListTheMembersTheirTypeDeclaresInOrder) {
  const HostApp::Image image{"u", 3};
  EXPECT_EQ(childrenOf(image),
            (std::vector<Child>{{"url", DisplayStyle::other, &image.url},
                                {"width", DisplayStyle::optional, &image.width}}));

  // Members of the base class Media are not listed.
  const HostApp::Video video;
  // Members without content are listed all the same: duration is empty here, yet it is a child
  // with the style optional.
  EXPECT_EQ(childrenOf(video),
            (std::vector<Child>{{"duration", DisplayStyle::optional, &video.duration},
                                {"thumbnails", DisplayStyle::collection, &video.thumbnails}}));
  // Records and scalars share the style other, so the style alone does not tell them apart; the
  // children do.
  static_assert(ombrix::displayStyle<HostApp::Video> == DisplayStyle::other);

  // Protected and private members are stored fields too.
  const HostApp::Guarded guarded;
  EXPECT_EQ(childrenOf(guarded),
            (std::vector<Child>{{"open", DisplayStyle::other, &guarded.open},
                                {"level_", DisplayStyle::other, guarded.levelAddress()},
                                {"secret_", DisplayStyle::other, guarded.secretAddress()}}));
}

// The number of members decides the shape. Idle carries none and gives no child, SimpleDetail and
// Loaded carry one and give its value, DiffDetail and Failed carry two and give the case itself.
// The label is the name of the case, not of the member: Loaded shows "loaded", not "items".
TEST(ReflectionView, TaggedVariantsShowWhatTheActiveCaseCarriesUnderItsName) {
  const auto simple = ombrix::InfoDetail::simple("hello");
  const auto diff = ombrix::InfoDetail::diff("{}", "[]");
  const auto warning = ombrix::WarningDetail::simple("careful");
  // One member: the member's value itself.
  EXPECT_EQ(childrenOf(simple), (std::vector<Child>{{"simple", DisplayStyle::other,
                                                     &simple.as<ombrix::SimpleDetail>()->text}}));
  EXPECT_EQ(childrenOf(warning), (std::vector<Child>{{"simple", DisplayStyle::other,
                                                      &warning.as<ombrix::SimpleDetail>()->text}}));
  // Several members: the case, whose children are its members.
  const ombrix::DiffDetail& diffCase = *diff.as<ombrix::DiffDetail>();
  // Visiting takes two steps here: the variant gives the case, and visiting the case gives its
  // members under their own names.
  EXPECT_EQ(childrenOf(diff), (std::vector<Child>{{"diff", DisplayStyle::other, &diffCase}}));
  EXPECT_EQ(childrenOf(diffCase),
            (std::vector<Child>{{"oldJSON", DisplayStyle::other, &diffCase.oldJSON},
                                {"newJSON", DisplayStyle::other, &diffCase.newJSON}}));

  // A host's variants: a plain std::variant of named cases, or a type exposing cases().
  const HostApp::LoadState loaded = HostApp::Loaded{};
  const HostApp::Screen failed(HostApp::Failed{"timeout", 504});
  const HostApp::LoadState idle = HostApp::Idle{};
  static_assert(ombrix::HasNamedCases<HostApp::LoadState>);
  static_assert(ombrix::HasNamedCases<HostApp::Screen>);
  // The alternatives int and std::string have no case names, so this variant does not qualify
  // although LoadState, also a plain std::variant, does.
  static_assert(!ombrix::HasNamedCases<std::variant<int, std::string>>);
  // The style comes from the member, a vector, and the child is there even though items is empty.
  EXPECT_EQ(childrenOf(loaded), (std::vector<Child>{{"loaded", DisplayStyle::collection,
                                                     &std::get<HostApp::Loaded>(loaded).items}}));
  EXPECT_EQ(childrenOf(failed), (std::vector<Child>{{"failed", DisplayStyle::other,
                                                     &std::get<HostApp::Failed>(failed.cases())}}));
  EXPECT_TRUE(childrenOf(idle).empty());  // a case without values
}

// A value of each scalar kind, empty or zero where it can be.
using Scalars =
    std::tuple<std::string, std::string_view, const char*, std::u16string, bool, int, std::int64_t,
               double, char, HostApp::Kind, ombrix::Date, std::chrono::milliseconds, ombrix::Data,
               boost::uuids::uuid, HostApp::Money>;

// Tests style and children together, because a record has the style other too. The type name in
// the message tells which of the many calls failed.
template <class T>
void expectScalar(const T& value) {
  EXPECT_EQ(ombrix::displayStyle<T>, DisplayStyle::other) << typeid(T).name();
  EXPECT_TRUE(childrenOf(value).empty()) << typeid(T).name();
}

TEST(ReflectionView, ScalarsHaveNoChildren) {
  // The values follow the order of Scalars, so {} is the milliseconds and {42} is Money. A type
  // added to one list has to be added at the same place in the other.
  const Scalars scalars{"",
                        "text",
                        "c string",
                        u"",
                        false,
                        0,
                        0,
                        0.0,
                        'x',
                        HostApp::Kind::feed,
                        ombrix::Date{},
                        {},
                        ombrix::Data{1, 2},
                        boost::uuids::uuid{},
                        {42}};
  // The fold calls expectScalar once for each element, from left to right. The expectations are
  // non-fatal, so one wrong type does not hide the results for the rest.
  std::apply([](const auto&... scalar) { (expectScalar(scalar), ...); }, scalars);
  // The type is const char[4], terminator included. int[3] is a collection, so character arrays
  // need a rule of their own.
  const char fixedText[] = "abc";  // text, not a list of characters
  EXPECT_TRUE(childrenOf(fixedText).empty());
  EXPECT_TRUE(childrenOf(std::string("not a collection")).empty());
}

TEST(ReflectionView, TypesItDoesNotKnowAreNotReflectable) {
  // Using one fails to compile with a message that says how to describe it.
  static_assert(!ombrix::Reflectable<HostApp::Undescribed>);
  // A tuple is refused although the pair in a map entry is accepted, since an entry's halves have
  // fixed names, key and value.
  static_assert(!ombrix::Reflectable<std::tuple<int>>);
  static_assert(!ombrix::Reflectable<void*>);
  // A pointer to an array does not know its length, so its elements could not be listed.
  static_assert(!ombrix::Reflectable<std::unique_ptr<int[]>>);
  // Const and reference do not matter to the concept, which lets generic code pass decltype of a
  // parameter.
  static_assert(ombrix::Reflectable<const HostApp::Image&>);
  static_assert(ombrix::Reflectable<std::map<std::string, std::vector<HostApp::Video>>>);
  SUCCEED();
}

}  // namespace
