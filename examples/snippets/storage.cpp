// The storage example (README, docs/storage.md): the names, statement, values and columns the
// library derives for a keyed record (HostApp::UserProfile, examples/host_app/models.hpp).
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "host_app/models.hpp"
#include "ombrix/storage/storage.hpp"

int main() {
  const HostApp::UserProfile profile{7, "Ada", std::nullopt,
                                     ombrix::dateFromSecondsSinceReferenceDate(700'000'000)};
  // [storage]
  std::string_view table = ombrix::tableName<HostApp::UserProfile>();  // "user_profiles"
  std::string_view schema = ombrix::schema<HostApp::UserProfile>();    // "host_app"
  auto [sql, keys] = ombrix::deriveSqlAndKeys<HostApp::UserProfile>();
  // INSERT INTO user_profiles (id, display_name, created_at) VALUES (?, ?, ?)
  boost::json::object row = ombrix::asDictionary(profile);  // bind row[stringValue(key)] per key
  auto columns = ombrix::allExceptId<HostApp::UserProfile::CodingKeys>();
  std::optional<std::string> column = ombrix::camelCaseToSnakeCase("createdAt");  // "created_at"
  // [storage]
  const bool named = table == "user_profiles" && schema == "host_app" && column == "created_at";
  const bool statement =
      sql == std::string_view(
                 "INSERT INTO user_profiles (id, display_name, created_at) VALUES (?, ?, ?)") &&
      keys.size() == 3 && row.at("display_name") == "Ada" && columns.size() == 3;
  return named && statement ? 0 : 1;
}
