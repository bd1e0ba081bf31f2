#pragma once
// The JSON errors that name where in the coded value they happened.
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "ombrix/detail/system_error_with_message.hpp"
#include "ombrix/export.hpp"

namespace ombrix::json::detail {

using ombrix::detail::SystemErrorWithMessage;

// A failure at a place in the coded value: what() is "<action> failed at <path>: <reason>",
// or "<action> failed: <reason>" at the top level. The path names members by their coding
// keys and elements by their index: "items[3].price". A key that is empty or holds '.', '[',
// ']', '"', '\' or a control character is quoted in brackets, '"' and '\' escaped with a '\'
// and control characters as \n, \t or \u00XX: totals["a.b"], totals["say \"hi\""]. A byte
// that is not UTF-8 is shown as \xNN, in either form: the path is always valid UTF-8.
class OMBRIX_API CodingPathError : public SystemErrorWithMessage {
 public:
  CodingPathError(std::error_code code, std::string_view action, std::string codingPath,
                  std::string reason);

  [[nodiscard]] const std::string& codingPath() const noexcept { return parts_->codingPath; }
  [[nodiscard]] const std::string& reason() const noexcept { return parts_->reason; }

 private:
  struct Parts {
    std::string codingPath;
    std::string reason;
  };
  std::shared_ptr<const Parts> parts_;
};

// A coding path built from the failing value outwards while the failure unwinds.
class OMBRIX_API CodingPath {
 public:
  void prependKey(std::string_view key);
  void prependIndex(std::size_t index);
  [[nodiscard]] const std::string& text() const noexcept { return text_; }
  [[nodiscard]] std::string take() && noexcept { return std::move(text_); }

 private:
  void prepend(std::string_view segment);
  std::string text_;
};

// How the encoder and the decoder fail inside the library: the failing value raises a
// CodingFailure, each enclosing member or element adds its key or index on the way out, and
// the entry point turns it into the public error with the whole coding path.
template <class Errc, class Error>
struct CodingFailure {
  Errc code;
  std::string reason;
  CodingPath path;

  [[nodiscard]] Error toError() && {
    return Error(code, std::move(path).take(), std::move(reason));
  }
};

}  // namespace ombrix::json::detail
