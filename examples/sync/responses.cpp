#include "sync/responses.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>
#include <variant>

#include <boost/json/value.hpp>

#include "ombrix/json/decode.hpp"
#include "ombrix/json/decoder_error.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/json/parse.hpp"
#include "ombrix/json/text_location.hpp"

namespace Sync {

namespace {

// The types a file may name, in the order of Response's alternatives.
constexpr std::string_view typeNames[] = {"article", "product", "promotion"};

// The parser's message is "JSON parsing failed at line <l>, column <c>: <reason>"; the place is
// named as a compiler names one, "<file>:<line>:<column>", where the parser located it.
[[noreturn]] void raiseParseError(const ombrix::json::ParseError& error, std::string_view text,
                                  std::string_view file) {
  const std::string_view message = error.what();
  const std::size_t colon = message.find(": ");
  const std::string_view reason =
      colon == std::string_view::npos ? message : message.substr(colon + 2);
  const ombrix::json::TextLocation at =
      error.location() ? *error.location() : ombrix::json::locate(text, text.size());
  throw InputError(std::string(file) + ":" + std::to_string(at.line) + ":" +
                   std::to_string(at.column) + ": " + std::string(reason));
}

template <std::size_t I = 0>
Response decodeAs(std::size_t type, const boost::json::value& json) {
  if constexpr (I + 1 < std::variant_size_v<Response>) {
    if (type != I) return decodeAs<I + 1>(type, json);
  }
  return ombrix::json::decode<std::variant_alternative_t<I, Response>>(json);
}

Response decodeElement(const boost::json::value& element, std::size_t position,
                       std::string_view file) {
  // The place is spelled only for a message: most elements never need it.
  const auto where = [&] { return std::string(file) + ": response " + std::to_string(position); };
  const boost::json::object* object = element.if_object();
  if (object == nullptr) throw InputError(where() + ": not an object");
  const boost::json::value* type = object->if_contains("type");
  const auto known = type != nullptr && type->is_string()
                         ? std::ranges::find(typeNames, std::string_view(type->get_string()))
                         : std::end(typeNames);
  if (known == std::end(typeNames)) {
    throw InputError(where() + ", member type: expected \"article\", \"product\" or \"promotion\"");
  }
  const auto typed = [&] { return where() + " (" + std::string(*known) + ")"; };
  const boost::json::value* response = object->if_contains("response");
  if (response == nullptr) throw InputError(typed() + ", member response: missing");
  try {
    return decodeAs(static_cast<std::size_t>(known - std::begin(typeNames)), *response);
  } catch (const ombrix::json::DecoderError& error) {
    throw InputError(
        typed() + ", member " +
        (error.codingPath().empty() ? std::string("(the response itself)") : error.codingPath()) +
        ": " + error.reason());
  }
}

// An element as a file usually holds it, {"type": "<a type's name>", "response": {...}}, up to
// its response: the response is read straight from the text into a new last element of
// `responses`, its type known before it starts. The offset after the response, or nullopt for
// any other element, or one that fails (the list then holds a part of it, and is dropped).
template <std::size_t I = 0>
std::optional<std::size_t> readUsualResponseAs(std::size_t type, std::string_view text,
                                               std::size_t responseStart,
                                               std::vector<Response>& responses) {
  if constexpr (I + 1 < std::variant_size_v<Response>) {
    if (type != I) return readUsualResponseAs<I + 1>(type, text, responseStart, responses);
  }
  auto& response = std::get<I>(responses.emplace_back(std::in_place_index<I>));
  const std::optional<std::size_t> read =
      ombrix::json::decodeLeading(text.substr(responseStart), response);
  if (!read) return std::nullopt;
  return responseStart + *read;
}

std::optional<std::size_t> readUsualResponse(std::string_view text,
                                             std::vector<Response>& responses) {
  constexpr std::string_view before = R"({"type": ")";
  constexpr std::string_view after = R"(", "response": )";
  if (!text.starts_with(before)) return std::nullopt;
  const std::string_view rest = text.substr(before.size());
  const auto known = std::ranges::find_if(typeNames, [&](std::string_view name) {
    return rest.starts_with(name) && rest.substr(name.size()).starts_with(after);
  });
  if (known == std::end(typeNames)) return std::nullopt;
  return readUsualResponseAs(static_cast<std::size_t>(known - std::begin(typeNames)), text,
                             before.size() + known->size() + after.size(), responses);
}

