/*
 * Checks the report that logEmptyFieldsInResponse writes about absent optionals and empty
 * collections in a described value. The HostApp structs are the sample responses, and their
 * describe macros list the members the walk can see. Most tests log through the interface into a
 * RecordingLogger, and reportedLines cuts the recorded warning back into lines for comparison. The
 * edgeCases table covers one rule per row, while the later tests build deep, cyclic or many-path
 * values to check where the walk ends. The last test calls collectEmptyFields directly, so that it
 * can set small limits.
 */
#include "ombrix/logging/empty_field_report.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <source_location>
#include <string>
#include <variant>
#include <vector>

#include <boost/describe/class.hpp>

#include "logging/recording_logger.hpp"
#include "ombrix/values/may_be_absent.hpp"
#include "reflect/load_state.hpp"

namespace HostApp {

struct Item {
  std::optional<std::string> name;
  std::vector<std::string> images;
};
BOOST_DESCRIBE_STRUCT(Item, (), (name, images))

struct Footer {
  std::vector<std::string> links;
};
BOOST_DESCRIBE_STRUCT(Footer, (), (links))

struct Feed {
  std::string title;
  std::optional<std::string> subtitle;
  std::vector<Item> items;
  std::set<std::string> tags;
  // The mapped value is optional, so an entry can exist under its key and still have nothing in
  // it.
  std::map<std::string, std::optional<std::string>> meta;
  std::optional<Footer> footer;
};
BOOST_DESCRIBE_STRUCT(Feed, (), (title, subtitle, items, tags, meta, footer))

struct Catalog {
  std::vector<Item> items;
};
BOOST_DESCRIBE_STRUCT(Catalog, (), (items))

struct Plain {
  std::string text;
  std::int64_t count = 0;
  double ratio = 0;
  bool flag = false;
  std::optional<std::string> note;
  std::optional<std::int64_t> zero;
  ombrix::Data data;
  std::optional<ombrix::Date> seen;
};
BOOST_DESCRIBE_STRUCT(Plain, (), (text, count, ratio, flag, note, zero, data, seen))

struct Tagged {
  // Has two ways of holding nothing: an absent optional "resolved to nil", while a present one
  // around an empty list "is an empty collection". Both use the path of tags, as unwrapping adds
  // no segment.
  std::optional<std::vector<std::string>> tags;
};
BOOST_DESCRIBE_STRUCT(Tagged, (), (tags))

struct Absences {
  std::optional<Item> item;
  std::vector<std::optional<std::string>> notes;
  // The edge case fills this with a present outer optional around an absent inner one. It still
  // gives the single line 'Root.nested', because the inner level has no path segment of its own.
  std::optional<std::optional<std::int64_t>> nested;
};
BOOST_DESCRIBE_STRUCT(Absences, (), (item, notes, nested))

// Members absent by design beside a real optional.
struct Event {
  std::optional<std::string> venue;
  ombrix::MayBeAbsent<std::string> cancelReason;
  ombrix::MayBeAbsent<Item> sponsor;
  // Absence by design holds for elements as well: a list with one absent seat is not empty, and
  // the seat gets no line.
  std::vector<ombrix::MayBeAbsent<std::int64_t>> seats;
};
BOOST_DESCRIBE_STRUCT(Event, (), (venue, cancelReason, sponsor, seats))

struct Links {
  std::shared_ptr<Item> shared;
  std::unique_ptr<Item> unique;
  const Item* raw = nullptr;
};
BOOST_DESCRIBE_STRUCT(Links, (), (shared, unique, raw))

struct Media {
  std::optional<std::string> caption;
};
BOOST_DESCRIBE_STRUCT(Media, (), (caption))

struct Video : Media {
  std::vector<std::string> sources;
};
// Media is named as the base, which keeps its caption apart from the members Video declares
// itself. The edge case leaves the caption absent and expects no line for it.
BOOST_DESCRIBE_STRUCT(Video, (Media), (sources))

// Described members of every access are fields of the response.
class Guarded {
 public:
  std::optional<std::string> open;

 protected:
  std::vector<int> kept;

 private:
  std::optional<std::int64_t> secret;

  BOOST_DESCRIBE_CLASS(Guarded, (), (open), (kept), (secret))
};

class GuardedVideo : public Guarded {
 private:
  std::optional<std::string> source;

