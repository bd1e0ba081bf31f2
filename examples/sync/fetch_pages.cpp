/*
 * Follows a chain of linked pages with GET requests: a body is decoded into one growing list, then
 * searched for the next URL, until a page gives no link. fetchSyncPages starts that loop with the
 * validators read from the defaults, and keepSyncValidators writes the new ones there afterwards;
 * the two share three keys. Fetching leaves the defaults untouched, so after a failure part way
 * the next sync still sends the old validators.
 */
#include "sync/fetch_pages.hpp"

#include <set>

#include "ombrix/hostkit/http/http_url.hpp"
#include "ombrix/json/parse.hpp"

namespace Sync {
namespace {

using ombrix::hostkit::HttpHeaders;
using ombrix::hostkit::redactUrl;

// A backend that links its pages in a circle would be fetched for ever.
constexpr std::size_t maxPages = 100'000;

constexpr std::string_view etagKey = "syncETag";
constexpr std::string_view lastModifiedKey = "syncLastModified";
// Names the URL the two validators above came from, so that they are not sent to a different one.
constexpr std::string_view validatorsUrlKey = "syncValidatorsURL";

std::optional<std::string> headerOf(const ombrix::hostkit::HttpResponse& response,
                                    std::string_view name) {
  const auto value = response.header(name);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

// The page's link to the next one, resolved against the page's own URL.
std::optional<std::string> nextLink(std::string_view text, const std::string& pageUrl,
                                    const std::string& shownUrl,
                                    const std::vector<std::string>& redactedParameters) {
  // as_object() holds because fetchPages first gives the same text to readResponses, which throws
  // unless the top level is an object; keep that order.
  const boost::json::value document = ombrix::json::parse(text);  // it decoded: it parses
  const boost::json::value* next = document.as_object().if_contains("next");
  if (next == nullptr || next->is_null()) return std::nullopt;
  if (!next->is_string()) throw InputError(shownUrl + ": member next: expected a URL or null");
  const auto url = ombrix::hostkit::resolveUrl(pageUrl, next->get_string());
  if (!url) {
    throw InputError(shownUrl + ": member next: not an http or https URL: \"" +
                     redactUrl(next->get_string(), redactedParameters) + "\"");
  }
  return url;
}

}  // namespace

FetchedPages fetchPages(const ombrix::hostkit::HttpClient& client, const std::string& firstUrl,
                        const HttpHeaders& headers, const std::optional<PageValidators>& known) {
  const auto& secretParameters = client.options().redactedQueryParameters;
  FetchedPages fetched;
  std::set<std::string> seen;
  std::optional<std::string> url = firstUrl;
  while (url) {
    const std::string shown = redactUrl(*url, secretParameters);
    // URLs are compared as exact text, so two spellings of one page pass this check and the page
    // limit ends such a chain. This URL is already in the set when its size is tested: page
    // 100,000 is fetched, and the next one throws before its request.
    if (!seen.insert(*url).second) throw InputError(shown + ": a page links back to this page");
    if (seen.size() > maxPages) {
      throw InputError(shown + ": more than " + std::to_string(maxPages) + " pages");
    }
    HttpHeaders request = headers;
    const bool first = fetched.pages == 0;
    if (first && known) {
      if (known->etag) request.emplace_back("If-None-Match", *known->etag);
      if (known->lastModified) request.emplace_back("If-Modified-Since", *known->lastModified);
    }
    const auto response = client.get(*url, std::move(request));
    if (response.status == 304) {
      // A 304 carries no page to decode, so it is accepted just for the first request when
      // validators were given; from a later page it would leave a gap in the list.
      if (!first || !known) throw InputError(shown + ": 304 Not Modified to a plain request");
      fetched.notModified = true;
      fetched.validators = *known;
      return fetched;
    }
    if (response.status != 200) {
      throw InputError(shown + ": HTTP status " + std::to_string(response.status) +
                       " where a page was expected");
    }
    if (first) {
      fetched.validators = {headerOf(response, "ETag"), headerOf(response, "Last-Modified")};
    }
    std::vector<Response> page = readResponses(response.body, shown);
    fetched.responses.insert(fetched.responses.end(), std::make_move_iterator(page.begin()),
                             std::make_move_iterator(page.end()));
    ++fetched.pages;
    url = nextLink(response.body, response.url, shown, client.options().redactedQueryParameters);
  }
  return fetched;
}

std::string shownUrl(const SyncOptions& options) {
  return redactUrl(options.url.value_or(""),
                   ombrix::hostkit::HttpClientOptions{}.redactedQueryParameters);
}

FetchedPages fetchSyncPages(const SyncOptions& options,
                            const ombrix::UserDefaultsProtocol& defaults) {
  std::optional<PageValidators> known;
  if (defaults.string(validatorsUrlKey) == shownUrl(options)) {
    known = PageValidators{defaults.string(etagKey), defaults.string(lastModifiedKey)};
    // With a stored URL but neither validator the request goes out plain, and an engaged `known`
    // would make fetchPages accept a 304 to it.
    if (!known->etag && !known->lastModified) known.reset();
  }
  return fetchPages(ombrix::hostkit::HttpClient(), options.url.value(), options.headers, known);
}

void keepSyncValidators(ombrix::UserDefaultsProtocol& defaults, const SyncOptions& options,
                        const PageValidators& validators) {
  defaults.set(ombrix::PropertyListValue(shownUrl(options)), validatorsUrlKey);
  const auto keep = [&](const std::optional<std::string>& value, std::string_view key) {
    if (value) {
      defaults.set(ombrix::PropertyListValue(*value), key);
    } else {
      // A validator missing from the new response is erased, or the old one would go out with the
      // next sync as if it belonged to this version.
      defaults.removeObject(key);
    }
  };
  keep(validators.etag, etagKey);
  keep(validators.lastModified, lastModifiedKey);
}

}  // namespace Sync