// Reads a document shaped exactly {"responses": [{...}, {...}, ...]} of usual elements in one
// pass, each response straight from the text; nullopt for anything else (another member, an
// element of another shape, one that fails), which the whole document's tree then reads, with
// its messages and places.
class UsualDocumentReader {
 public:
  explicit UsualDocumentReader(std::string_view text) : text_(text) {}

  std::optional<std::vector<Response>> read() {
    std::vector<Response> responses;
    if (!(token('{') && literal("\"responses\"") && token(':') && token('['))) return std::nullopt;
    if (!token(']')) {
      const std::size_t listStart = at_;
      do {
        skipWhitespace();
        const std::optional<std::size_t> element = readUsualResponse(text_.substr(at_), responses);
        if (!element) return std::nullopt;
        at_ += *element;
        if (!token('}')) return std::nullopt;  // the element's end
        if (responses.size() == sampledResponses) reserveFor(responses, listStart);
      } while (token(','));
      if (!token(']')) return std::nullopt;
    }
    if (!token('}')) return std::nullopt;
    skipWhitespace();
    if (at_ != text_.size()) return std::nullopt;
    return responses;
  }

 private:
  // The list is reserved once, for as many responses as the rest of the text holds if they are
  // about as long as the first ones, so that a long file's list is not moved as it grows; never
  // for more bytes than the text has (the first responses may be unusually short).
  static constexpr std::size_t sampledResponses = 64;
  void reserveFor(std::vector<Response>& responses, std::size_t listStart) const {
    const double bytesEach =
        static_cast<double>(at_ - listStart) / static_cast<double>(responses.size());
    const double expected = static_cast<double>(text_.size() - listStart) / bytesEach * 1.125;
    responses.reserve(std::min(static_cast<std::size_t>(expected) + 1,
                               std::max(responses.size(), text_.size() / sizeof(Response))));
  }

  void skipWhitespace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  bool token(char c) {
    skipWhitespace();
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool literal(std::string_view word) {
    skipWhitespace();
    if (!text_.substr(at_).starts_with(word)) return false;
    at_ += word.size();
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<Response> readResponsesAsOneDocument(std::string_view text, std::string_view file) {
  boost::json::value document;
  try {
    document = ombrix::json::parse(text);
  } catch (const ombrix::json::ParseError& error) {
    raiseParseError(error, text, file);
  }
  const boost::json::object* top = document.if_object();
  const boost::json::value* list = top != nullptr ? top->if_contains("responses") : nullptr;
  if (list == nullptr || !list->is_array()) {
    throw InputError(std::string(file) + ": expected an object with a \"responses\" array");
  }
  std::vector<Response> responses;
  responses.reserve(list->get_array().size());
  for (const boost::json::value& element : list->get_array()) {
    responses.push_back(decodeElement(element, responses.size() + 1, file));
  }
  return responses;
}

std::string_view typeName(const Response& response) { return typeNames[response.index()]; }

std::vector<Response> readResponses(std::string_view text, std::string_view file) {
  if (std::optional<std::vector<Response>> usual = UsualDocumentReader(text).read()) {
    return std::move(*usual);
  }
  return readResponsesAsOneDocument(text, file);
}

std::vector<Response> readResponsesFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    throw InputError(file.string() + ": cannot be read (" +
                     (std::filesystem::exists(file, ec) ? "not a file" : "no such file") + ")");
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) throw InputError(file.string() + ": cannot be read");
  return readResponses(text.view(), file.string());
}

std::string writeResponses(const std::vector<Response>& responses) {
  std::string text = "{\"responses\": [\n";
  for (std::size_t i = 0; i < responses.size(); ++i) {
    text += "{\"type\": \"" + std::string(typeName(responses[i])) + "\", \"response\": ";
    text += std::visit([](const auto& dto) { return ombrix::json::encode(dto); }, responses[i]);
    text += i + 1 < responses.size() ? "},\n" : "}\n";
  }
  return text + "]}\n";
}

}  // namespace Sync
