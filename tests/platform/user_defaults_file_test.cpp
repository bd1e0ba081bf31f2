#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/platform/user_defaults.hpp"
#include "support/temporary_directory.hpp"
#include "platform/user_defaults_errors.hpp"

namespace {

namespace fs = std::filesystem;
using ombrix::Data;
using ombrix::Date;
using ombrix::PropertyListArray;
using ombrix::PropertyListDictionary;
using ombrix::PropertyListValue;
using ombrix::UserDefaults;
using ombrix::UserDefaultsErrc;
using ombrix::testing::userDefaultsErrorOf;
using ombrix::testing::readFile;
using ombrix::testing::writeFile;

class UserDefaultsFileTest : public ::testing::Test {
 protected:
  ombrix::testing::TemporaryDirectory directory;
  fs::path file = directory.path() / "defaults.json";

  [[nodiscard]] bool onlyTheFileIsThere() const {
    return directory.entries() == std::vector<std::string>{"defaults.json"};
  }
};

Data everyByte() {
  std::vector<std::uint8_t> bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<std::uint8_t>(b));
  return Data(std::move(bytes));
}

TEST_F(UserDefaultsFileTest, EveryKindOfValueReadsBackExactly) {
  using std::chrono::nanoseconds;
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
      {"nested", PropertyListDictionary{{"list", PropertyListArray{1, "two", 3.5, PropertyListDictionary{{"deep", true}}}},
                                        {"when", Date{nanoseconds{42}}}}},
  };
  {
    UserDefaults defaults(file);
    for (const auto& [key, value] : values) defaults.set(value, key);
    defaults.set(std::numeric_limits<double>::quiet_NaN(), "nan");
    ASSERT_TRUE(defaults.synchronize());
  }
  const UserDefaults reopened(file);
  for (const auto& [key, value] : values) {
    EXPECT_EQ(reopened.object(key), std::optional(value)) << key;
  }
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
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write)
      << "a new file is private to its owner";
  EXPECT_TRUE(onlyTheFileIsThere());
}

TEST_F(UserDefaultsFileTest, SynchronizeCreatesAMissingFileEvenWithoutChanges) {
  {
    UserDefaults defaults(file);
    ASSERT_TRUE(defaults.synchronize());
  }
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(UserDefaults(file).object("anything"), std::nullopt);
}