  // Guarded's absent and empty members stay out of the report for a GuardedVideo, and only source
  // gets a line.
  BOOST_DESCRIBE_CLASS(GuardedVideo, (Guarded), (), (), (source))
};

// Recursive shapes for the safety tests. Each takes itself apart iteratively: the default
// destructors would recurse once per level.
struct Level {
  std::vector<Level> children;

  Level() = default;
  // A declared destructor suppresses the implicit moves, so they are asked for here. The
  // destructor depends on them: it must shift children between lists without copying their
  // subtrees. Declaring them also removes the implicit default constructor and the copies, hence
  // the explicit default above.
  Level(Level&&) noexcept = default;
  Level& operator=(Level&&) noexcept = default;
  ~Level() {
    while (!children.empty()) {
      // Has to happen before pop_back. The child is then destroyed with an empty list, so its own
      // destructor returns at once instead of descending. Its children join this list and are
      // taken apart in later rounds, which keeps the nesting of destructor calls constant at any
      // depth.
      std::vector<Level> grandchildren = std::move(children.back().children);
      children.pop_back();
      for (Level& grandchild : grandchildren) children.push_back(std::move(grandchild));
    }
  }
};
BOOST_DESCRIBE_STRUCT(Level, (), (children))

struct Link {
  std::unique_ptr<Link> next;
  ~Link() {
    // The move assignment takes next out of the old node before deleting that node, so each
    // destructor called from here finds a null next and ends immediately.
    for (std::unique_ptr<Link> rest = std::move(next); rest;) rest = std::move(rest->next);
  }
};
BOOST_DESCRIBE_STRUCT(Link, (), (next))

struct SharedLink {
  std::optional<std::int64_t> mark;
  std::shared_ptr<SharedLink> next;
  ~SharedLink() {
    // Stops at a node that someone else still holds. Taking next out of such a node would cut a
    // chain that is still in use; letting go of rest only lowers its count.
    for (std::shared_ptr<SharedLink> rest = std::move(next); rest && rest.use_count() == 1;) {
      rest = std::move(rest->next);
    }
  }
};
BOOST_DESCRIBE_STRUCT(SharedLink, (), (mark, next))

struct RawLink {
  std::optional<std::int64_t> mark;
  // Owns nothing, so a link may point to itself without an ownership cycle that must be broken
  // afterwards.
  const RawLink* next = nullptr;
};
BOOST_DESCRIBE_STRUCT(RawLink, (), (mark, next))

struct Twins {
  std::shared_ptr<Item> left;
  std::shared_ptr<Item> right;
};
BOOST_DESCRIBE_STRUCT(Twins, (), (left, right))

// A node whose two pointers lead to the same next node: n nodes make 2^(n-1) paths.
struct Fork {
  // The default destructor is enough here, since the longest chain built in these tests has 26
  // nodes.
  std::shared_ptr<Fork> left;
  std::shared_ptr<Fork> right;
};
BOOST_DESCRIBE_STRUCT(Fork, (), (left, right))

// A collection whose walk runs out of memory.
struct ExhaustingList {
  [[nodiscard]] const std::optional<int>* begin() const { throw std::bad_alloc(); }
  [[nodiscard]] const std::optional<int>* end() const { return nullptr; }
};

struct Exhausting {
  // Absent and placed before the throwing list, so there is already something to report when the
  // walk fails. The test expects that line to be dropped too.
  std::optional<int> first;
  ExhaustingList list;
};
BOOST_DESCRIBE_STRUCT(Exhausting, (), (first, list))

}  // namespace HostApp

