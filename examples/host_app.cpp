// An example host application. It installs a logger of its own and watches its streams, logs a
// decoded response the way a data source does, keeps records in a local SQLite database file
// through the library's statements, and uses the notification centre and a persistent
// defaults store.
#include <chrono>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/json/serialize.hpp>

#include "host_app/memory_logger.hpp"
#include "host_app/models.hpp"
#include "ombrix/hostkit/sqlite_store.hpp"
#include "ombrix/ombrix.hpp"

namespace HostApp {

std::string describe(const ombrix::InfoDetail& detail) {
  if (const auto* diff = detail.as<ombrix::DiffDetail>()) {
    return "diff " + diff->oldJSON + " -> " + diff->newJSON;
  }
  return "simple " + detail.as<ombrix::SimpleDetail>()->text;
}

std::string describe(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error object)";
}

// Installs a MemoryLogger, subscribes to its streams and logs one entry of every kind.
void runLogging() {
  std::cout << "== logging ==\n";
  std::cout << "active logger before installing: "
            << (dynamic_cast<ombrix::FallbackDTODataSourceLogger*>(
                    ombrix::InjectedValues::dtoDataSourceLogger().get()) != nullptr
                    ? "fallback"
                    : "host")
            << "\n";
  ombrix::InjectedValues::setDtoDataSourceLogger(std::make_shared<MemoryLogger>());
  const auto logger = ombrix::InjectedValues::dtoDataSourceLogger();

  std::vector<ombrix::Cancellable> subscriptions;
  subscriptions.push_back(logger->loggedInfosPublisher().sink([](const auto& infos) {
    const auto& last = infos.back();
    std::cout << "info #" << infos.size() << ": " << last.title() << " (" << describe(last.detail())
              << ") at line " << last.line() << "\n";
  }));
  subscriptions.push_back(logger->loggedWarningsPublisher().sink([](const auto& warnings) {
    const auto& last = warnings.back();
    std::cout << "warning #" << warnings.size() << ": " << last.title() << "\n"
              << last.detail().template as<ombrix::SimpleDetail>()->text << "\n";
  }));
  subscriptions.push_back(logger->loggedErrorsPublisher().sink([](const auto& errors) {
    std::cout << "error #" << errors.size() << ": " << describe(errors.back().error()) << "\n";
  }));
  subscriptions.push_back(logger->loggedAPIResponsesPublisher().sink([](const auto& responses) {
    const auto& last = responses.back();
    std::cout << "api response " << last.id() << " (" << last.title() << ", "
              << last.widgetType() << "/" << last.actionKey() << "):\n"
              << last.apiJSON() << "\n";
  }));
  int events = 0;
  subscriptions.push_back(logger->newLogEmittedPublisher().sink([&](ombrix::Void) { ++events; }));

  logger->logInfo("Feed loaded", ombrix::InfoDetail::simple("12 items"));
  logger->logInfo("Feed changed", ombrix::InfoDetail::diff(R"({"items":11})", R"({"items":12})"));
  logger->logWarning("Slow response", ombrix::WarningDetail::simple("took 2.4 s"));
  logger->logError(std::make_exception_ptr(std::runtime_error("connection reset")));
  logger->logAPIResponse("feed-0", "FeedDTO", R"({"id":"feed-0"})", "feed", "open", std::nullopt);

  // A decoded response: logged with its JSON, then checked for what came back empty.
  const FeedDTO feed{
      .id = "feed-1",
      .widgetType = "carousel",
      .actionKey = "open_feed",
      .title = "Today",
      .updatedAt = ombrix::dateFromSecondsSinceReferenceDate(788'918'400.5),
      .items = {{.name = "Shoes", .subtitle = "Running", .images = {{"https://img/1.png", 640}}, .price = 59.9},
                {.name = "Socks", .subtitle = std::nullopt, .images = {}, .price = 4.5}},
      .tags = {},
      .meta = {{"campaign", std::nullopt}},
  };
  logger->logAPIResponse(feed);
  logger->logEmptyFieldsInResponse(feed, "FeedDTO");
  std::cout << "new-log events: " << events << "\n";
}

