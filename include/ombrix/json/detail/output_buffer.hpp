#pragma once
// A growable byte buffer written through a raw cursor: callers ensure room for a run of
// writes once and then store bytes without further checks. The bytes live in a std::string
// (whose size is the room), so a finished text is handed over without a copy.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "ombrix/export.hpp"

namespace ombrix::json::detail {

class OMBRIX_API OutputBuffer {
 public:
  OutputBuffer() noexcept = default;
  // Starts with room for `capacity` bytes.
  explicit OutputBuffer(std::size_t capacity) { grow(capacity); }
  // Continues after `text`, in its memory (take() hands it back).
  explicit OutputBuffer(std::string&& text);
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Room for at least `bytes` more bytes; returns the cursor.
  char* ensure(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - cursor_) < bytes) grow(bytes);
    return cursor_;
  }
  // Moves the cursor to `position`, which lies within the room last ensured.
  void setCursor(char* position) noexcept { cursor_ = position; }

  void push(char c) {
    *ensure(1) = c;
    ++cursor_;
  }
  void append(std::string_view bytes) {
    std::memcpy(ensure(bytes.size()), bytes.data(), bytes.size());
    cursor_ += bytes.size();
  }

  [[nodiscard]] char* data() noexcept { return begin_; }
  [[nodiscard]] std::size_t size() const noexcept {
    return static_cast<std::size_t>(cursor_ - begin_);
  }
  [[nodiscard]] std::size_t capacity() const noexcept {
    return static_cast<std::size_t>(end_ - begin_);
  }
  [[nodiscard]] std::string_view view() const noexcept { return {begin_, size()}; }
  void clear() noexcept { cursor_ = begin_; }
  // The text written, as a string; the buffer is left empty.
  [[nodiscard]] std::string take() && noexcept;
  // The same, moved into a string of fitting capacity when the buffer is much larger than the
  // text (more than a quarter and 4 KiB beyond it), so that a caller keeping the text does not
  // keep the rest.
  [[nodiscard]] std::string takeFitting() &&;
  // Gives the memory back.
  void release() noexcept;

 private:
  void grow(std::size_t bytes);

  std::string storage_;
  char* begin_ = nullptr;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace ombrix::json::detail
