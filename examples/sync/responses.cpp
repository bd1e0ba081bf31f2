#include "sync/responses.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>
#include <variant>

#include <boost/describe/class.hpp>
#include <boost/json/value.hpp>

#include "ombrix/json/decode.hpp"
#include "ombrix/json/decoder_error.hpp"
#include "ombrix/json/encode.hpp"
#include "ombrix/json/parse.hpp"

namespace Sync {

namespace {

// The types a file may name, in the order of Response's alternatives.
constexpr std::string_view typeNames[] = {"article", "product", "promotion"};

// "<file>:<line>:<column>" of a byte offset (lines and columns count from 1, columns in bytes).
std::string place(std::string_view text, std::string_view file, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line = 1 + static_cast<std::size_t>(std::ranges::count(before, '\n'));
  const std::size_t lineStart = before.rfind('\n');
  const std::size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
  return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// The parser's message is "JSON parsing failed at line <l>, column <c>: <reason>", its place
// counted in the parsed text; `base`: where that text starts in `text`.
[[noreturn]] void raiseParseError(const ombrix::json::ParseError& error, std::string_view text,
                                  std::string_view file, std::size_t base = 0) {
  const std::string_view message = error.what();
  const std::size_t colon = message.find(": ");
  const std::string_view reason =
      colon == std::string_view::npos ? message : message.substr(colon + 2);
  const std::size_t offset = error.location() ? error.location()->offset : text.size() - base;
  throw InputError(place(text, file, base + offset) + ": " + std::string(reason));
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

// An element as a file usually holds it, its type first: the response can then be read
// straight from the element's text, its type known before it starts.
template <class DTO>
struct TypedElement {
  std::string type;
  DTO response;
  BOOST_DESCRIBE_CLASS(TypedElement, (), (type, response), (), ())
};

template <std::size_t I = 0>
std::optional<Response> decodeDirectlyAs(std::size_t type, std::string_view element) {
  if constexpr (I + 1 < std::variant_size_v<Response>) {
    if (type != I) return decodeDirectlyAs<I + 1>(type, element);
  }
  try {
    auto typed =
        ombrix::json::decode<TypedElement<std::variant_alternative_t<I, Response>>>(element);
    if (typed.type != typeNames[I]) return std::nullopt;
    return Response(std::in_place_index<I>, std::move(typed.response));
  } catch (const ombrix::json::ParseError&) {
    return std::nullopt;  // decodeElement names the place
  } catch (const ombrix::json::DecoderError&) {
    return std::nullopt;
  }
}

// The response of an element that begins {"type": "<a type's name>", read by the decoder
// straight from its text (which most elements allow, with no document tree); nullopt for any
// other element, or one that fails, which decodeElement then reads again to name the place.
std::optional<Response> decodeUsualElement(std::string_view element) {
  constexpr std::string_view start = R"({"type": ")";
  if (!element.starts_with(start)) return std::nullopt;
  const std::string_view rest = element.substr(start.size());
  const auto known = std::ranges::find_if(typeNames, [&](std::string_view name) {
    return rest.starts_with(name) && rest.substr(name.size()).starts_with('"');
  });
  if (known == std::end(typeNames)) return std::nullopt;
  return decodeDirectlyAs(static_cast<std::size_t>(known - std::begin(typeNames)), element);
}

// Finds the elements of a document shaped exactly {"responses": [{...}, {...}, ...]}, so that
// each is parsed and decoded on its own: a small tree at a time is faster to build and free than
// the whole file's. Only strings and brackets are followed; the elements' contents are checked
// by the parser afterwards. Anything else (another member, an element that is not an object,
// unbalanced brackets, nesting near the parser's limit) gives nullopt, and the whole document
// is parsed instead, with that parser's messages.
class ElementSplitter {
 public:
  explicit ElementSplitter(std::string_view text) : text_(text) {}

  std::optional<std::vector<std::string_view>> split() {
    std::vector<std::string_view> elements;
    if (!(token('{') && literal("\"responses\"") && token(':') && token('['))) return std::nullopt;
    skipWhitespace();
    if (peek() == ']') {
      ++at_;
    } else {
      while (true) {
        skipWhitespace();
        const std::size_t start = at_;
        if (!skipObject()) return std::nullopt;
        elements.push_back(text_.substr(start, at_ - start));
        if (token(',')) continue;
        if (!token(']')) return std::nullopt;
        break;
      }
    }
    if (!token('}')) return std::nullopt;
    skipWhitespace();
    if (at_ != text_.size()) return std::nullopt;
    return elements;
  }

 private:
  static constexpr std::size_t maxDepth = ombrix::json::maxParseDepth - 8;

  [[nodiscard]] char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void skipWhitespace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  bool token(char c) {
    skipWhitespace();
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  bool literal(std::string_view word) {
    skipWhitespace();
    if (!text_.substr(at_).starts_with(word)) return false;
    at_ += word.size();
    return true;
  }
  bool skipObject() {
    if (peek() != '{') return false;
    std::string closers;
    do {
      if (at_ >= text_.size()) return false;
      const char c = text_[at_++];
      if (c == '"') {
        while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
        if (at_ >= text_.size()) return false;
        ++at_;
      } else if (c == '{' || c == '[') {
        if (closers.size() >= maxDepth) return false;
        closers.push_back(c == '{' ? '}' : ']');
      } else if (c == '}' || c == ']') {
        if (closers.back() != c) return false;
        closers.pop_back();
      }
    } while (!closers.empty());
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
  const std::optional<std::vector<std::string_view>> elements = ElementSplitter(text).split();
  if (!elements) return readResponsesAsOneDocument(text, file);
  std::vector<Response> responses;
  responses.reserve(elements->size());
  for (const std::string_view element : *elements) {
    if (std::optional<Response> direct = decodeUsualElement(element)) {
      responses.push_back(std::move(*direct));
      continue;
    }
    boost::json::value json;
    try {
      json = ombrix::json::parse(element);
    } catch (const ombrix::json::ParseError& error) {
      // The whole text names the place (line and column in the file).
      raiseParseError(error, text, file, static_cast<std::size_t>(element.data() - text.data()));
    }
    responses.push_back(decodeElement(json, responses.size() + 1, file));
  }
  return responses;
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
