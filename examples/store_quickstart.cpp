// The host kit's SQLite store in a few lines (quoted in the README): a table made from a record
// type's coding keys, records written in one transaction and read back.
#include <filesystem>
#include <iostream>
#include <vector>

#include "host_app/models.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"

int main() {
  std::filesystem::remove("quickstart.sqlite");
  // [store]
  ombrix::hostkit::SqliteStore store("quickstart.sqlite");  // WAL, busy timeout, foreign keys
  store.createTable<HostApp::UserProfile>();                // makes or migrates the table
  const auto created = ombrix::dateFromSecondsSinceReferenceDate(700'000'000);
  store.upsert(std::vector<HostApp::UserProfile>{{1, "Ada", std::nullopt, created},
                                                 {2, "Grace", std::nullopt, created}});
  std::vector<HostApp::UserProfile> profiles = store.all<HostApp::UserProfile>();
  std::optional<HostApp::UserProfile> ada = store.find<HostApp::UserProfile>(1);
  // [store]
  std::cout << profiles.size() << " profiles; " << ada->displayName << "'s row was written at "
            << ombrix::secondsSinceReferenceDate(*ada->updatedAt) << " (seconds since 2001)\n";
  return profiles.size() == 2 && ada->updatedAt ? 0 : 1;
}
