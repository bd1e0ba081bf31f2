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
// UserDefaultsError (valueNotStorable, naming the key and, for bad text, where it is and the
// offset of its first bad byte) and leaves the key as it was. The depth is checked before the
// value is copied, without recursion, so a value of any depth is refused rather than
// overflowing the stack.
//
// The path. The constructor rejects an empty path, one with a NUL character and one that
// names no file ("dir/", ".", ".."), raising UserDefaultsError (invalidPath); a relative path
// is made absolute there, once, so the store keeps its file whatever the current directory
// later is. A path whose directory does not exist is not an error at construction: the store
// works in memory, and each synchronize() fails (lastFailure(): No such file or directory)
// until the directory is there. A symbolic link at the path (also a dangling one, or a chain of
// them) is written through: the file it finally names is replaced, in its own directory, and
// the link stays as it is.
//
// Loading. A store opened on a file loads it; a missing file gives an empty store and is
// created by the first synchronize(). A file that cannot be read (also "not a regular file":
// a FIFO, socket or device), is larger than maxFileSize, is not a defaults file (not UTF-8 or
// not JSON, reported with its line and column; a member or key given twice; any value that
// does not follow the format below) or has a newer format version raises UserDefaultsError,
// and the file is never written or removed.
//
// Synchronizing. synchronize() takes the file's lock (flock(2) on ".<name>.ombrix-lock" beside
// the file, created on the first write and never removed), reads the file again and writes it
// when this store has changes or the file is missing, replacing it atomically: a temporary file
// ".<name>.ombrix-tmp-XXXXXX" in the same directory is written, flushed to disk (fsync),
// renamed over the file, and the directory is flushed. If another process replaced the file
// since this store last read or wrote it, this store's own changes since its last successful
// synchronize() (the keys it set and the keys it removed) are applied onto the file's current
// contents; afterwards the store holds exactly what it wrote. Without changes of its own it
// only takes in what the file holds now. It returns false when any step failed, and
// lastFailure() then tells why; the file keeps its previous contents and the store keeps every
// value and change, so a later synchronize() may succeed. A crash at any moment leaves the file
// with a complete earlier state. Opening a store removes the temporary files of writers that
// died before their rename, and only those: a writer makes its temporary file while it holds
// the lock, so none is touched while anyone holds it. The destructor synchronizes once more if
// something changed, ignoring failure.
//
// What processes sharing one file may rely on (each through its own UserDefaults, all using
// this library, on a local file system where flock(2) works):
//   - a synchronize() that returned true wrote a complete file holding every change this store
//     made up to then;
//   - a change of one key is lost only to a later change of the same key made by another store
//     and synchronized after it (the last synchronize() wins per key, not per file);
//   - what other stores synchronized is seen by this one after its next synchronize(); between
//     synchronizations a store does not watch the file.
// A file replaced by other means (an editor, a copy) counts as another process's write. A
// missing file is written again whole: deleting it does not delete the values of a store
// that has it open.
//
// The file is UTF-8 JSON, version 1, at most maxFileSize bytes (larger files are refused on
// open; synchronize() refuses to write one and returns false):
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
// synchronize() calls run one at a time (lastFailure() waits for a running one); file work
// happens outside the stripes, which a synchronize() holds only while it encodes the values
// (shared) and while it takes in the file's values (exclusive).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ombrix/export.hpp"
#include "ombrix/platform/property_list_value.hpp"
#include "ombrix/platform/user_defaults_error.hpp"
#include "ombrix/platform/user_defaults_protocol.hpp"
#include "ombrix/values/data.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix {

class OMBRIX_API UserDefaults final : public UserDefaultsProtocol {
 public:
  // The largest defaults file, in bytes: a store holds small values, and loading takes
  // several times the file's size in memory.
  static constexpr std::size_t maxFileSize = std::size_t{16} << 20;

  // In memory only: synchronize() has nothing to write and returns true.
  UserDefaults();
  // Throws UserDefaultsError (invalidPath, unreadableFile, fileTooLarge, corruptFile,
  // unsupportedVersion).
  explicit UserDefaults(std::filesystem::path file);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;
  ~UserDefaults() override;

  [[nodiscard]] std::optional<Date> date(std::string_view key) const override;
  using UserDefaultsProtocol::set;
  void set(std::optional<PropertyListValue> value, std::string_view key) override;
  // Never throws; false when the file was not brought up to date (see lastFailure()).
  bool synchronize() override;
  // Why the last synchronize() returned false: its what() says what failed on which path and
  // the system's message ("UserDefaults: cannot create a temporary file in /data/app: No such
  // file or directory"), code() is the kind (writeFailed, unreadableFile, corruptFile,
  // unsupportedVersion, fileTooLarge), path() the file or directory of the failed step and
  // systemError() the operating system's error, where it gave one. Absent before the first
  // failure and after a synchronize() that returned true.
  [[nodiscard]] std::optional<UserDefaultsError> lastFailure() const;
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