// Keeps user profiles in a local SQLite file with the host kit's store: the table comes from the
// coding keys' columns, rows go in through the library's INSERT statement.
void runStorage(const std::filesystem::path& databaseFile) {
  std::cout << "\n== storage (" << databaseFile.string() << ") ==\n";
  std::filesystem::remove(databaseFile);
  ombrix::hostkit::SqliteStore store(databaseFile.string());

  std::cout << "schema " << ombrix::schema<UserProfile>() << ", table "
            << ombrix::tableName<UserProfile>() << "\n";
  for (const ombrix::sync::Column& column : ombrix::allExceptId<UserProfile::CodingKeys>()) {
    std::cout << "  column " << column.name << " " << ombrix::sync::sqlTypeName(column.type) << "\n";
  }
  const auto [sql, keys] = ombrix::deriveSqlAndKeys<UserProfile>();
  std::cout << sql << " (" << keys.size() << " keys)\n";

  store.createTable<UserProfile>();
  const auto created = ombrix::dateFromSecondsSinceReferenceDate(700'000'000.25);
  store.insert(std::vector<UserProfile>{
      {.id = 1, .displayName = "Ada", .updatedAt = std::nullopt, .createdAt = created},
      {.id = 2, .displayName = "Zoë \"Z\" O'Neil", .updatedAt = created, .createdAt = created}});
  for (const auto& row : store.rows<UserProfile>()) {
    std::cout << "  row " << boost::json::serialize(row) << "\n";
  }
}

// Watches a notification for one sender and posts it with and without that sender; then keeps
// a few settings in a defaults file, reopens it and reads them back.
void runPlatform(const std::filesystem::path& defaultsFile) {
  std::cout << "\n== platform ==\n";
  ombrix::NotificationCenter center;
  const ombrix::NotificationName feedRefreshed("FeedRefreshed");
  const auto feedSource = std::make_shared<std::string>("home feed");

  auto anySender = center.publisher(feedRefreshed).sink([](const ombrix::Notification& note) {
    std::cout << "notification " << note.name.text()
              << (note.object.isReference() ? " from the home feed" : "");
    if (const auto* count = note.object.as<int>()) std::cout << " carrying " << *count;
    std::cout << "\n";
  });
  auto homeFeedOnly = center.publisher(feedRefreshed, feedSource).sink([](const ombrix::Notification&) {
    std::cout << "  (seen by the home-feed observer)\n";
  });
  center.post(feedRefreshed, feedSource);
  center.post(feedRefreshed, 12);  // a value, boxed: it identifies no sender
  homeFeedOnly.cancel();
  center.post(feedRefreshed, feedSource);

  std::filesystem::remove(defaultsFile);
  const ombrix::Date lastSync = ombrix::dateFromSecondsSinceReferenceDate(788'918'400.25);
  {
    ombrix::UserDefaults defaults(defaultsFile);
    defaults.set(lastSync, "lastSync");
    defaults.set(std::int64_t{3}, "launchCount");
    defaults.set(std::string("true"), "onboardingDone");
    std::cout << "synchronized: " << std::boolalpha << defaults.synchronize() << "\n";
  }
  const ombrix::UserDefaults reopened(defaultsFile);
  std::cout << "lastSync read back exactly: " << (reopened.date("lastSync") == lastSync) << "\n"
            << "launchCount as double: " << reopened.double_("launchCount") << "\n"
            << "onboardingDone as bool: " << reopened.bool_("onboardingDone") << "\n"
            << "launchCount as a date: " << (reopened.date("launchCount") ? "present" : "absent")
            << "\n";
}

}  // namespace HostApp

int main(int argc, char** argv) {
  // Files go to the directory given as the only argument, or the current one.
  const std::filesystem::path dataDirectory = argc > 1 ? argv[1] : ".";
  try {
    std::cout << "ombrix-core " << ombrix::libraryVersion() << " example host\n";
    HostApp::runLogging();
    HostApp::runStorage(dataDirectory / "host_app.sqlite");
    HostApp::runPlatform(dataDirectory / "host_app.defaults");
  } catch (const std::exception& e) {
    std::cerr << "host_app: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