TEST_F(UserDefaultsFileTest, AnUntouchedStoreOnAMissingFileCreatesNothing) {
  { const UserDefaults defaults(file); }
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(UserDefaultsFileTest, AFifoInPlaceOfTheFileIsReportedNotWaitedOn) {
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_EQ(userDefaultsErrorOf([&] { UserDefaults{file}; }, UserDefaultsErrc::unreadableFile),
            "UserDefaults: cannot read " + file.string() + ": Invalid argument");
}

TEST_F(UserDefaultsFileTest, RemovalsPersist) {
  {
    UserDefaults defaults(file);
    defaults.set(1, "kept");
    defaults.set(2, "removed");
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
  EXPECT_EQ(UserDefaults(file).string("key"), "saved");
}

TEST_F(UserDefaultsFileTest, AStoreWithoutChangesDoesNotRewriteItsFile) {
  { UserDefaults(file).set(1, "key"); }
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
  const char* name;
  std::string contents;
  UserDefaultsErrc code;
  std::string reason;  // what follows "is not a defaults file: ", or the whole message's tail
};

void PrintTo(const ForeignFile& c, std::ostream* out) { *out << c.name; }

std::string nestedArrays(int depth) {
  std::string text = R"({"format":"ombrix.defaults","version":1,"values":{"k":)";
  for (int i = 0; i < depth; ++i) text += R"({"array":[)";
  text += R"({"bool":true})";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text + "}}";
}

std::string withValues(const std::string& values) {
  return R"({"format":"ombrix.defaults","version":1,"values":)" + values + "}";
}

class ForeignFiles : public UserDefaultsFileTest, public ::testing::WithParamInterface<ForeignFile> {};

TEST_P(ForeignFiles, AreReportedAndNeverOverwritten) {
  const ForeignFile& c = GetParam();
  writeFile(file, c.contents);
  const std::string message = userDefaultsErrorOf([&] { UserDefaults{file}; }, c.code);
  const std::string prefix = c.code == UserDefaultsErrc::unsupportedVersion
                                 ? "UserDefaults: " + file.string()
                                 : "UserDefaults: " + file.string() + " is not a defaults file: ";
  EXPECT_EQ(message.substr(0, prefix.size() + c.reason.size()), prefix + c.reason);
  EXPECT_EQ(readFile(file), c.contents);
  EXPECT_TRUE(onlyTheFileIsThere());
}

INSTANTIATE_TEST_SUITE_P(
    UserDefaultsFile, ForeignFiles,
    ::testing::Values(
        ForeignFile{"empty", "", UserDefaultsErrc::corruptFile, "it is not JSON ("},
        ForeignFile{"truncated", R"({"format":"ombrix.defaults","vers)", UserDefaultsErrc::corruptFile,
                    "it is not JSON ("},
        ForeignFile{"binaryPropertyList", std::string("bplist00\xD1\x01\x02", 11),
                    UserDefaultsErrc::corruptFile, "it is not JSON ("},
        ForeignFile{"xmlPropertyList", R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict/></plist>)",
                    UserDefaultsErrc::corruptFile, "it is not JSON ("},
        ForeignFile{"invalidUTF8", withValues("{\"k\":{\"string\":\"\xFF\"}}"), UserDefaultsErrc::corruptFile,
                    "it is not JSON ("},
        ForeignFile{"array", "[1,2]", UserDefaultsErrc::corruptFile, "its top level is not a JSON object"},
        ForeignFile{"otherJSON", R"({"theme":"dark"})", UserDefaultsErrc::corruptFile,
                    R"(it has no "format": "ombrix.defaults" member)"},
        ForeignFile{"otherFormat", R"({"format":"other","version":1,"values":{}})",
                    UserDefaultsErrc::corruptFile, R"(it has no "format": "ombrix.defaults" member)"},
        ForeignFile{"versionText", R"({"format":"ombrix.defaults","version":"1","values":{}})",
                    UserDefaultsErrc::corruptFile, R"(its "version" is not an integer)"},
        ForeignFile{"newerVersion", R"({"format":"ombrix.defaults","version":2,"values":{},"more":1})",
                    UserDefaultsErrc::unsupportedVersion,
                    " has format version 2; this library reads version 1"},
        ForeignFile{"unknownMember", R"({"format":"ombrix.defaults","version":1,"values":{},"more":1})",
                    UserDefaultsErrc::corruptFile, R"(it has the unknown member "more")"},
        ForeignFile{"noValues", R"({"format":"ombrix.defaults","version":1})", UserDefaultsErrc::corruptFile,
                    R"(its "values" member is missing or not an object)"},
        ForeignFile{"untaggedValue", withValues(R"({"k":1})"), UserDefaultsErrc::corruptFile,
                    "the value at /values/k is not an object with one type tag"},
        ForeignFile{"twoTags", withValues(R"({"k":{"bool":true,"integer":1}})"), UserDefaultsErrc::corruptFile,
                    "the value at /values/k is not an object with one type tag"},
        ForeignFile{"unknownTag", withValues(R"({"k":{"uuid":"x"}})"), UserDefaultsErrc::corruptFile,
                    R"(the value at /values/k has the unknown type tag "uuid")"},
        ForeignFile{"fractionalInteger", withValues(R"({"k":{"integer":1.5}})"), UserDefaultsErrc::corruptFile,
                    "the value at /values/k/integer is not a signed 64-bit integer"},
        ForeignFile{"integerBeyondRange", withValues(R"({"k":{"integer":9223372036854775808}})"),
                    UserDefaultsErrc::corruptFile, "the value at /values/k/integer is not a signed 64-bit integer"},
        ForeignFile{"realAsNumber", withValues(R"({"k":{"real":0.5}})"), UserDefaultsErrc::corruptFile,
                    "the value at /values/k/real is not the text of a number"},
        ForeignFile{"realWithGarbage", withValues(R"({"k":{"real":"1.5x"}})"), UserDefaultsErrc::corruptFile,
                    "the value at /values/k/real is not the text of a number"},
        ForeignFile{"oddHex", withValues(R"({"k":{"data":"abc"}})"), UserDefaultsErrc::corruptFile,
                    "the value at /values/k/data is not hex text"},
        ForeignFile{"dateAsText", withValues(R"({"k":{"date":"2024-01-01"}})"), UserDefaultsErrc::corruptFile,
                    "the value at /values/k/date is not a signed 64-bit integer"},
        ForeignFile{"stringAsNumber", withValues(R"({"k":{"string":5}})"), UserDefaultsErrc::corruptFile,
                    "the value at /values/k/string is not text"},
        ForeignFile{"arrayAsObject", withValues(R"({"k":{"array":{}}})"), UserDefaultsErrc::corruptFile,
                    "the value at /values/k/array is not an array"},
        ForeignFile{"dictionaryAsArray", withValues(R"({"k":{"dictionary":[]}})"), UserDefaultsErrc::corruptFile,
                    "the value at /values/k/dictionary is not an object"},
        ForeignFile{"deepBadValue",
                    withValues(R"({"a/b~c":{"array":[{"bool":true},{"dictionary":{"x":{"bool":"yes"}}}]}})"),
                    UserDefaultsErrc::corruptFile,
                    "the value at /values/a~1b~0c/array/1/dictionary/x/bool is not true or false"},
        ForeignFile{"tooDeep", nestedArrays(257), UserDefaultsErrc::corruptFile,
                    "arrays and dictionaries nest deeper than 256 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserDefaultsFileTest, ReadsTheDeepestNestingItWrites) {
  writeFile(file, nestedArrays(256));
  PropertyListValue expected = true;
  for (int i = 0; i < 256; ++i) expected = PropertyListArray{std::move(expected)};
  EXPECT_EQ(UserDefaults(file).object("k"), std::optional(expected));
}

TEST_F(UserDefaultsFileTest, OpeningRemovesTemporaryFilesLeftByACrash) {
  { UserDefaults(file).set(1, "key"); }
  writeFile(directory.path() / ".defaults.json.ombrix-tmp-a1B2c3", "half a write");
  writeFile(directory.path() / ".defaults.json.backup", "not ours");
  writeFile(directory.path() / ".other.json.ombrix-tmp-a1B2c3", "another file's");
  writeFile(directory.path() / ".defaults.json.ombrix-tmp-my-bak", "a user's file");
  fs::create_directory(directory.path() / ".defaults.json.ombrix-tmp-Dir123");

  EXPECT_EQ(UserDefaults(file).integer("key"), 1);

  auto entries = directory.entries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{".defaults.json.backup", ".defaults.json.ombrix-tmp-Dir123",
                                      ".defaults.json.ombrix-tmp-my-bak", ".other.json.ombrix-tmp-a1B2c3",
                                      "defaults.json"}));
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
  fs::create_directories(file / "in the way");

  EXPECT_FALSE(defaults.synchronize());
  EXPECT_EQ(directory.entries(), std::vector<std::string>{"defaults.json"}) << "no temporary file left";
  EXPECT_EQ(defaults.integer("second"), 2);

  fs::remove_all(file);
  EXPECT_TRUE(defaults.synchronize()) << "the failed write is retried";
  const UserDefaults reopened(file);
  EXPECT_EQ(reopened.integer("first"), 1);
  EXPECT_EQ(reopened.integer("second"), 2);
}

