/*
 * Runs small tables of URLs through three helpers: one replaces secrets with [REDACTED], one
 * resolves a link against the URL of the page it came from, and one tells whether two URLs share
 * an origin. The helpers get plain strings and no server is needed. Text that is no URL is part of
 * the tables: redaction still works on it, resolving gives nullopt, and the origin comparison
 * gives false.
 */
#include "ombrix/hostkit/http/http_url.hpp"

#include <gtest/gtest.h>

namespace {

using ombrix::hostkit::redactUrl;
using ombrix::hostkit::resolveUrl;
using ombrix::hostkit::sameOrigin;

struct RedactionCase {
  std::string url;
  std::string redacted;
};

TEST(RedactUrl, HidesNamedParametersAndUserInformation) {
  const std::vector<std::string> names = {"token", "api_key"};
  // Names match whole, in any letter case and after percent-decoding: TOKEN and api%5Fkey are
  // hidden, tokens is kept, and each name stays as written. A parameter without a value has
  // nothing to hide. An @ marks user information only in the authority, not in a path or query.
  const RedactionCase cases[] = {
      {"https://h.example/a?page=2", "https://h.example/a?page=2"},
      {"https://h.example/a?token=s3cret&page=2", "https://h.example/a?token=[REDACTED]&page=2"},
      {"https://h.example/a?page=2&TOKEN=s3cret", "https://h.example/a?page=2&TOKEN=[REDACTED]"},
      {"https://h.example/a?api%5Fkey=s3cret#top", "https://h.example/a?api%5Fkey=[REDACTED]#top"},
      {"https://h.example/a?token=a&token=b",
       "https://h.example/a?token=[REDACTED]&token=[REDACTED]"},
      {"https://h.example/a?tokens=kept&token", "https://h.example/a?tokens=kept&token"},
      {"https://me:pw@h.example/a?token=s", "https://[REDACTED]@h.example/a?token=[REDACTED]"},
      {"https://h.example/a/b@c?x=1", "https://h.example/a/b@c?x=1"},
      {"not a url ?token=s", "not a url ?token=[REDACTED]"},
      {"/next?redirect=//a@b&token=s", "/next?redirect=//a@b&token=[REDACTED]"},
      {"//me:pw@h.example/a?token=s", "//[REDACTED]@h.example/a?token=[REDACTED]"},
  };
  for (const auto& c : cases) EXPECT_EQ(redactUrl(c.url, names), c.redacted) << c.url;
}

TEST(RedactUrl, WithoutNamesKeepsTheQuery) {
  EXPECT_EQ(redactUrl("http://h/a?token=s", {}), "http://h/a?token=s");
}

TEST(ResolveUrl, ResolvesLinksLikeABrowser) {
  const std::string base = "http://127.0.0.1:8080/api/responses?page=1&token=t";
  // A reference that is only a query replaces the base's whole query, so token=t is gone; "next"
  // replaces the last path segment. The ftp link gives nullopt although it is well formed.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/responses?page=2", "http://127.0.0.1:8080/responses?page=2"},
      {"?page=2", "http://127.0.0.1:8080/api/responses?page=2"},
      {"next", "http://127.0.0.1:8080/api/next"},
      {"https://other.example/p", "https://other.example/p"},
      {"ftp://other.example/p", std::nullopt},
  };
  for (const auto& [reference, expected] : cases) {
    EXPECT_EQ(resolveUrl(base, reference), expected) << reference;
  }
  EXPECT_EQ(resolveUrl("not a url", "/x"), std::nullopt);
}

TEST(SameOrigin, ComparesSchemeHostAndPort) {
  EXPECT_TRUE(sameOrigin("http://h.example/a", "http://h.example:80/b?c"));
  EXPECT_FALSE(sameOrigin("http://h.example/a", "https://h.example/a"));
  EXPECT_FALSE(sameOrigin("http://h.example/a", "http://h.example:81/a"));
  EXPECT_FALSE(sameOrigin("http://127.0.0.1/a", "http://localhost/a"));
  EXPECT_FALSE(sameOrigin("http://h.example/a", "not a url"));
}

}  // namespace
