/*
 * Builds a fixed list of thirty activity events and turns such a list into compact JSON. Values
 * are derived from the event's index, with remainders deciding which optionals are present, so no
 * clock or random source is involved. sampleEvents() picks a payload builder by i % 3; the pull
 * request builder nests repositories, which in turn nest owner accounts. eventFeedJSON() converts
 * the records to a JSON tree, thins each payload in place and prints the tree.
 */
#include <boost/json/value_from.hpp>

#include "documents/document_text.hpp"
#include "documents/event_feed_model.hpp"
#include "response_model_baselines.hpp"  // Date as JSON

namespace BenchFeed {

namespace {

using namespace std::chrono_literals;

const ombrix::Date feedStart = ombrix::Date{} + ombrix::referenceDateSinceUnixEpoch + 757'382'400s;

// Actors use 0 to 29 and repository owners 101 to 129, so the two groups share no id or login.
Account account(int i) {
  Account user;
  user.id = 583'231 + i * 7'919;
  user.login = "dev-" + std::to_string(i);
  if (i % 3 != 0)
    user.avatarUrl = "https://avatars.example.com/u/" + std::to_string(user.id) + "?v=4";
  user.siteAdmin = i % 11 == 0;
  if (i % 2 == 0) user.profile.displayName = "Developer " + std::to_string(i);
  if (i % 5 == 0) user.profile.bio = "Builds \"fast\" things\nand tests them";
  // A hex escape runs on through every hex digit; \xBC ends here only because r is not one.
  user.profile.location.city = i % 2 == 0 ? "Z\xC3\xBCrich" : "Lisbon";
  // Remainder 1 means an odd i, so a region appears only beside Lisbon.
  if (i % 4 == 1) user.profile.location.region = "Lisboa";
  user.profile.location.countryCode = i % 2 == 0 ? "CH" : "PT";
  user.profile.location.point = {47.3769 - i * 0.01, 8.5417 + i * 0.02};
  return user;
}

Repository repository(int i) {
  Repository repo;
  repo.id = 702'455'112 + i;
  repo.fullName = "acme/service-" + std::to_string(i % 4);
  // Pull requests have i % 3 == 1, so their head repository has a description and their base,
  // built from i + 1, has none.
  if (i % 3 == 1) repo.description = "The service behind the public API";
  repo.isPrivate = i % 6 == 0;
  repo.stars = 1'204 + i * 13;
  repo.owner = account(i + 100);
  return repo;
}

Payload pushPayload(int i) {
  Payload payload;
  payload.ref = "refs/heads/main";
  // One digit is appended here and three to `head` (100 + i), which keeps both hashes at 40
  // characters.
  payload.before = "6d3f0a1c9e8b7a6f5e4d3c2b1a0f9e8d7c6b5a4" + std::to_string(i % 10);
  payload.head = "a1b2c3d4e5f60718293a4b5c6d7e8f9012345" + std::to_string(100 + i);
  // The optional must hold a vector before the loop can push through it.
  payload.commits.emplace();
  for (int c = 0; c < 1 + i % 3; ++c) {
    payload.commits->push_back({"f00dfeedbeefcafe0123456789abcdef0123456" + std::to_string(c),
                                "Fix the retry loop (#" + std::to_string(4'000 + i) + ")",
                                c % 2 == 0});
  }
  payload.size = static_cast<std::int64_t>(payload.commits->size());
  return payload;
}

Payload pullRequestPayload(int i) {
  Payload payload;
  payload.action = i % 2 == 0 ? "opened" : "closed";
  payload.number = 1'800 + i;
  PullRequest& pull = payload.pullRequest.emplace();
  pull.id = 3'141'592'653 + i;
  pull.number = *payload.number;
  pull.title = "Decode the feed in one pass";
  pull.state = i % 2 == 0 ? "open" : "closed";
  // sampleEvents() calls this with i % 3 == 1, so the body stays absent and is written as null.
  if (i % 3 == 0) pull.body = "Replaces the two-pass reader.\n\nCloses #12.";
  if (i % 2 == 1) pull.mergedAt = feedStart + std::chrono::minutes(i * 17) + 500ms;
  pull.head = {"feature/one-pass-" + std::to_string(i), "0badc0de" + std::to_string(i),
               repository(i)};
  pull.base = {"main", "c0ffee00" + std::to_string(i), repository(i + 1)};
  return payload;
}

Payload issueCommentPayload(int i) {
  Payload payload;
  payload.action = "created";
  Issue& issue = payload.issue.emplace();
  issue.id = 2'718'281'828 + i;
  issue.number = 950 + i;
  issue.title = "Timeouts on the events endpoint";
  issue.labels = {"bug", i % 2 == 0 ? "p1" : "p2"};
  if (i % 4 == 0) issue.closedAt = feedStart + std::chrono::hours(i);
  payload.comment =
      Comment{5'000'000'000 + i, "Seen again at 03:14 UTC \xE2\x80\x94 see the trace.",
              feedStart + std::chrono::seconds(i * 61)};
  return payload;
}

}  // namespace

std::vector<Event> sampleEvents() {
  std::vector<Event> events;
  for (int i = 0; i < 30; ++i) {
    Event event;
    // An odd base plus an even step keeps every id odd, and doubles between 2^53 and 2^54 hold
    // only even integers.
    event.id = 9'007'199'254'740'993 + i * 2;  // beyond 2^53: not exact as a double
    event.actor = account(i);
    event.repo = {702'455'112 + i % 4, "acme/service-" + std::to_string(i % 4)};
    switch (i % 3) {
      case 0:
        event.type = pushEvent;
        event.payload = pushPayload(i);
        break;
      case 1:
        event.type = pullRequestEvent;
        event.payload = pullRequestPayload(i);
        break;
      default: event.type = issueCommentEvent; event.payload = issueCommentPayload(i);
    }
    event.isPublic = i % 7 != 0;
    event.createdAt = feedStart + std::chrono::seconds(i * 37) + 250ms;
    if (i % 2 == 0) event.org = RepositoryRef{9'919'191, "acme"};
    events.push_back(std::move(event));
  }
  return events;
}

std::string eventFeedJSON(const std::vector<Event>& events) {
  boost::json::value json = boost::json::value_from(events);
  for (boost::json::value& event : json.as_array()) {
    // Only the payload's own members are filtered; nulls deeper down, such as a pull request's
    // body, stay. A push keeps five of the ten members, the other two types three each.
    boost::json::value& payload = event.as_object().at("payload");
    boost::json::object present;  // erase() would move the last member into the gap
    for (const auto& member : payload.as_object())
      if (!member.value().is_null()) present.emplace(member.key(), member.value());
    // Assigned after the loop, because it destroys the members the loop reads.
    payload = std::move(present);
  }
  return BenchDocuments::compactText(json);
}

}  // namespace BenchFeed
