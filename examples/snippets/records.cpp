// The records page's examples (docs/records.md): coding keys derived from the description with
// options, and a member absent by design.
#include <cstdint>
#include <optional>
#include <string>

#include <ombrix/ombrix.hpp>

namespace Catalog {
// [coding keys]
struct Repository {
  std::int64_t id = 0;
  std::string fullName;
  bool isPublic = false;
  std::optional<ombrix::Date> updatedAt;
  using CodingKeys =
      ombrix::DescribedKeys<Repository, ombrix::SnakeCase, ombrix::Rename<"isPublic", "public">>;
};
BOOST_DESCRIBE_STRUCT(Repository, (), (id, fullName, isPublic, updatedAt))
// [coding keys]

// [absent by design]
struct Event {
  std::string title;
  std::optional<std::string> venue;               // reported by the empty-field walk when missing
  ombrix::MayBeAbsent<std::string> cancelReason;  // missing on most events: not reported
};
// [absent by design]
BOOST_DESCRIBE_STRUCT(Event, (), (title, venue, cancelReason))
}  // namespace Catalog

int main() {
  using Keys = Catalog::Repository::CodingKeys;
  const bool keyTexts = ombrix::stringValue(Keys::named("fullName")) == "full_name" &&
                        ombrix::stringValue(Keys::named("isPublic")) == "public";
  const std::string repository =
      ombrix::json::encode(Catalog::Repository{7, "ada/engine", true, std::nullopt});
  const bool encoded = repository == R"({"id":7,"full_name":"ada\/engine","public":true})";

  const auto event = ombrix::json::decode<Catalog::Event>(R"({"title":"Keynote"})");
  const bool absent = event.title == "Keynote" && !event.venue && !event.cancelReason;
  return keyTexts && encoded && absent ? 0 : 1;
}
