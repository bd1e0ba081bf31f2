/*
 * Checks a UserDefaults store through the file behind it: what is written, what reads back, and
 * what happens when the file is missing, damaged, too large, replaced or shared. Most tests use a
 * fresh temporary directory from the fixture, change a store, save it by synchronize() or
 * destruction, and then open a second store on the same path to see what reached the disk. Tables
 * of foreign files, refused paths and symbolic links drive the parameterized tests, which compare
 * messages as well as codes. Directory listings show that temporary files are gone. The flush test
 * passes its path and its record through globals, which it must set before the replacement runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/platform/user_defaults.hpp"
#include "platform/file_replacement.hpp"
#include "platform/user_defaults_errors.hpp"
#include "support/file_size_limit.hpp"
#include "support/property_list_values.hpp"
#include "support/temporary_directory.hpp"

namespace {

namespace fs = std::filesystem;
using ombrix::Data;
using ombrix::Date;
using ombrix::PropertyListArray;
using ombrix::PropertyListDictionary;
using ombrix::PropertyListValue;
using ombrix::UserDefaults;
using ombrix::UserDefaultsErrc;
using ombrix::testing::FileSizeLimit;
using ombrix::testing::nestedArrays;
using ombrix::testing::readFile;
using ombrix::testing::userDefaultsErrorOf;
using ombrix::testing::writeFile;

class UserDefaultsFileTest : public ::testing::Test {
 protected:
  ombrix::testing::TemporaryDirectory directory;
  // Initialized from `directory`, so it must stay declared after it: members are initialized in
  // order of declaration.
  fs::path file = directory.path() / "defaults.json";

  // Beside the file at most its lock file, which stays: no temporary file is left.
  [[nodiscard]] bool onlyTheFileIsThere() const {
    auto entries = directory.entries();
    std::erase(entries, ".defaults.json.ombrix-lock");
    // Comparing the whole list also fails when defaults.json itself is absent, so this checks
    // presence as well as leftovers. Only the name counts: a directory called defaults.json passes
    // too, which one test relies on.
    return entries == std::vector<std::string>{"defaults.json"};
  }
  // Opening a store wrote nothing at all.
  [[nodiscard]] bool nothingButTheFileIsThere() const {
    // Stricter than onlyTheFileIsThere(): even a lock file makes this false, so it suits only
    // tests in which no store has saved anything.
    return directory.entries() == std::vector<std::string>{"defaults.json"};
  }
};

Data everyByte() {
  std::vector<std::uint8_t> bytes;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<std::uint8_t>(b));
  return Data(std::move(bytes));
}

TEST_F(UserDefaultsFileTest, EveryKindOfValueReadsBackExactly) {
  using std::chrono::nanoseconds;
  // The values sit at the edges of each kind. The "escapes" text is joined from pieces because a
  // literal converted from a pointer would end at its NUL. The "before1970" date is one day and
  // one nanosecond before the epoch, so a loss of precision or a wrong rounding of negative times
  // would show.
  const std::vector<std::pair<std::string, PropertyListValue>> values{
      {"true", true},
      {"false", false},
      {"int64Min", std::numeric_limits<std::int64_t>::min()},
      {"int64Max", std::numeric_limits<std::int64_t>::max()},
      {"tenth", 0.1},
      {"negativeZero", -0.0},
      {"denormal", std::numeric_limits<double>::denorm_min()},
      {"largestDouble", std::numeric_limits<double>::max()},
      {"infinity", std::numeric_limits<double>::infinity()},
      {"negativeInfinity", -std::numeric_limits<double>::infinity()},
      {"unicode", "Grüße, 世界 👋"},
      {"escapes", std::string("quote \" backslash \\ newline \n tab \t nul ") + '\0' + " \x01 /"},
      {"", "the empty key"},
      {"key/with~pointer", "characters"},
      {"nanosecondDate", Date{nanoseconds{1'700'000'000'123'456'789}}},
      {"before1970", Date{nanoseconds{-86'400'000'000'001}}},
      {"everyByte", everyByte()},
      {"emptyData", Data{}},
      {"emptyArray", PropertyListArray{}},
      {"emptyDictionary", PropertyListDictionary{}},
      {"nested",
       PropertyListDictionary{
           {"list", PropertyListArray{1, "two", 3.5, PropertyListDictionary{{"deep", true}}}},
           {"when", Date{nanoseconds{42}}}}},
  };
  {
    UserDefaults defaults(file);
    for (const auto& [key, value] : values) defaults.set(value, key);
    // NaN stays out of the table because it compares unequal to itself, so the equality check in
    // the loop below could not be used for it.
    defaults.set(std::numeric_limits<double>::quiet_NaN(), "nan");
    ASSERT_TRUE(defaults.synchronize());
  }
  const UserDefaults reopened(file);
  for (const auto& [key, value] : values) {
    EXPECT_EQ(reopened.object(key), std::optional(value)) << key;
  }
  // The sign needs its own check: -0.0 == 0.0 is true, so the loop above would accept a zero that
  // had lost it.
  EXPECT_TRUE(std::signbit(reopened.double_("negativeZero")));
  EXPECT_TRUE(std::isnan(reopened.double_("nan")));
}

TEST_F(UserDefaultsFileTest, WritesTheDocumentedFormat) {
  {
    UserDefaults defaults(file);
    defaults.set(true, "b");
    defaults.set(-3, "a");
    defaults.set(0.1, "c");
    defaults.set("x", "d");
    defaults.set(Date{std::chrono::nanoseconds{1500}}, "e");
    defaults.set(Data{0x0A, 0xFF}, "f");
    defaults.set(PropertyListArray{1}, "g");
    defaults.set(PropertyListDictionary{{"k", "v"}}, "h");
    ASSERT_TRUE(defaults.synchronize());
  }
  // Byte for byte, so any change of layout shows here. Keys come out sorted although "b" was set
  // before "a", each value is wrapped in an object with one type tag, a real is text, a date is
  // its count of nanoseconds (1500), data is lowercase hex (0A FF becomes "0aff"), and a newline
  // ends the file.
  EXPECT_EQ(readFile(file),
            R"({"format":"ombrix.defaults","version":1,"values":{"a":{"integer":-3},)"
            R"("b":{"bool":true},"c":{"real":"0.1"},"d":{"string":"x"},"e":{"date":1500},)"
            R"("f":{"data":"0aff"},"g":{"array":[{"integer":1}]},)"
            R"("h":{"dictionary":{"k":{"string":"v"}}}}})"
            "\n");
}

TEST_F(UserDefaultsFileTest, AMissingFileGivesAnEmptyStoreAndSynchronizeCreatesIt) {
  UserDefaults defaults(file);
  EXPECT_EQ(defaults.object("anything"), std::nullopt);
  EXPECT_FALSE(fs::exists(file)) << "opening writes nothing";
  defaults.set(1, "count");
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_EQ(UserDefaults(file).integer("count"), 1);
  // Compares the whole mode, so a permission bit for the group or for others would fail as well.
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write)
      << "a new file is private to its owner";
  EXPECT_TRUE(onlyTheFileIsThere());
}

TEST_F(UserDefaultsFileTest, SynchronizeCreatesAMissingFileEvenWithoutChanges) {
  {
    UserDefaults defaults(file);
    // The absent file alone is reason enough for an explicit synchronize() to write, unlike the
    // destructor in the next test, which leaves it absent when nothing has changed.
    ASSERT_TRUE(defaults.synchronize());
  }
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(UserDefaults(file).object("anything"), std::nullopt);
}

TEST_F(UserDefaultsFileTest, AnUntouchedStoreOnAMissingFileCreatesNothing) {
  { const UserDefaults defaults(file); }
  // The store is destroyed at the end of its block, so this also covers the destructor's save:
  // with no pending change it creates no file.
  EXPECT_FALSE(fs::exists(file));
  { UserDefaults(file).removeObject("\xFF"); }
  EXPECT_FALSE(fs::exists(file)) << "nothing can be stored under a key that is not UTF-8";
}

TEST_F(UserDefaultsFileTest, AFifoOrADeviceInPlaceOfTheFileIsNotARegularFile) {
  // A plain blocking open of a FIFO for reading waits until a writer appears, and there is none
  // here, so a store that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_EQ(userDefaultsErrorOf([&] { UserDefaults{file}; }, UserDefaultsErrc::unreadableFile),
            "UserDefaults: cannot read " + file.string() + ": not a regular file")
      << "a FIFO is reported, not waited on";
  fs::remove(file);
  // Reading /dev/null gives no bytes, which would look like an empty file and be reported as
  // corrupt JSON. Expecting unreadableFile shows that the kind of file decides first, and that it
  // is judged behind the link.
  fs::create_symlink("/dev/null", file);
  EXPECT_EQ(userDefaultsErrorOf([&] { UserDefaults{file}; }, UserDefaultsErrc::unreadableFile),
            "UserDefaults: cannot read " + file.string() + ": not a regular file");
}

TEST_F(UserDefaultsFileTest, RemovalsPersist) {
  {
    UserDefaults defaults(file);
    defaults.set(1, "kept");
    defaults.set(2, "removed");
    // The key has to be in the file before it is removed. Otherwise the second save would have
    // nothing to delete, and a merge that brought the key back from the file would go unnoticed.
    ASSERT_TRUE(defaults.synchronize());
    defaults.removeObject("removed");
    ASSERT_TRUE(defaults.synchronize());
  }
  const UserDefaults reopened(file);
  EXPECT_EQ(reopened.integer("kept"), 1);
  EXPECT_EQ(reopened.object("removed"), std::nullopt);
}

TEST_F(UserDefaultsFileTest, TheDestructorSavesPendingChanges) {
  { UserDefaults(file).set("saved", "key"); }
  // The first store was a temporary, destroyed at the end of its statement without a call to
  // synchronize(), so the value can only have come from its destructor.
  EXPECT_EQ(UserDefaults(file).string("key"), "saved");
}

TEST_F(UserDefaultsFileTest, AStoreWithoutChangesDoesNotRewriteItsFile) {
  { UserDefaults(file).set(1, "key"); }
  // A replacement writes a second file while the first still exists, so the two have different
  // inode numbers. An equal number before and after therefore means that the file was not
  // replaced.
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  {
    UserDefaults defaults(file);
    EXPECT_EQ(defaults.integer("key"), 1);
    EXPECT_TRUE(defaults.synchronize());
  }
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "a replacement would be a new file";
}

TEST_F(UserDefaultsFileTest, AReplacedFileKeepsItsPermissions) {
  { UserDefaults(file).set(1, "key"); }
  // Group read is added because a new file gets owner read and write only; without a difference,
  // the test could not tell kept permissions from default ones.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    UserDefaults defaults(file);
    defaults.set(2, "key");
    ASSERT_TRUE(defaults.synchronize());
  }
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A file that is not ours: opening it fails with a clear error and leaves it as it was.
struct ForeignFile {
  // Also the suffix of the test's name, so it must be unique in its table and made of letters and
  // digits.
  const char* name;
  // A std::string and not a C string, so that a case can hold arbitrary bytes with an explicit
  // length.
  std::string contents;
  UserDefaultsErrc code;
  std::string reason;  // what follows "is not a defaults file: ", or the whole message's tail
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw contents, which may be binary or very long.
void PrintTo(const ForeignFile& c, std::ostream* out) { *out << c.name; }

// A defaults file whose value "k" is `true` inside `depth` arrays.
std::string fileOfNestedArrays(int depth) {
  // For depth 1 the value becomes {"array":[{"bool":true}]}. Each level opened by the first loop
  // is closed by the second, and the final "}}" closes "values" and the top level.
  std::string text = R"({"format":"ombrix.defaults","version":1,"values":{"k":)";
  for (int i = 0; i < depth; ++i) text += R"({"array":[)";
  text += R"({"bool":true})";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text + "}}";
}

// Inserts `values` as it stands, without checking it, so that a case can pass broken JSON,
// repeated keys or invalid UTF-8.
std::string withValues(const std::string& values) {
  return R"({"format":"ombrix.defaults","version":1,"values":)" + values + "}";
}

class ForeignFiles : public UserDefaultsFileTest,
                     public ::testing::WithParamInterface<ForeignFile> {};

TEST_P(ForeignFiles, AreReportedAndNeverOverwritten) {
  const ForeignFile& c = GetParam();
  writeFile(file, c.contents);
  const std::string message = userDefaultsErrorOf([&] { UserDefaults{file}; }, c.code);
  // An unsupported version is reported without the words "is not a defaults file", since such a
  // file is one, only newer. For that code the reason starts right after the path, hence its
  // leading space in the table.
  const std::string prefix = c.code == UserDefaultsErrc::unsupportedVersion
                                 ? "UserDefaults: " + file.string()
                                 : "UserDefaults: " + file.string() + " is not a defaults file: ";
  // Only the beginning is compared, so text after the expected reason is allowed. If no error was
  // raised the message is "", and substr(0, ...) on it is still valid, so the check fails
  // normally.
  EXPECT_EQ(message.substr(0, prefix.size() + c.reason.size()), prefix + c.reason);
  EXPECT_EQ(readFile(file), c.contents);
  EXPECT_TRUE(nothingButTheFileIsThere());
}

// Columns count characters from 1. The truncated text has 33, so its error is at column 34, just
// past the end; on the later line "ä" counts once although it is two bytes, which gives 26, not
// 27. "invalidUTF8" also has a raw newline inside a string, yet the encoding is what gets
// reported. "newerVersionAfterItsValues" has an unknown tag before its version, and the version
// still decides. In paths, "/" in a key is written "~1" and "~" is written "~0", as in JSON
// Pointer: a/b~c becomes a~1b~0c.
INSTANTIATE_TEST_SUITE_P(
    UserDefaultsFile, ForeignFiles,
    ::testing::Values(
        ForeignFile{"empty", "", UserDefaultsErrc::corruptFile,
                    "it is not JSON: incomplete JSON at line 1, column 1"},
        ForeignFile{"truncated", R"({"format":"ombrix.defaults","vers)",
                    UserDefaultsErrc::corruptFile,
                    "it is not JSON: incomplete JSON at line 1, column 34"},
        ForeignFile{"syntaxErrorOnALaterLine",
                    "{\"format\": \"ombrix.defaults\",\n \"version\": 1,\n \"values\": {\"ä\": "
                    "{\"bool\" true}}}",
                    UserDefaultsErrc::corruptFile,
                    "it is not JSON: syntax error at line 3, column 26"},
        ForeignFile{"textAfterTheValue", withValues("{}") + " {}", UserDefaultsErrc::corruptFile,
                    "it is not JSON: more text after its value at line 1, column 54"},
        ForeignFile{"binaryPropertyList", std::string("bplist00\xD1\x01\x02", 11),
                    UserDefaultsErrc::corruptFile, "it is not valid UTF-8 at line 1, column 9"},
        ForeignFile{"xmlPropertyList",
                    R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict/></plist>)",
                    UserDefaultsErrc::corruptFile,
                    "it is not JSON: syntax error at line 1, column 1"},
        ForeignFile{"invalidUTF8", withValues("{\"k\":{\"string\":\"\n\xFF\"}}"),
                    UserDefaultsErrc::corruptFile, "it is not valid UTF-8 at line 2, column 1"},
        ForeignFile{"keyTwice", withValues(R"({"k":{"integer":1},"k":{"integer":2}})"),
                    UserDefaultsErrc::corruptFile, R"(the key "k" appears twice at /values)"},
        ForeignFile{"dictionaryKeyTwice",
                    withValues(R"({"d":{"dictionary":{"x":{"bool":true},"x":{"bool":false}}}})"),
                    UserDefaultsErrc::corruptFile,
                    R"(the key "x" appears twice at /values/d/dictionary)"},
        ForeignFile{"valuesTwice",
                    R"({"format":"ombrix.defaults","version":1,"values":{},"values":{}})",
                    UserDefaultsErrc::corruptFile, R"(it has the member "values" twice)"},
        ForeignFile{"versionTwice",
                    R"({"format":"ombrix.defaults","version":1,"version":1,"values":{}})",
                    UserDefaultsErrc::corruptFile, R"(it has the member "version" twice)"},
        ForeignFile{"newerVersionAfterItsValues",
                    R"({"format":"ombrix.defaults","values":{"k":{"uuid":"x"}},"version":2})",
                    UserDefaultsErrc::unsupportedVersion,
                    " has format version 2; this library reads version 1"},
        ForeignFile{"array", "[1,2]", UserDefaultsErrc::corruptFile,
                    "its top level is not a JSON object"},
        ForeignFile{"otherJSON", R"({"theme":"dark"})", UserDefaultsErrc::corruptFile,
                    R"(it has no "format": "ombrix.defaults" member)"},
        ForeignFile{"otherFormat", R"({"format":"other","version":1,"values":{}})",
                    UserDefaultsErrc::corruptFile,
                    R"(it has no "format": "ombrix.defaults" member)"},
        ForeignFile{"versionText", R"({"format":"ombrix.defaults","version":"1","values":{}})",
                    UserDefaultsErrc::corruptFile, R"(its "version" is not an integer)"},
        ForeignFile{"newerVersion",
                    R"({"format":"ombrix.defaults","version":2,"values":{},"more":1})",
                    UserDefaultsErrc::unsupportedVersion,
                    " has format version 2; this library reads version 1"},
        ForeignFile{"unknownMember",
                    R"({"format":"ombrix.defaults","version":1,"values":{},"more":1})",
                    UserDefaultsErrc::corruptFile, R"(it has the unknown member "more")"},
        ForeignFile{"noValues", R"({"format":"ombrix.defaults","version":1})",
                    UserDefaultsErrc::corruptFile,
                    R"(its "values" member is missing or not an object)"},
        ForeignFile{"untaggedValue", withValues(R"({"k":1})"), UserDefaultsErrc::corruptFile,
                    "the value at /values/k is not an object with one type tag"},
        ForeignFile{"twoTags", withValues(R"({"k":{"bool":true,"integer":1}})"),
                    UserDefaultsErrc::corruptFile,
                    "the value at /values/k is not an object with one type tag"},
        ForeignFile{"unknownTag", withValues(R"({"k":{"uuid":"x"}})"),
                    UserDefaultsErrc::corruptFile,
                    R"(the value at /values/k has the unknown type tag "uuid")"},
        ForeignFile{"unknownTagOfAnObject", withValues(R"({"k":{"uuid":{"a":[]}}})"),
                    UserDefaultsErrc::corruptFile,
                    R"(the value at /values/k has the unknown type tag "uuid")"},
        ForeignFile{"emptyTaggedObject", withValues(R"({"k":{"array":[{}]}})"),
                    UserDefaultsErrc::corruptFile,
                    "the value at /values/k/array/0 is not an object with one type tag"},
        ForeignFile{"controlCharacterInKey", withValues(R"({"a\nb":{"uuid":"x"}})"),
                    UserDefaultsErrc::corruptFile,
                    R"(the value at /values/a\nb has the unknown type tag "uuid")"},
        ForeignFile{"fractionalInteger", withValues(R"({"k":{"integer":1.5}})"),
                    UserDefaultsErrc::corruptFile,
                    "the value at /values/k/integer is not a signed 64-bit integer"},
        ForeignFile{"integerBeyondRange", withValues(R"({"k":{"integer":9223372036854775808}})"),
                    UserDefaultsErrc::corruptFile,
                    "the value at /values/k/integer is not a signed 64-bit integer"},
        ForeignFile{"realAsNumber", withValues(R"({"k":{"real":0.5}})"),
                    UserDefaultsErrc::corruptFile,
                    "the value at /values/k/real is not the text of a number"},
        ForeignFile{"realWithGarbage", withValues(R"({"k":{"real":"1.5x"}})"),
                    UserDefaultsErrc::corruptFile,
                    "the value at /values/k/real is not the text of a number"},
        ForeignFile{"oddHex", withValues(R"({"k":{"data":"abc"}})"), UserDefaultsErrc::corruptFile,
                    "the value at /values/k/data is not hex text"},
        ForeignFile{"dateAsText", withValues(R"({"k":{"date":"2024-01-01"}})"),
                    UserDefaultsErrc::corruptFile,
                    "the value at /values/k/date is not a signed 64-bit integer"},
        ForeignFile{"stringAsNumber", withValues(R"({"k":{"string":5}})"),
                    UserDefaultsErrc::corruptFile, "the value at /values/k/string is not text"},
        ForeignFile{"arrayAsObject", withValues(R"({"k":{"array":{}}})"),
                    UserDefaultsErrc::corruptFile, "the value at /values/k/array is not an array"},
        ForeignFile{"dictionaryAsArray", withValues(R"({"k":{"dictionary":[]}})"),
                    UserDefaultsErrc::corruptFile,
                    "the value at /values/k/dictionary is not an object"},
        ForeignFile{
            "deepBadValue",
            withValues(
                R"({"a/b~c":{"array":[{"bool":true},{"dictionary":{"x":{"bool":"yes"}}}]}})"),
            UserDefaultsErrc::corruptFile,
            "the value at /values/a~1b~0c/array/1/dictionary/x/bool is not true or false"},
        ForeignFile{"tooDeep", fileOfNestedArrays(257), UserDefaultsErrc::corruptFile,
                    "arrays and dictionaries nest deeper than 256 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserDefaultsFileTest, ReadsTheDeepestNestingItWrites) {
  // 256 levels is the last depth accepted; the "tooDeep" case above takes one more, 257, and is
  // refused. The two tests fix the limit from both sides and should change together.
  writeFile(file, fileOfNestedArrays(256));
  EXPECT_EQ(UserDefaults(file).object("k"), std::optional(nestedArrays(true, 256)));
}

TEST_F(UserDefaultsFileTest, OpeningRemovesTemporaryFilesLeftByACrash) {
  { UserDefaults(file).set(1, "key"); }
  // Of the five entries made here only this one may go. The others each differ in one respect: no
  // temporary marker, another file's name, a suffix that is also six characters long but contains
  // hyphens, and a suffix of the right form on a directory.
  writeFile(directory.path() / ".defaults.json.ombrix-tmp-a1B2c3", "half a write");
  writeFile(directory.path() / ".defaults.json.backup", "not ours");
  writeFile(directory.path() / ".other.json.ombrix-tmp-a1B2c3", "another file's");
  writeFile(directory.path() / ".defaults.json.ombrix-tmp-my-bak", "a user's file");
  fs::create_directory(directory.path() / ".defaults.json.ombrix-tmp-Dir123");

  EXPECT_EQ(UserDefaults(file).integer("key"), 1);

  auto entries = directory.entries();
  // Directory listings come in no particular order, so they are sorted to match the expected list.
  // A leading "." sorts before "d", which puts defaults.json last.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{
                         ".defaults.json.backup", ".defaults.json.ombrix-lock",
                         ".defaults.json.ombrix-tmp-Dir123", ".defaults.json.ombrix-tmp-my-bak",
                         ".other.json.ombrix-tmp-a1B2c3", "defaults.json"}));
}

TEST_F(UserDefaultsFileTest, OpeningLeavesTheTemporaryFileOfALiveWriter) {
  { UserDefaults(file).set(1, "key"); }
  const fs::path live = directory.path() / ".defaults.json.ombrix-tmp-a1B2c3";
  writeFile(live, "a write under way");
  {
    // What a writer holds while its temporary file exists.
    const ombrix::detail::DefaultsFileLock writersLock(file);
    // Opening succeeds while another holder has the lock: it neither waits for the lock nor fails,
    // it only leaves the temporary file alone. The lock is released at the end of this block, and
    // the next opening then removes the file.
    EXPECT_EQ(UserDefaults(file).integer("key"), 1);
    EXPECT_TRUE(fs::exists(live)) << "its writer still holds the lock";
  }
  EXPECT_EQ(UserDefaults(file).integer("key"), 1);
  EXPECT_FALSE(fs::exists(live)) << "abandoned once no one holds the lock";
}

// What one flush of a file replacement saw: the flushed descriptor (a directory, or the
// contents of a file) and what the replaced file held at that moment.
struct FlushSeen {
  bool directory = false;
  // Stays empty for a directory, which has no contents to read this way.
  std::string flushedContents;
  std::string fileContents;
  friend bool operator==(const FlushSeen&, const FlushSeen&) = default;
  friend void PrintTo(const FlushSeen& seen, std::ostream* out) {
    *out << (seen.directory ? "{directory" : "{file \"" + seen.flushedContents + "\"")
         << ", replaced file holds \"" << seen.fileContents << "\"}";
  }
};

// recordingFlush() receives nothing but a descriptor, so the path to look at and the record of
// what it saw are kept in globals. A test must set the first and clear the second before it uses
// the function.
fs::path replacedFile;
std::vector<FlushSeen> flushesSeen;

int recordingFlush(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return -1;
  // Reads the replaced file by its path, not through `fd`. The path leads to the old contents
  // until the rename and to the new ones afterwards, which is how the record tells on which side
  // of the rename a flush took place.
  FlushSeen seen{S_ISDIR(status.st_mode), {}, readFile(replacedFile)};
  if (!seen.directory) {
    seen.flushedContents.resize(static_cast<std::size_t>(status.st_size));
    // pread() takes its own offset, so it reads from the start even though the writer has left the
    // descriptor at the end, and it does not move that position. A short read counts as a failed
    // flush.
    if (::pread(fd, seen.flushedContents.data(), seen.flushedContents.size(), 0) != status.st_size)
      return -1;
  }
  flushesSeen.push_back(std::move(seen));
  // The real flush still happens, and its result goes back to the caller.
  return ::fsync(fd);
}

// The crash safety of a replacement: the new contents reach the disk before the rename makes
// them the file's, and the rename itself is flushed with the directory.
TEST_F(UserDefaultsFileTest, AReplacementFlushesTheNewContentsBeforeTheRenameAndTheDirectoryAfter) {
  writeFile(file, "old");
  replacedFile = file;
  flushesSeen.clear();
  ombrix::detail::replaceWholeFile(file, "new", recordingFlush);
  // Exactly two flushes, in this order: first a file holding "new" while the path still gives
  // "old", then the directory once the path gives "new". A rename before the first flush would
  // record "new" twice, and a missing directory flush would leave one entry.
  EXPECT_EQ(flushesSeen, (std::vector<FlushSeen>{{false, "new", "old"}, {true, "", "new"}}));
}

TEST_F(UserDefaultsFileTest, ADirectoryInPlaceOfTheFileIsUnreadable) {
  fs::create_directory(file);
  EXPECT_EQ(userDefaultsErrorOf([&] { UserDefaults{file}; }, UserDefaultsErrc::unreadableFile),
            "UserDefaults: cannot read " + file.string() + ": Is a directory");
}

TEST_F(UserDefaultsFileTest, SynchronizeFailsWhenTheFileCannotBeReplacedAndLosesNothing) {
  UserDefaults defaults(file);
  defaults.set(1, "first");
  ASSERT_TRUE(defaults.synchronize());
  defaults.set(2, "second");
  fs::remove(file);
  // Puts a directory with something in it where the file belongs. A file cannot be renamed over a
  // directory, so the save is bound to fail.
  fs::create_directories(file / "in the way");

  EXPECT_FALSE(defaults.synchronize());
  EXPECT_TRUE(onlyTheFileIsThere()) << "no temporary file left";
  // The change that could not be saved is still readable from the store and still pending, which
  // is what lets the later synchronize() write it.
  EXPECT_EQ(defaults.integer("second"), 2);

  fs::remove_all(file);
  EXPECT_TRUE(defaults.synchronize()) << "the failed write is retried";
  const UserDefaults reopened(file);
  // "first" was saved before the file was deleted and was no longer a pending change. It is back
  // because a missing file does not make the store drop the values it already holds.
  EXPECT_EQ(reopened.integer("first"), 1);
  EXPECT_EQ(reopened.integer("second"), 2);
}

TEST_F(UserDefaultsFileTest, SynchronizeFailsWhileTheDirectoryIsMissingAndSaysWhy) {
  const fs::path missing = directory.path() / "missing";
  // The missing directory is no error for the constructor: the store opens empty, as for any
  // missing file, and the trouble appears only on saving.
  UserDefaults defaults(missing / "defaults.json");
  EXPECT_EQ(defaults.lastFailure(), std::nullopt);
  defaults.set(1, "key");
  EXPECT_FALSE(defaults.synchronize());
  const auto failure = defaults.lastFailure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), UserDefaultsErrc::writeFailed);
  EXPECT_EQ(failure->systemError(), std::errc::no_such_file_or_directory);
  // Saving begins with the lock file, so that is the first path to fail and the one reported, not
  // defaults.json.
  EXPECT_EQ(failure->path(), missing / ".defaults.json.ombrix-lock");
  EXPECT_EQ(std::string(failure->what()),
            "UserDefaults: cannot open the lock file " + missing.string() +
                "/.defaults.json.ombrix-lock: No such file or directory");

  fs::create_directory(missing);
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(defaults.lastFailure(), std::nullopt) << "a success clears it";
  EXPECT_EQ(UserDefaults(missing / "defaults.json").integer("key"), 1);
}

TEST_F(UserDefaultsFileTest, AFileReplacedByACorruptOneIsNeverOverwritten) {
  UserDefaults defaults(file);
  defaults.set(1, "key");
  ASSERT_TRUE(defaults.synchronize());
  // Damages the file behind the open store's back. synchronize() reads the file again to merge its
  // changes, so it meets the bad JSON and gives up before writing anything.
  writeFile(file, "{ not JSON");
  defaults.set(2, "key");
  EXPECT_FALSE(defaults.synchronize());
  ASSERT_TRUE(defaults.lastFailure());
  EXPECT_EQ(defaults.lastFailure()->code(), UserDefaultsErrc::corruptFile);
  EXPECT_EQ(readFile(file), "{ not JSON");
  EXPECT_EQ(defaults.integer("key"), 2);
}

TEST_F(UserDefaultsFileTest, SynchronizeFailsOnAFullDiskAndKeepsTheOldFile) {
  UserDefaults defaults(file);
  defaults.set("small", "key");
  ASSERT_TRUE(defaults.synchronize());
  const std::string before = readFile(file);
  // 1 << 20 is 1,048,576 bytes, sixteen times the 65,536 allowed below, so the write must break
  // off, while the small file saved earlier fits easily.
  defaults.set(std::string(1 << 20, 'x'), "large");
  {
    // The limit lasts for this block only, so the later synchronize() can succeed. It imitates a
    // full disk by making a write fail partway, which is why the error is "File too large" and not
    // one about missing space.
    const FileSizeLimit limit(64 * 1024);
    EXPECT_FALSE(defaults.synchronize());
  }
  const auto failure = defaults.lastFailure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->systemError(), std::errc::file_too_large);
  EXPECT_EQ(failure->path().parent_path(), directory.path()) << "the temporary file";
  // The end of the temporary file's name varies from run to run, so the message is checked only
  // before and after it.
  EXPECT_TRUE(std::string(failure->what())
                  .starts_with("UserDefaults: cannot write " + directory.path().string() +
                               "/.defaults.json.ombrix-tmp-"))
      << failure->what();
  EXPECT_TRUE(std::string(failure->what()).ends_with(": File too large")) << failure->what();
  EXPECT_EQ(readFile(file), before);
  EXPECT_TRUE(onlyTheFileIsThere());

  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(UserDefaults(file).string("large")->size(), std::size_t{1} << 20);
}

TEST_F(UserDefaultsFileTest, AFileBeyondTheSizeLimitIsRefusedOnOpenAndNeverWritten) {
  // One byte over the limit: 16,777,217. Spaces alone are not JSON either, so the expected code
  // also shows that the size is judged before the contents.
  const std::string tooLarge(UserDefaults::maxFileSize + 1, ' ');
  writeFile(file, tooLarge);
  EXPECT_EQ(userDefaultsErrorOf([&] { UserDefaults{file}; }, UserDefaultsErrc::fileTooLarge),
            "UserDefaults: " + file.string() +
                " is larger than 16777216 bytes, the limit of a defaults file");
  EXPECT_EQ(fs::file_size(file), tooLarge.size());

  fs::remove(file);
  UserDefaults defaults(file);
  // The value alone is exactly as long as the limit, so the format around it pushes the file over.
  // The total is 16,777,216 plus some seventy bytes, which is why the message is compared only up
  // to the digits "167772".
  defaults.set(std::string(UserDefaults::maxFileSize, 'x'), "huge");
  EXPECT_FALSE(defaults.synchronize());
  ASSERT_TRUE(defaults.lastFailure());
  EXPECT_EQ(defaults.lastFailure()->code(), UserDefaultsErrc::fileTooLarge);
  EXPECT_TRUE(
      std::string(defaults.lastFailure()->what())
          .starts_with("UserDefaults: cannot write " + file.string() + ": its values take 167772"))
      << defaults.lastFailure()->what();
  EXPECT_FALSE(fs::exists(file));
  // Without the large value the contents fit again. The refused save has not left the store unable
  // to write.
  defaults.removeObject("huge");
  EXPECT_TRUE(defaults.synchronize());
}

// Paths the constructor refuses.
struct BadPath {
  const char* name;
  // A std::string, since one case contains a NUL. Its length is given as 8 because a conversion
  // from the bare literal would stop after "/tmp/a".
  std::string path;
  std::string message;
};

void PrintTo(const BadPath& c, std::ostream* out) { *out << c.name; }

class BadPaths : public ::testing::TestWithParam<BadPath> {};

TEST_P(BadPaths, AreRejectedAtConstruction) {
  EXPECT_EQ(
      userDefaultsErrorOf([] { UserDefaults{GetParam().path}; }, UserDefaultsErrc::invalidPath),
      GetParam().message);
}

// Whole messages are compared here, including the quoted path, where the NUL appears as \x00 in
// text. "/tmp/" is refused because nothing follows its last slash, and "." and "a/.." because
// their last part names a directory.
INSTANTIATE_TEST_SUITE_P(
    UserDefaultsFile, BadPaths,
    ::testing::Values(
        BadPath{"empty", "", "UserDefaults: cannot use the path \"\": it is empty"},
        BadPath{"nul", std::string("/tmp/a\0b", 8),
                "UserDefaults: cannot use the path \"/tmp/a\\x00b\": it contains a NUL character"},
        BadPath{"directory", "/tmp/",
                "UserDefaults: cannot use the path \"/tmp/\": it does not name a file"},
        BadPath{"dot", ".", "UserDefaults: cannot use the path \".\": it does not name a file"},
        BadPath{"dotDot", "a/..",
                "UserDefaults: cannot use the path \"a/..\": it does not name a file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Changes the current directory for its lifetime.
class CurrentDirectory {
 public:
  // The old directory is stored in the initializer list, before the body changes it; the
  // destructor returns to it. The current directory belongs to the whole process, so other threads
  // would see the change too.
  explicit CurrentDirectory(const fs::path& directory) : previous_(fs::current_path()) {
    fs::current_path(directory);
  }
  // A copy would set the directory back a second time, at the end of its own lifetime.
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;
  ~CurrentDirectory() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

TEST_F(UserDefaultsFileTest, ARelativePathIsResolvedOnceAtConstruction) {
  const fs::path first = directory.path() / "first";
  const fs::path second = directory.path() / "second";
  fs::create_directory(first);
  fs::create_directory(second);
  // An optional lets the store be constructed inside the block where `first` is current and still
  // live after that block has ended.
  std::optional<UserDefaults> defaults;
  {
    const CurrentDirectory inFirst(first);
    defaults.emplace("defaults.json");
  }
  // The name was given while `first` was current, but the save happens while `second` is. A path
  // resolved again on each save would put the file into `second`.
  const CurrentDirectory inSecond(second);
  defaults->set(1, "key");
  ASSERT_TRUE(defaults->synchronize());
  EXPECT_TRUE(fs::exists(first / "defaults.json"));
  EXPECT_FALSE(fs::exists(second / "defaults.json"));
}

// A symbolic link at the path is written through: the file it names changes, the link stays.
struct LinkCase {
  const char* name;
  // link (in the directory) -> its text; "*" stands for the target's absolute path
  std::vector<std::pair<std::string, std::string>> links;
  std::string target;  // the file written, in the directory
  bool targetExists;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class SymbolicLinks : public UserDefaultsFileTest,
                      public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SymbolicLinks, AreWrittenThrough) {
  const LinkCase& c = GetParam();
  fs::create_directory(directory.path() / "real");
  const fs::path target = directory.path() / c.target;
  if (c.targetExists) {
    // Written through the real path, before there is a link, so that reading "old" through the
    // link later shows that it was followed.
    UserDefaults(target).set("old", "key");
  }
  const auto textOf = [&](const std::string& linkTarget) {
    return linkTarget == "*" ? target.string() : linkTarget;
  };
  // A symbolic link may be created before the thing it names, so the order in the table does not
  // matter: in "chain" the first link points to middle.json, which does not exist yet.
  for (const auto& [link, linkTarget] : c.links)
    fs::create_symlink(textOf(linkTarget), directory.path() / link);
  {
    UserDefaults defaults(file);
    EXPECT_EQ(defaults.string("key"),
              c.targetExists ? std::optional<std::string>("old") : std::nullopt);
    defaults.set("new", "key");
    ASSERT_TRUE(defaults.synchronize()) << defaults.lastFailure()->what();
  }
  for (const auto& [link, linkTarget] : c.links) {
    ASSERT_TRUE(fs::is_symlink(directory.path() / link)) << link;
    // Compares the link's stored text and not where it leads, so a link rewritten to an equivalent
    // path would fail. A rename onto the link itself would already fail the check above, as a
    // regular file would stand in its place.
    EXPECT_EQ(fs::read_symlink(directory.path() / link), textOf(linkTarget)) << link;
  }
  EXPECT_EQ(UserDefaults(target).string("key"), "new");
  EXPECT_EQ(UserDefaults(file).string("key"), "new");
  // Searches below the top directory as well, because the target lies in real/ and a temporary
  // file may be left beside it and not beside the link.
  for (const auto& entry : fs::recursive_directory_iterator(directory.path())) {
    EXPECT_EQ(entry.path().filename().string().find("ombrix-tmp"), std::string::npos)
        << entry.path();
  }
  // For real/settings.json this is real/.settings.json.ombrix-lock. Were the lock named after the
  // link, a store opened through the link and one opened on the target would not exclude each
  // other.
  EXPECT_TRUE(
      fs::exists(target.parent_path() / ("." + target.filename().string() + ".ombrix-lock")))
      << "the target's own lock, shared with stores opened on it directly";
}

// In the last case defaults.json leads to real/link.json, whose text is "settings.json". That is
// taken from the directory of the link holding it, which gives real/settings.json and not a file
// at the top. In "dangling" the target does not exist at first, so the store opens empty and
// saving creates the file the link names.
INSTANTIATE_TEST_SUITE_P(
    UserDefaultsFile, SymbolicLinks,
    ::testing::Values(
        LinkCase{"toAFileInAnotherDirectory",
                 {{"defaults.json", "real/settings.json"}},
                 "real/settings.json",
                 true},
        LinkCase{"absolute", {{"defaults.json", "*"}}, "real/settings.json", true},
        LinkCase{
            "dangling", {{"defaults.json", "real/settings.json"}}, "real/settings.json", false},
        LinkCase{"chain",
                 {{"defaults.json", "middle.json"}, {"middle.json", "real/settings.json"}},
                 "real/settings.json",
                 true},
        LinkCase{"relativeToTheLinksOwnDirectory",
                 {{"real/link.json", "settings.json"}, {"defaults.json", "real/link.json"}},
                 "real/settings.json",
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserDefaultsFileTest, ALoopOfSymbolicLinksIsUnreadable) {
  // The two links name each other, so following them never reaches a file, and the system's own
  // error text ends the message.
  fs::create_symlink("other.json", file);
  fs::create_symlink("defaults.json", directory.path() / "other.json");
  EXPECT_EQ(userDefaultsErrorOf([&] { UserDefaults{file}; }, UserDefaultsErrc::unreadableFile),
            "UserDefaults: cannot read " + file.string() + ": Too many levels of symbolic links");
}

TEST_F(UserDefaultsFileTest, TwoStoresOnOneFileKeepEachOthersKeys) {
  UserDefaults first(file);
  UserDefaults second(file);
  first.set(1, "first");
  first.set("first's", "shared");
  second.set(2, "second");
  second.set("second's", "shared");
  ASSERT_TRUE(first.synchronize());
  // `second` opened before `first` had saved, so it knows nothing of the key "first". Its save
  // takes that key from the file and then applies its own two changes, so "shared" goes from
  // "first's" to "second's".
  ASSERT_TRUE(second.synchronize());
  EXPECT_EQ(second.integer("first"), 1) << "merged in by synchronize()";
  EXPECT_EQ(second.string("shared"), "second's") << "the same key: the later write wins";

  // The changes of `first` are already saved, so none is pending, and its old "first's" gives way
  // to the value in the file.
  EXPECT_TRUE(first.synchronize());
  EXPECT_EQ(first.integer("second"), 2) << "synchronize() without changes takes in the file";
  EXPECT_EQ(first.string("shared"), "second's");

  first.removeObject("second");
  second.set(3, "third");
  ASSERT_TRUE(first.synchronize());
  // `second` still holds "second" = 2 in memory, but as a saved value and not as a pending change.
  // Only pending changes are applied over the file, so the removal made by `first` stands.
  ASSERT_TRUE(second.synchronize());
  const UserDefaults reopened(file);
  EXPECT_EQ(reopened.integer("first"), 1);
  EXPECT_EQ(reopened.object("second"), std::nullopt) << "a removal is a change like any other";
  EXPECT_EQ(reopened.integer("third"), 3);
  EXPECT_EQ(reopened.string("shared"), "second's");
}

TEST_F(UserDefaultsFileTest, ChangesMadeWhileMergingAreKept) {
  UserDefaults defaults(file);
  { UserDefaults(file).set(1, "other"); }
  defaults.set(1, "mine");
  // Takes in "other" = 1 from the file and saves "mine" = 1, after which the store has nothing
  // pending.
  ASSERT_TRUE(defaults.synchronize());
  defaults.set(2, "mine");  // after the merge: pending again
  { UserDefaults(file).set(2, "other"); }
  EXPECT_TRUE(defaults.synchronize());
  const UserDefaults reopened(file);
  EXPECT_EQ(reopened.integer("mine"), 2);
  // The store last saw 1 for this key. Writing all its values back would undo the other store's 2,
  // so only "mine", changed since the last save, may override the file.
  EXPECT_EQ(reopened.integer("other"), 2);
}

}  // namespace