namespace {

using ombrix::testing::RecordedLocation;
using ombrix::testing::RecordingLogger;

// Ends with a blank line, so the first report line begins exactly at header.size().
constexpr std::string_view header = "The following fields were missing or empty:\n\n";

// Holds exactly six gaps: subtitle, the second item's name and images, tags, the value under
// "source", and the footer's links. The first item is complete and shows that full values add no
// lines.
HostApp::Feed workedExampleFeed() {
  HostApp::Feed feed;
  feed.title = "Today";
  feed.items.push_back({"first", {"a.png"}});
  feed.items.push_back({std::nullopt, {}});
  feed.meta.emplace("source", std::nullopt);
  // The footer is present but has no links, so the line names 'Feed.footer.links' and not
  // 'Feed.footer'.
  feed.footer = HostApp::Footer{};
  return feed;
}

// Closes each gap of workedExampleFeed, so a new gap added there must be closed here as well, or
// the row that expects no log call fails.
HostApp::Feed completeFeed() {
  HostApp::Feed feed = workedExampleFeed();
  // An empty string is enough: text counts as present whatever its length.
  feed.subtitle = "";
  feed.items[1] = {"second", {"b.png"}};
  feed.tags = {"news"};
  feed.meta["source"] = "wire";
  // Valid only because workedExampleFeed has already put a Footer into the optional.
  feed.footer->links = {"about"};
  return feed;
}

// Puts a newline between lines and none at the end, like the report itself. The separator depends
// on text being non-empty, so the first line must not be empty.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(text.empty() ? "" : "\n").append(line);
  return text;
}