TEST_F(UserDefaultsFileTest, SynchronizeFailsWhileTheDirectoryIsMissing) {
  const fs::path missing = directory.path() / "missing";
  UserDefaults defaults(missing / "defaults.json");
  defaults.set(1, "key");
  EXPECT_FALSE(defaults.synchronize());
  fs::create_directory(missing);
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(UserDefaults(missing / "defaults.json").integer("key"), 1);
}

// Limits the size of files this process may write (also as root) and ignores the signal that
// writing beyond the limit raises, so a write fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  void (*previousHandler_)(int);
  rlimit previous_{};
};

TEST_F(UserDefaultsFileTest, SynchronizeFailsOnAFullDiskAndKeepsTheOldFile) {
  UserDefaults defaults(file);
  defaults.set("small", "key");
  ASSERT_TRUE(defaults.synchronize());
  const std::string before = readFile(file);
  defaults.set(std::string(1 << 20, 'x'), "large");
  {
    const FileSizeLimit limit(64 * 1024);
    EXPECT_FALSE(defaults.synchronize());
  }
  EXPECT_EQ(readFile(file), before);
  EXPECT_TRUE(onlyTheFileIsThere());

  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(UserDefaults(file).string("large")->size(), std::size_t{1} << 20);
}

}  // namespace
