/*
 * Resolves, compares and redacts URLs. resolveUrl and sameOrigin go through libcurl's URL parser
 * and give nothing or false when it refuses the text. redactUrl works on the raw text instead, so
 * it also takes a URL the parser would refuse and leaves the bytes it does not hide unchanged.
 */
#include "ombrix/hostkit/http/http_url.hpp"

#include <algorithm>
#include <memory>
#include <tuple>

#include <curl/curl.h>

namespace ombrix::hostkit {
namespace {

constexpr std::string_view hidden = "[REDACTED]";

struct UrlDeleter {
  void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Gives an empty handle when libcurl refuses the text, which with flags 0 includes a URL without a
// scheme.
UrlHandle parse(std::string_view text) {
  UrlHandle url(curl_url());
  if (!url) return nullptr;
  const std::string copy(text);
  if (curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return nullptr;
  return url;
}

// Copies the part so that libcurl's own string can be freed here; a missing part gives nothing.
std::optional<std::string> part(const UrlHandle& url, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url.get(), which, &text, flags) != CURLUE_OK) return std::nullopt;
  std::string result(text);
  curl_free(text);
  return result;
}

bool isHttp(const UrlHandle& url) {
  const auto scheme = part(url, CURLUPART_SCHEME);
  return scheme == "http" || scheme == "https";
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A query parameter's name, percent-decoded ('+' as a space) and in lower case.
std::string decodedName(std::string_view name) {
  std::string decoded;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // "%54oken" gives "token": 5 * 16 + 4 is 84, 'T', then lowered. A '%' without two hex digits
    // stays, and "%2B" yields a real '+', not a space.
    if (name[i] == '%' && i + 2 < name.size() && hexValue(name[i + 1]) >= 0 &&
        hexValue(name[i + 2]) >= 0) {
      decoded += lower(static_cast<char>(hexValue(name[i + 1]) * 16 + hexValue(name[i + 2])));
      i += 2;
    } else {
      decoded += name[i] == '+' ? ' ' : lower(name[i]);
    }
  }
  return decoded;
}

bool named(std::string_view name, const std::vector<std::string>& names) {
  const std::string decoded = decodedName(name);
  return std::any_of(names.begin(), names.end(), [&](const std::string& candidate) {
    // The sizes must match first, because std::equal reads as many characters of decoded as
    // candidate has.
    return candidate.size() == decoded.size() &&
           std::equal(candidate.begin(), candidate.end(), decoded.begin(),
                      [](char a, char b) { return lower(a) == b; });
  });
}

// With "token" among the names, "a=1&token=x" becomes "a=1&token=[REDACTED]". The name keeps its
// spelling, and a parameter without '=' is copied whole.
void appendRedactedQuery(std::string& out, std::string_view query,
                         const std::vector<std::string>& names) {
  while (true) {
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view parameter = query.substr(0, end);
    const std::size_t equals = parameter.find('=');
    const std::string_view name = parameter.substr(0, equals);
    if (equals != std::string_view::npos && named(name, names)) {
      out += name;
      out += '=';
      out += hidden;
    } else {
      out += parameter;
    }
    if (end == query.size()) return;
    out += '&';
    query.remove_prefix(end + 1);
  }
}

}  // namespace

std::optional<std::string> resolveUrl(std::string_view base, std::string_view reference) {
  UrlHandle url = parse(base);
  if (!url) return std::nullopt;
  const std::string copy(reference);
  // Setting a URL on a handle that holds one resolves it against that one: "c" on path "/a/b"
  // gives "/a/c". The scheme is checked afterwards because an absolute reference can replace it.
  if (curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK || !isHttp(url)) {
    return std::nullopt;
  }
  return part(url, CURLUPART_URL);
}

bool sameOrigin(std::string_view a, std::string_view b) {
  const UrlHandle first = parse(a), second = parse(b);
  if (!first || !second) return false;
  // CURLU_DEFAULT_PORT fills in the scheme's port, so an https URL without a port equals one that
  // says 443.
  const auto origin = [](const UrlHandle& url) {
    return std::tuple(part(url, CURLUPART_SCHEME), part(url, CURLUPART_HOST),
                      part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT));
  };
  return origin(first) == origin(second);
}

std::string redactUrl(std::string_view url, const std::vector<std::string>& parameterNames) {
  std::string out;
  out.reserve(url.size() + hidden.size());
  // User information: between "//" and the '@' that ends it, before the path begins; only
  // when the "//" begins the authority (not inside a relative URL's path or query).
  if (const std::size_t authority = url.find("//");
      authority != std::string_view::npos && authority == url.find_first_of("/?#")) {
    const std::size_t start = authority + 2;
    const std::size_t pathStart = std::min(url.find_first_of("/?#", start), url.size());
    const std::size_t at = url.substr(0, pathStart).rfind('@');
    if (at != std::string_view::npos && at >= start) {
      out += url.substr(0, start);
      out += hidden;
      url.remove_prefix(at);
    }
  }
  const std::size_t question = url.find('?');
  if (question == std::string_view::npos || parameterNames.empty()) {
    out += url;
    return out;
  }
  const std::size_t fragment = std::min(url.find('#', question), url.size());
  out += url.substr(0, question + 1);
  appendRedactedQuery(out, url.substr(question + 1, fragment - question - 1), parameterNames);
  out += url.substr(fragment);
  return out;
}

}  // namespace ombrix::hostkit
