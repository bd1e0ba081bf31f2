// Writes batches of profiles into a store's database, as a second process of one app would:
//   ombrix_store_writer <database> <first id> <batches> <records per batch>
// Exits 0 when every batch landed, 1 with the store's error otherwise.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "storage/storage_records.hpp"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <database> <first id> <batches> <records per batch>\n",
                 argv[0]);
    return 2;
  }
  try {
    ombrix::hostkit::SqliteStore store(argv[1]);
    std::int64_t id = std::stoll(argv[2]);
    const int batches = std::stoi(argv[3]);
    const int size = std::stoi(argv[4]);
    for (int batch = 0; batch < batches; ++batch) {
      std::vector<HostApp::UserProfile> profiles;
      for (int n = 0; n < size; ++n, ++id) {
        profiles.push_back({id, "writer " + std::string(argv[2]), std::nullopt, {}});
      }
      store.insert(profiles);
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
