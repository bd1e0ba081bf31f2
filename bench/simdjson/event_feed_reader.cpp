/*
 * Turns the JSON text of an event feed, an array at its root, into Event records. readEvents
 * starts the shared parser, and readEvent fills one record per element, handing nested objects to
 * the smaller readers and picking the payload reader by the event's type. They all move one cursor
 * over the same text, so the order of the statements is the order the members must have in the
 * JSON, and a nested object has to be finished before its parent is read again. A missing member
 * throws, and no partial list is returned.
 */
#include "simdjson/ondemand_parser.hpp"

namespace ondemand_baseline {

namespace {

using namespace BenchFeed;

Account readAccount(ondemand::object object) {
  Account account;
  account.id = integer(object, "id");
  account.login = text(object, "login");
  // The key has to be there: null gives an empty optional, while a missing key throws.
  account.avatarUrl = nullable(object, "avatarUrl", readText);
  account.siteAdmin = boolean(object, "siteAdmin");
  ondemand::object profile = object.find_field("profile").get_object();
  account.profile.displayName = nullable(profile, "displayName", readText);
  account.profile.bio = nullable(profile, "bio", readText);
  ondemand::object location = profile.find_field("location").get_object();
  account.profile.location.city = text(location, "city");
  account.profile.location.region = nullable(location, "region", readText);
  account.profile.location.countryCode = text(location, "countryCode");
  ondemand::object point = location.find_field("point").get_object();
  // A braced list is evaluated left to right, so latitude is looked up before longitude, as
  // forward lookup needs. Plain function arguments would not guarantee that order.
  account.profile.location.point = {number(point, "latitude"), number(point, "longitude")};
  return account;
}

Repository readRepository(ondemand::object object) {
  Repository repository;
  repository.id = integer(object, "id");
  repository.fullName = text(object, "fullName");
  repository.description = nullable(object, "description", readText);
  repository.isPrivate = boolean(object, "isPrivate");
  repository.stars = integer(object, "stars");
  repository.owner = readAccount(object.find_field("owner").get_object());
  return repository;
}

Branch readBranch(ondemand::object object) {
  Branch branch;
  branch.ref = text(object, "ref");
  branch.sha = text(object, "sha");
  branch.repo = readRepository(object.find_field("repo").get_object());
  return branch;
}

RepositoryRef readRepositoryRef(ondemand::object object) {
  RepositoryRef ref;
  ref.id = integer(object, "id");
  ref.name = text(object, "name");
  return ref;
}

void readPush(ondemand::object object, Payload& payload) {
  payload.ref = text(object, "ref");
  payload.before = text(object, "before");
  payload.head = text(object, "head");
  payload.size = integer(object, "size");
  // emplace() runs before the loop, so an empty commits array leaves a present, empty vector
  // rather than no vector.
  std::vector<Commit>& commits = payload.commits.emplace();
  for (ondemand::value value : object.find_field("commits").get_array()) {
    ondemand::object commit = value.get_object();
    commits.push_back({text(commit, "sha"), text(commit, "message"), boolean(commit, "distinct")});
  }
}

void readPullRequest(ondemand::object object, Payload& payload) {
  payload.action = text(object, "action");
  payload.number = integer(object, "number");
  ondemand::object pull = object.find_field("pullRequest").get_object();
  PullRequest& request = payload.pullRequest.emplace();
  request.id = integer(pull, "id");
  request.number = integer(pull, "number");
  request.title = text(pull, "title");
  request.state = text(pull, "state");
  request.body = nullable(pull, "body", readText);
  request.mergedAt = nullable(pull, "mergedAt", readDate);
  // head is read to the end, down to its repository's owner, before base is looked up, because
  // both move the same cursor.
  request.head = readBranch(pull.find_field("head").get_object());
  request.base = readBranch(pull.find_field("base").get_object());
}

void readIssueComment(ondemand::object object, Payload& payload) {
  payload.action = text(object, "action");
  ondemand::object issueObject = object.find_field("issue").get_object();
  Issue& issue = payload.issue.emplace();
  issue.id = integer(issueObject, "id");
  issue.number = integer(issueObject, "number");
  issue.title = text(issueObject, "title");
  for (ondemand::value label : issueObject.find_field("labels").get_array())
    issue.labels.push_back(text(label));
  issue.closedAt = nullable(issueObject, "closedAt", readDate);
  // Looked up on the outer object once issue is done with. Members of issue that were not read,
  // such as any after closedAt, are skipped by this lookup.
  ondemand::object commentObject = object.find_field("comment").get_object();
  payload.comment = Comment{integer(commentObject, "id"), text(commentObject, "body"),
                            date(commentObject, "createdAt")};
}

Event readEvent(ondemand::object object) {
  Event event;
  event.id = integer(object, "id");
  event.type = text(object, "type");
  event.actor = readAccount(object.find_field("actor").get_object());
  event.repo = readRepositoryRef(object.find_field("repo").get_object());
  ondemand::object payload = object.find_field("payload").get_object();
  // The type stands before the payload in the text, so the members to expect are known before the
  // first of them is read.
  if (event.type == pushEvent) {
    readPush(payload, event.payload);
  } else if (event.type == pullRequestEvent) {
    readPullRequest(payload, event.payload);
  } else if (event.type == issueCommentEvent) {
    readIssueComment(payload, event.payload);
  } else {
    throw std::invalid_argument("unknown event type " + event.type);
  }
  event.isPublic = boolean(object, "isPublic");
  event.createdAt = date(object, "createdAt");
  // org must be present even when the event has none: null leaves event.org empty, and a missing
  // key throws in this conversion.
  ondemand::value org = object.find_field("org");
  if (!org.is_null()) event.org = readRepositoryRef(org.get_object());
  return event;
}

}  // namespace

std::vector<Event> Reader::readEvents(const PaddedText& json) {
  // The document points into json and the parser's buffers, so both must stay untouched until the
  // loop ends. The records keep their own strings, copied by text().
  ondemand::document document = parser_->iterate(json);
  std::vector<Event> events;
  for (ondemand::value event : document.get_array())
    events.push_back(readEvent(event.get_object()));
  return events;
}

}  // namespace ondemand_baseline
