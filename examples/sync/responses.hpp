#pragma once
// The file of backend responses the sync example reads, and the synthetic ones it generates.
//
// Format: a JSON object whose member "responses" is an array; each element names the DTO type
// of its response and holds it as the backend sent it:
//
//   {"responses": [
//   {"type": "article", "response": {"id": "article-1", "widgetType": "story", ...}},
//   {"type": "product", "response": {...}},
//   ...
//   ]}
//
// Types: "article" (ArticleDTO), "product" (ProductDTO), "promotion" (PromotionDTO). Members a
// DTO does not know are ignored; optional members may be missing or null.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sync/models.hpp"

namespace Sync {

using Response = std::variant<ArticleDTO, ProductDTO, PromotionDTO>;

// Bad input, with the place: "<file>:<line>:<column>: <reason>" for text that is not the
// format, "<file>: response <n> (<type>), member <path>: <reason>" for a response that does
// not decode (n counts from 1).
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Never throws anything but InputError (and std::bad_alloc). A file of the usual shape is
// read in one pass, each response straight from the text; the result is
// readResponsesAsOneDocument's, which words every failure.
[[nodiscard]] std::vector<Response> readResponses(std::string_view text, std::string_view file);
// The same, parsing the whole text before decoding any response.
[[nodiscard]] std::vector<Response> readResponsesAsOneDocument(std::string_view text,
                                                               std::string_view file);
// Also InputError naming the file when it cannot be read.
[[nodiscard]] std::vector<Response> readResponsesFile(const std::filesystem::path& file);

// The text of a responses file holding `responses`, one per line.
[[nodiscard]] std::string writeResponses(const std::vector<Response>& responses);

// `count` responses of all three types made from `seed`, with the gaps a real backend leaves
// (missing optionals, empty lists and maps, empty texts). The same seed gives the same
// responses on every machine.
[[nodiscard]] std::vector<Response> generateResponses(std::size_t count, std::uint64_t seed);

// "article", "product" or "promotion".
[[nodiscard]] std::string_view typeName(const Response& response);

}  // namespace Sync
