#pragma once
// The sync's responses fetched from a backend over HTTP: the first page and every page its
// links lead to, each decoded as it arrives, with a conditional request for the first page.
//
// A page is a responses file (responses.hpp) with a link to the next one:
//
//   {"responses": [...], "next": "/responses?page=2"}   absolute or relative; absent or null
//                                                       on the last page
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/hostkit/http/http_client.hpp"
#include "ombrix/platform/user_defaults_protocol.hpp"
#include "sync/responses.hpp"
#include "sync/sync.hpp"

namespace Sync {

// What the first page's response said of its version, sent back on the next sync.
struct PageValidators {
  std::optional<std::string> etag;          // sent as If-None-Match
  std::optional<std::string> lastModified;  // sent as If-Modified-Since

  friend bool operator==(const PageValidators&, const PageValidators&) = default;
};

struct FetchedPages {
  bool notModified = false;  // the first page answered 304: nothing else was fetched
  std::vector<Response> responses;
  std::size_t pages = 0;
  PageValidators validators;  // of the first page
};

// Every page, in order, before anything is stored. `known` makes the first request
// conditional. Throws HttpError when a page cannot be fetched, and InputError naming the
// page's URL (redacted) when it does not decode, its link is bad or leads back to a page
// already fetched, or a 304 answers a request that was not conditional.
[[nodiscard]] FetchedPages fetchPages(const ombrix::hostkit::HttpClient& client,
                                      const std::string& firstUrl,
                                      const ombrix::hostkit::HttpHeaders& headers,
                                      const std::optional<PageValidators>& known);

// The sync's pages from options.url with options.headers, conditional on the validators that
// the last successful sync of that URL kept in `defaults`.
[[nodiscard]] FetchedPages fetchSyncPages(const SyncOptions& options,
                                          const ombrix::UserDefaultsProtocol& defaults);
// Keeps the first page's validators for the next sync of options.url (the caller synchronizes
// the store, after the rows are stored). Keyed by the redacted URL: no secret of it is kept.
void keepSyncValidators(ombrix::UserDefaultsProtocol& defaults, const SyncOptions& options,
                        const PageValidators& validators);

// options.url as the log and the summary show it.
[[nodiscard]] std::string shownUrl(const SyncOptions& options);

}  // namespace Sync
