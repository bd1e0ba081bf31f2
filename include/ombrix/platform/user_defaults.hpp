#pragma once
// A thread-safe defaults store of our own, in memory or persisted to a file.
//
//   ombrix::UserDefaults defaults("/var/lib/hostapp/defaults.json");  // loads the file if present
//   defaults.set(true, "onboardingDone");
//   defaults.set(ombrix::Date{std::chrono::system_clock::now()}, "lastSync");
//   if (!defaults.synchronize()) { /* not written; nothing is lost, try again later */ }
//
// Typed reads convert the stored value as follows ("-" is the neutral answer: false, 0, 0.0 or
// absent; a missing key always gives it):
//
//   stored        bool_            integer               double_         string          data  date
//   bool          itself           1 / 0                 1.0 / 0.0       "1" / "0"       -     -
//   integer       != 0             itself                nearest double  decimal text    -     -
//   double        != 0, NaN false  truncated toward 0,   itself          shortest text   -     -
//                                  saturated, NaN 0                      that reads back
//   text          "true"/"yes"     a decimal integer     a number text   itself          -     -
//                 (any case) true; text: its value;      (also "inf",
//                 a number text:   a number text: as     "nan"): its
//                 != 0; else false a double; else 0      value; else 0.0
//   Date          -                -                     -               -               -     itself
//   Data          -                -                     -               -               itself -
//   array, dict   -                -                     -               -               -     -
//
// Text is read as a number only when the whole text, without leading and trailing ASCII
// white space, is one (an optional sign, then std::from_chars' decimal form); "12abc" is
// not a number. object() gives any stored value as it is.
//
// Storing: keys and texts must be valid UTF-8 and arrays and dictionaries may nest at most
// PropertyListValue::maxNestingDepth deep; set() with a value that breaks a rule raises
// UserDefaultsError (valueNotStorable) and leaves the key as it was.
//
// Persistence. A store opened on a file loads it; a missing file gives an empty store and is
// created by the first synchronize(). A file that cannot be read, is not a defaults file or has
// a newer format version raises UserDefaultsError, so it is never overwritten. synchronize()
// writes all values when something changed since the last successful write, replacing the file
// atomically: a temporary file in the same directory is written, flushed to disk (fsync),
// renamed over the file, and the directory is flushed. It returns false when any step failed;
// the file then keeps its previous contents and the store keeps every value, so a later
// synchronize() may succeed. A crash at any moment leaves the file with a complete earlier
// state; the temporary file ".<name>.ombrix-tmp-XXXXXX" that a crash during a write leaves
// behind is removed when the file is next opened. The destructor synchronizes once more if
// something changed, ignoring failure.
//
// A store owns its file: changes other processes make to it are not merged, and the last
// synchronize() wins.
//
// The file is UTF-8 JSON, version 1:
//   {"format":"ombrix.defaults","version":1,"values":{"<key>":<value>,...}}
// keys sorted, each value an object with one type tag:
//   {"bool":true}  {"integer":-3}  {"real":"0.1"}  {"string":"text"}
//   {"date":<integer nanoseconds since 1970-01-01T00:00:00Z>}  {"data":"<lower-case hex>"}
//   {"array":[<value>,...]}  {"dictionary":{"<key>":<value>,...}}
// A real is its shortest round-trip text ("nan", "inf" and "-inf" included), so every double
// (but for the payload bits of a NaN), integer and Date reads back bit for bit.
//
// Threads: all members may be called concurrently. Reads lock one of several reader stripes
// (their thread's), so reads on different threads do not contend; writes lock all of them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"
#include "ombrix/platform/property_list_value.hpp"
#include "ombrix/platform/user_defaults_error.hpp"
#include "ombrix/platform/user_defaults_protocol.hpp"

namespace ombrix {

class UserDefaults final : public UserDefaultsProtocol {
 public:
  // In memory only: synchronize() has nothing to write and returns true.
  UserDefaults();
  // Throws UserDefaultsError (unreadableFile, corruptFile, unsupportedVersion).
  explicit UserDefaults(std::filesystem::path file);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;
  ~UserDefaults() override;

  [[nodiscard]] std::optional<Date> date(std::string_view key) const override;
  using UserDefaultsProtocol::set;
  void set(std::optional<PropertyListValue> value, std::string_view key) override;
  bool synchronize() override;
  void removeObject(std::string_view key) override;
  [[nodiscard]] std::optional<PropertyListValue> object(std::string_view key) const override;
  [[nodiscard]] bool bool_(std::string_view key) const override;
  [[nodiscard]] std::optional<std::string> string(std::string_view key) const override;
  [[nodiscard]] std::int64_t integer(std::string_view key) const override;
  [[nodiscard]] double double_(std::string_view key) const override;
  [[nodiscard]] std::optional<Data> data(std::string_view key) const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ombrix
