#pragma once
// A list endpoint for the decoding benchmarks: a top-level array of activity events, the way an
// events feed sends them. Each event's payload depends on its `type` (a push, a pull request,
// an issue comment); the record reads it as one record of optionals, only the members of its
// type present. 64-bit ids beyond what a double holds, members sent as null, and ten levels of
// nesting (array, event, payload, pull request, branch, repository, owner, profile, location,
// point). sampleEvents() builds the same list every time; eventFeedJSON() writes it compactly,
// null for an absent optional except inside a payload, which has only its type's members.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "ombrix/values/date.hpp"

namespace BenchFeed {

struct GeoPoint {
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};
BOOST_DESCRIBE_STRUCT(GeoPoint, (), (latitude, longitude))

struct Location {
  std::string city;
  std::optional<std::string> region;
  std::string countryCode;
  GeoPoint point;
  friend bool operator==(const Location&, const Location&) = default;
};
BOOST_DESCRIBE_STRUCT(Location, (), (city, region, countryCode, point))

struct Profile {
  std::optional<std::string> displayName;
  std::optional<std::string> bio;
  Location location;
  friend bool operator==(const Profile&, const Profile&) = default;
};
BOOST_DESCRIBE_STRUCT(Profile, (), (displayName, bio, location))

struct Account {
  std::int64_t id = 0;
  std::string login;
  std::optional<std::string> avatarUrl;
  bool siteAdmin = false;
  Profile profile;
  friend bool operator==(const Account&, const Account&) = default;
};
BOOST_DESCRIBE_STRUCT(Account, (), (id, login, avatarUrl, siteAdmin, profile))

struct Repository {
  std::int64_t id = 0;
  std::string fullName;
  std::optional<std::string> description;
  bool isPrivate = false;
  std::int64_t stars = 0;
  Account owner;
  friend bool operator==(const Repository&, const Repository&) = default;
};
BOOST_DESCRIBE_STRUCT(Repository, (), (id, fullName, description, isPrivate, stars, owner))

struct Branch {
  std::string ref;
  std::string sha;
  Repository repo;
  friend bool operator==(const Branch&, const Branch&) = default;
};
BOOST_DESCRIBE_STRUCT(Branch, (), (ref, sha, repo))

struct PullRequest {
  std::int64_t id = 0;
  std::int64_t number = 0;
  std::string title;
  std::string state;
  std::optional<std::string> body;
  std::optional<ombrix::Date> mergedAt;
  Branch head;
  Branch base;
  friend bool operator==(const PullRequest&, const PullRequest&) = default;
};
BOOST_DESCRIBE_STRUCT(PullRequest, (), (id, number, title, state, body, mergedAt, head, base))

struct Commit {
  std::string sha;
  std::string message;
  bool distinct = false;
  friend bool operator==(const Commit&, const Commit&) = default;
};
BOOST_DESCRIBE_STRUCT(Commit, (), (sha, message, distinct))

struct Issue {
  std::int64_t id = 0;
  std::int64_t number = 0;
  std::string title;
  std::vector<std::string> labels;
  std::optional<ombrix::Date> closedAt;
  friend bool operator==(const Issue&, const Issue&) = default;
};
BOOST_DESCRIBE_STRUCT(Issue, (), (id, number, title, labels, closedAt))

struct Comment {
  std::int64_t id = 0;
  std::string body;
  ombrix::Date createdAt;
  friend bool operator==(const Comment&, const Comment&) = default;
};
BOOST_DESCRIBE_STRUCT(Comment, (), (id, body, createdAt))

// The members of every payload type; an event has those of its type.
struct Payload {
  std::optional<std::string> action;           // pull request, issue comment
  std::optional<std::int64_t> number;          // pull request
  std::optional<PullRequest> pullRequest;      // pull request
  std::optional<std::string> ref;              // push
  std::optional<std::string> before;           // push
  std::optional<std::string> head;             // push
  std::optional<std::int64_t> size;            // push
  std::optional<std::vector<Commit>> commits;  // push
  std::optional<Issue> issue;                  // issue comment
  std::optional<Comment> comment;              // issue comment
  friend bool operator==(const Payload&, const Payload&) = default;
};
BOOST_DESCRIBE_STRUCT(Payload, (),
                      (action, number, pullRequest, ref, before, head, size, commits, issue,
                       comment))

struct RepositoryRef {
  std::int64_t id = 0;
  std::string name;
  friend bool operator==(const RepositoryRef&, const RepositoryRef&) = default;
};
BOOST_DESCRIBE_STRUCT(RepositoryRef, (), (id, name))

struct Event {
  std::int64_t id = 0;
  std::string type;
  Account actor;
  RepositoryRef repo;
  Payload payload;
  bool isPublic = false;
  ombrix::Date createdAt;
  std::optional<RepositoryRef> org;
  friend bool operator==(const Event&, const Event&) = default;
};
BOOST_DESCRIBE_STRUCT(Event, (), (id, type, actor, repo, payload, isPublic, createdAt, org))

inline constexpr const char* pushEvent = "PushEvent";
inline constexpr const char* pullRequestEvent = "PullRequestEvent";
inline constexpr const char* issueCommentEvent = "IssueCommentEvent";

std::vector<Event> sampleEvents();
std::string eventFeedJSON(const std::vector<Event>& events);

}  // namespace BenchFeed
