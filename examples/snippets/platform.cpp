// The platform services (README, docs/platform.md): a notification with user info, and a
// defaults file.
#include <any>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "ombrix/platform/platform.hpp"

struct Document {
  std::string title;
};

int main() {
  std::filesystem::remove("snippet.defaults");
  auto document = std::make_shared<Document>(Document{"Notes"});
  std::int64_t savedBytes = 0;
  // [notify]
  ombrix::NotificationCenter center;
  const ombrix::NotificationName didSave("HostApp.DocumentDidSave");
  ombrix::Cancellable observer =
      center.publisher(didSave, document).sink([&](const ombrix::Notification& n) {
        savedBytes = std::any_cast<std::int64_t>(n.userInfo.at("bytes"));
        std::cout << n.object.reference<Document>()->title << " saved\n";
      });
  center.post(didSave, document, {{"bytes", std::int64_t{512}}});
  // [notify]
  // [defaults]
  ombrix::UserDefaults defaults("snippet.defaults");  // loads the file when it exists
  defaults.set(ombrix::Date(std::chrono::system_clock::now()), "lastSync");
  defaults.set(std::int64_t{300}, "lastSyncResponses");
  if (!defaults.synchronize()) {
    std::cerr << defaults.lastFailure()->what() << "\n";  // nothing lost: try again later
  }
  std::int64_t responses = defaults.integer("lastSyncResponses");  // 0 when missing
  // [defaults]
  return savedBytes == 512 && responses == 300 && defaults.date("lastSync") ? 0 : 1;
}