// GoogleTest builds a new fixture for each test, so the recorder starts empty. A test that logs
// twice to the same recorder must clear the warnings before it calls reportedLines again.
class EmptyFieldReport : public ::testing::Test {
 protected:
  // The lines of the one warning logged, or none when nothing was logged.
  std::vector<std::string> reportedLines(std::string_view rootPath) const {
    if (recorder->callCount() == 0) return {};
    // callCount covers all four kinds of call, so an error or info logged beside the warning fails
    // here too.
    EXPECT_EQ(recorder->callCount(), 1U);
    EXPECT_EQ(recorder->warnings.size(), 1U);
    // EXPECT does not leave the function, and ASSERT cannot be used where a value is returned.
    // This return keeps warnings[0] from being read when it is not there.
    if (recorder->warnings.size() != 1) return {};
    const auto& warning = recorder->warnings[0];
    EXPECT_EQ(warning.title, "Incomplete Payload (" + std::string(rootPath) + ")");
    const std::string& text = warning.detail.as<ombrix::SimpleDetail>()->text;
    EXPECT_TRUE(text.starts_with(header)) << text;
    EXPECT_FALSE(text.ends_with('\n')) << text;
    std::vector<std::string> lines;
    // The bound is inclusive, so a report with nothing after the header yields one empty line and
    // differs from no report at all. A body "ab\ncd" starting at 45 gives the slices 45 to 47 and
    // 48 to 50, and then start is 51 and the loop ends.
    for (std::size_t start = header.size(); start <= text.size();) {
      // For the last line find returns npos, which min turns into the end of the text.
      const std::size_t end = std::min(text.find('\n', start), text.size());
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

  // Must stay declared before logger, which is initialised from it: members are initialised in
  // declaration order. Both then point to the same object.
  std::shared_ptr<RecordingLogger> recorder = std::make_shared<RecordingLogger>();
  // Calls go through the interface, as host code holding the active logger makes them.
  std::shared_ptr<ombrix::DTODataSourceLogging> logger = recorder;
};

TEST_F(EmptyFieldReport, WorkedExampleLogsOneWarningWithItsSixLines) {
  logger->logEmptyFieldsInResponse(workedExampleFeed(), "Feed", "FeedSource.cpp", 42, "load()");

  ASSERT_EQ(recorder->callCount(), 1U);
  ASSERT_EQ(recorder->warnings.size(), 1U);
  const auto& warning = recorder->warnings[0];
  EXPECT_EQ(warning.title, "Incomplete Payload (Feed)");
  // Spelled out instead of using reportedLines, so that the blank line, the depth-first order of
  // the members and the absent final newline are fixed in one place.
  EXPECT_EQ(warning.detail.as<ombrix::SimpleDetail>()->text,
            "The following fields were missing or empty:\n"
            "\n"
            "- 'Feed.subtitle' resolved to nil.\n"
            "- 'Feed.items.[1].name' resolved to nil.\n"
            "- 'Feed.items.[1].images' is an empty collection.\n"
            "- 'Feed.tags' is an empty collection.\n"
            "- 'Feed.meta.[0].value' resolved to nil.\n"
            "- 'Feed.footer.links' is an empty collection.");
  EXPECT_EQ(warning.location, (RecordedLocation{"FeedSource.cpp", 42, "load()"}));
}

// The empty vector is itself the root, which is enough to make the report log a warning.
TEST_F(EmptyFieldReport, ShortFormPassesTheCallersSourceLocation) {
  // The call stands on the same line as the location it is compared with.
  // clang-format off
  logger->logEmptyFieldsInResponse(std::vector<int>{}, "Feed"); const auto at = std::source_location::current();
  // clang-format on
  ASSERT_EQ(recorder->warnings.size(), 1U);
  EXPECT_EQ(recorder->warnings[0].location,
            (RecordedLocation{at.file_name(), at.line(), at.function_name()}));
}

// One row of the parameter table. The response's type is hidden inside log, so rows about
// different types fit into one vector. Empty lines mean that nothing may be logged.
struct EdgeCase {
  std::string name;
  std::string rootPath;
  std::function<void(ombrix::DTODataSourceLogging&, std::string_view rootPath)> log;
  std::vector<std::string> lines;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the object's
// raw bytes.
void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

// Captures a shared_ptr because std::function needs a copyable callable, and a response such as
// Links, which owns a unique_ptr, cannot be copied.
template <class Response>
EdgeCase edgeCase(std::string name, std::string rootPath, std::shared_ptr<const Response> response,
                  std::vector<std::string> lines) {
  return {std::move(name), std::move(rootPath),
          [response](ombrix::DTODataSourceLogging& logger, std::string_view rootPath) {
            logger.logEmptyFieldsInResponse(*response, rootPath, "file", 1, "function");
          },
          std::move(lines)};
}

// Takes a response by value and passes it on to the overload above. There is no endless recursion:
// for a shared_ptr to const both templates match, and the one above wins as the more specialised.
template <class Response>
EdgeCase edgeCase(std::string name, std::string rootPath, Response response,
                  std::vector<std::string> lines) {
  return edgeCase(std::move(name), std::move(rootPath),
                  std::make_shared<const Response>(std::move(response)), std::move(lines));
}

// The const in the return type matters: with a pointer to a non-const Links the first edgeCase
// would not match, and the pointer itself would become the response.
std::shared_ptr<const HostApp::Links> links() {
  auto links = std::make_shared<HostApp::Links>();
  // Only this pointer is set. Its Item is empty, so lines appear below 'Links.unique', while the
  // two null pointers are reported at their own paths.
  links->unique = std::make_unique<HostApp::Item>();
  return links;
}

// Positions follow the container's own order, not the order written in the row. The set made from
// {1} and {} sorts the empty vector first, so it is reported as [0]. In the dictionary "a", "b"
// and "c" become [0], [1] and [2], and [2] gets no line because its list holds a value.
std::vector<EdgeCase> edgeCases() {
  using namespace HostApp;
  // A variant adds its case name to the path, as in 'States.[1].failed.reason'. The Idle case and
  // the Failed case with a reason produce no line but still take up positions [2] and [3].
  return {
      edgeCase("NothingAbsentOrEmptyLogsNothing", "Feed", completeFeed(), {}),
      edgeCase("EmptyTextZeroAndFalseAreNotReported", "Plain",
               Plain{"", 0, 0.0, false, "", 0, {}, ombrix::Date{}}, {}),
      edgeCase("PresentOptionalAroundAnEmptyListIsReportedAtItsOwnPath", "Root",
               Tagged{std::vector<std::string>{}}, {"- 'Root.tags' is an empty collection."}),
      edgeCase("TheRootItselfCanBeReported", "Feed", std::vector<Item>{},
               {"- 'Feed' is an empty collection."}),
      edgeCase("EmptyRootPathStartsPathsWithTheFirstName", "",
               Catalog{{{"a", {"x"}}, {std::nullopt, {"y"}}}},
               {"- 'items.[1].name' resolved to nil."}),
      edgeCase("AbsentRootWithEmptyRootPath", "", std::optional<Item>{}, {"- '' resolved to nil."}),
      edgeCase(
          "DictionaryEntriesByPositionWithKeyAndValueBelow", "Meta",
          std::map<std::string, std::optional<std::vector<int>>>{
              {"a", std::nullopt}, {"b", std::vector<int>{}}, {"c", std::vector<int>{1}}},
          {"- 'Meta.[0].value' resolved to nil.", "- 'Meta.[1].value' is an empty collection."}),
      edgeCase("DictionaryKeysAreWalkedToo", "Keys", std::map<std::vector<int>, int>{{{}, 1}},
               {"- 'Keys.[0].key' is an empty collection."}),
      edgeCase("SetElementsByPositionInTheSetsOrder", "Set", std::set<std::vector<int>>{{1}, {}},
               {"- 'Set.[0]' is an empty collection."}),
      edgeCase("NothingBelowAReportedNodeIsVisited", "Root",
               Absences{std::nullopt, {}, std::optional<std::int64_t>{}},
               {"- 'Root.item' resolved to nil.", "- 'Root.notes' is an empty collection.",
                "- 'Root.nested' resolved to nil."}),
      edgeCase("ASingleLineEndsTheDetail", "Root", Tagged{}, {"- 'Root.tags' resolved to nil."}),
      edgeCase(
          "PointersAreOptionals", "Links", links(),
          {"- 'Links.shared' resolved to nil.", "- 'Links.unique.name' resolved to nil.",
           "- 'Links.unique.images' is an empty collection.", "- 'Links.raw' resolved to nil."}),
      edgeCase("OnlyMembersTheTypeDeclaresItselfAreWalked", "Video", Video{{std::nullopt}, {"a"}},
               {}),
      edgeCase("ProtectedAndPrivateMembersAreWalked", "Guarded", Guarded{},
               {"- 'Guarded.open' resolved to nil.", "- 'Guarded.kept' is an empty collection.",
                "- 'Guarded.secret' resolved to nil."}),
      edgeCase("OnlyTheClassesOwnNonPublicMembersAreWalked", "Video", GuardedVideo{},
               {"- 'Video.source' resolved to nil."}),
      edgeCase("VariantCasesAreNamedByCaseName", "States",
               std::vector<LoadState>{Loaded{}, Failed{}, Idle{}, Failed{"timeout", 504}},
               {"- 'States.[0].loaded' is an empty collection.",
                "- 'States.[1].failed.reason' resolved to nil."}),
      edgeCase("AbsentByDesignIsNotReported", "Event", Event{{}, {}, {}, {std::nullopt}},
               {"- 'Event.venue' resolved to nil."}),
      edgeCase("PresentAbsentByDesignIsWalkedInItsPlace", "Event",
               Event{"hall", "rain", Item{std::nullopt, {}}, {7}},
               {"- 'Event.sponsor.name' resolved to nil.",
                "- 'Event.sponsor.images' is an empty collection."}),
      edgeCase("DetailsCarryOnlyText", "Details",
               std::vector<ombrix::InfoDetail>{ombrix::InfoDetail::simple(""),
                                               ombrix::InfoDetail::diff("", "")},
               {}),
  };
}

class EmptyFieldEdgeCases : public EmptyFieldReport,
                            public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EmptyFieldEdgeCases, LogTheExpectedLines) {
  const EdgeCase& edge = GetParam();
  edge.log(*logger, edge.rootPath);
  EXPECT_EQ(reportedLines(edge.rootPath), edge.lines);
  // Compares the whole text as well, so that separators lost by splitting are checked too. A row
  // without lines has no warning to look at.
  if (!edge.lines.empty()) {
    EXPECT_EQ(recorder->warnings[0].detail.as<ombrix::SimpleDetail>()->text,
              std::string(header) + joined(edge.lines));
  }
}

// The names become part of the test names, so each must be unique and use only characters that
// GoogleTest accepts there, without spaces or dots.
INSTANTIATE_TEST_SUITE_P(Responses, EmptyFieldEdgeCases, ::testing::ValuesIn(edgeCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(EmptyFieldReport, PointersBackIntoTheWalkedValueAreNotFollowed) {
  auto first = std::make_shared<HostApp::SharedLink>();
  auto second = std::make_shared<HostApp::SharedLink>();
  first->next = second;
  second->next = first;
  logger->logEmptyFieldsInResponse(*first, "Loop", "file", 1, "function");
  // The two nodes own each other, so without this neither would ever be destroyed. It has to
  // follow the log call, which needs the cycle.
  second->next.reset();
  // Each node's absent mark is reported once. The pointer from the second node back to the root
  // gives no line, as it is neither absent nor followed.
  EXPECT_EQ(reportedLines("Loop"),
            (std::vector<std::string>{"- 'Loop.mark' resolved to nil.",
                                      "- 'Loop.next.mark' resolved to nil."}));

  // reportedLines accepts only one recorded call, so the first report has to go.
  recorder->warnings.clear();
  HostApp::RawLink self;
  self.next = &self;
  logger->logEmptyFieldsInResponse(self, "Self", "file", 1, "function");
  EXPECT_EQ(reportedLines("Self"), (std::vector<std::string>{"- 'Self.mark' resolved to nil."}));
}

// Only a pointer back into the current path may be skipped. A walk that remembered every object it
// had seen would lose the line for 'Twins.right.name'.
TEST_F(EmptyFieldReport, AnObjectSharedWithoutACycleIsWalkedOnEveryPath) {
  const auto item = std::make_shared<HostApp::Item>(HostApp::Item{std::nullopt, {"a"}});
  logger->logEmptyFieldsInResponse(HostApp::Twins{item, item}, "Twins", "file", 1, "function");
  EXPECT_EQ(reportedLines("Twins"),
            (std::vector<std::string>{"- 'Twins.left.name' resolved to nil.",
                                      "- 'Twins.right.name' resolved to nil."}));
}

// Large enough that a walk or destructor using a stack frame per level would risk running out of
// stack.
constexpr std::size_t deepLevels = 100'000;

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  // The paths get long: 99,999 pieces of the 13 characters ".children.[0]" make 1,299,987
  // characters, reserved here in one step.
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST_F(EmptyFieldReport, VeryDeepTreesAreWalkedToTheBottom) {
  HostApp::Level tree;
  HostApp::Level* level = &tree;
  // Counting starts at 1 because tree is the first level. The pointer stays valid since each list
  // receives a single child and never grows again.
  for (std::size_t i = 1; i < deepLevels; ++i) level = &level->children.emplace_back();
  logger->logEmptyFieldsInResponse(tree, "Deep", "file", 1, "function");
  // Only the deepest level has an empty list. With three levels the path would be
  // 'Deep.children.[0].children.[0].children'.
  EXPECT_EQ(reportedLines("Deep"),
            (std::vector<std::string>{"- 'Deep" + repeated(".children.[0]", deepLevels - 1) +
                                      ".children' is an empty collection."}));

  recorder->warnings.clear();
  HostApp::Link chain;
  HostApp::Link* link = &chain;
  for (std::size_t i = 1; i < deepLevels; ++i)
    link = (link->next = std::make_unique<HostApp::Link>()).get();
  logger->logEmptyFieldsInResponse(chain, "Chain", "file", 1, "function");
  // Takes one piece more than the number of steps to the last link, because that link's own null
  // next is the field reported. Three links would give 'Chain.next.next.next'.
  EXPECT_EQ(reportedLines("Chain"),
            (std::vector<std::string>{"- 'Chain" + repeated(".next", deepLevels) +
                                      "' resolved to nil."}));
}

TEST_F(EmptyFieldReport, ACycleFarBelowTheRootEndsToo) {
  // Every link is marked but the last, whose next leads back to the middle of the chain.
  auto chain = std::make_shared<HostApp::SharedLink>();
  // Raw pointers give access by index without raising the use counts that SharedLink's destructor
  // looks at.
  std::vector<HostApp::SharedLink*> links{chain.get()};
  for (std::size_t i = 1; i < deepLevels; ++i) {
    // Marks the current last link before a new one is added, so the final link is the only one
    // left without a mark.
    links.back()->mark = static_cast<std::int64_t>(i);
    links.push_back((links.back()->next = std::make_shared<HostApp::SharedLink>()).get());
  }
  // Index 50,000 is read for its next, so the last link leads back to the link at index 50,001 and
  // not to the root.
  links.back()->next = links[deepLevels / 2]->next;
  logger->logEmptyFieldsInResponse(*chain, "Chain", "file", 1, "function");
  // Breaks the ownership cycle, so that the chain can be destroyed link by link when the test
  // ends.
  links.back()->next.reset();
  EXPECT_EQ(reportedLines("Chain"),
            (std::vector<std::string>{"- 'Chain" + repeated(".next", deepLevels - 1) +
                                      ".mark' resolved to nil."}));
}

// Logging never throws: whatever fails inside the report, allocation included, is discarded.
TEST_F(EmptyFieldReport, AFailureWhileWalkingOrLoggingIsDiscarded) {
  EXPECT_NO_THROW(logger->logEmptyFieldsInResponse(HostApp::Exhausting{}, "Root", "file", 1, "f"));
  // No partial report either: the line due for first is lost together with the walk.
  EXPECT_EQ(recorder->callCount(), 0U);

  class FailingLogger final : public RecordingLogger {
   public:
    using RecordingLogger::logWarning;
    // Covers the other half: here the walk succeeds, and the failure comes when the finished
    // warning is handed over.
    void logWarning(std::string_view, const ombrix::WarningDetail&, std::string_view, std::int64_t,
                    std::string_view) override {
      throw std::bad_alloc();
    }
  };
  const std::shared_ptr<ombrix::DTODataSourceLogging> failing = std::make_shared<FailingLogger>();
  EXPECT_NO_THROW(failing->logEmptyFieldsInResponse(std::vector<int>{}, "Root", "file", 1, "f"));
}

// Both pointers of a node share one new node, so memory grows with nodes while the number of paths
// doubles at each step. Three nodes give 4 paths and 8 absent pointers. A count of 0 gives one
// node, just like 1.
std::shared_ptr<HostApp::Fork> forkChain(std::size_t nodes) {
  auto first = std::make_shared<HostApp::Fork>();
  HostApp::Fork* last = first.get();
  for (std::size_t i = 1; i < nodes; ++i) {
    last->left = last->right = std::make_shared<HostApp::Fork>();
    last = last->left.get();
  }
  return first;
}

// Each of the 2^(n-1) paths ends in two absent pointers.
TEST_F(EmptyFieldReport, AReportListsAThousandLinesAndSaysHowManyItLeftOut) {
  // The temporary pointer lives until the end of the full expression, so the nodes exist during
  // the whole walk.
  logger->logEmptyFieldsInResponse(*forkChain(12), "Fork", "file", 1, "function");
  const std::vector<std::string> lines = reportedLines("Fork");
  // Twelve nodes make 2^11 = 2048 paths with two absent pointers each, so 4096 lines. A thousand
  // are listed, and the closing line accounts for the other 3096.
  ASSERT_EQ(lines.size(), 1001U);
  EXPECT_EQ(lines.front(), "- 'Fork" + repeated(".left", 12) + "' resolved to nil.");
  EXPECT_EQ(lines.back(),
            "- (3096 more fields were missing or empty; this report lists the first 1000.)");
}

TEST_F(EmptyFieldReport, AWalkOfManyPathsStopsAndSaysSo) {
  // A full walk would pass 2^26 - 1 = 67,108,863 nodes, counted once per path, which is far beyond
  // the 4,194,304 values after which the walk stops.
  logger->logEmptyFieldsInResponse(*forkChain(26), "Fork", "file", 1, "function");
  const std::vector<std::string> lines = reportedLines("Fork");
  ASSERT_EQ(lines.size(), 1001U);
  EXPECT_TRUE(lines.back().starts_with("- (The walk stopped after 4194304 values: "))
      << lines.back();
  // The number between the two checked parts is left open, so this test does not fix how many
  // fields were counted before the stop.
  EXPECT_TRUE(lines.back().ends_with(
      " more fields were missing or empty up to there, and the rest of the response was not "
      "checked.)"))
      << lines.back();
}

TEST(EmptyFieldWalkLimits, AWalkThatEndsWithinItsBudgetSaysNothingMore) {
  // Three values with children and four lines: exactly the limits.
  std::vector<std::string> lines;
  // The second node is one object but counts twice, once through each pointer, which makes three
  // values with the root. Reaching a limit exactly must not add a closing line, as nothing was
  // left out.
  ombrix::detail::collectEmptyFields(*forkChain(2), "Fork",
                                     [&lines](std::string_view line) { lines.emplace_back(line); },
                                     {.maxLines = 4, .maxValues = 3});
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "- 'Fork.left.left' resolved to nil.", "- 'Fork.left.right' resolved to nil.",
                "- 'Fork.right.left' resolved to nil.", "- 'Fork.right.right' resolved to nil."}));
}

}  // namespace
