/*
 * Checks that a value can go into the defaults store: keys and texts must be valid UTF-8, and
 * containers may not nest beyond a limit. The requireStorable() overloads seed an explicit stack
 * of cursors, storageProblem() walks it depth first and returns the first broken rule as text, and
 * requireNoProblem() turns that text into a UserDefaultsError. The position given in a message is
 * worked out from the cursors still on the stack, so a value without problems pays nothing for it.
 */
#include "platform/user_defaults_rules.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/detail/utf8.hpp"
#include "ombrix/platform/user_defaults_error.hpp"
#include "ombrix/platform/user_defaults_protocol.hpp"
#include "platform/message_text.hpp"

namespace ombrix::detail {

// Notes the old length before appending, so pop() can cut the text back without searching for a
// slash. Escaping keeps a slash inside a token apart from a separator: the token a/b~c is appended
// as /a~1b~0c.
void JSONPointer::push(std::string_view token) {
  sizes_.push_back(text_.size());
  text_ += '/';
  for (const char c : token) {
    if (c == '~') {
      text_ += "~0";
    } else if (c == '/') {
      text_ += "~1";
    } else {
      text_ += c;
    }
  }
}

// Needs an earlier push() that has not been popped yet, since back() on an empty sizes_ is
// undefined.
void JSONPointer::pop() noexcept {
  text_.resize(sizes_.back());
  sizes_.pop_back();
}

std::string JSONPointer::where() const {
  return text_.empty() ? std::string() : " at " + escapedForMessage(text_);
}

std::string nestingTooDeepProblem() {
  return "arrays and dictionaries nest deeper than " +
         std::to_string(PropertyListValue::maxNestingDepth) + " levels";
}

namespace {

// One open array or dictionary of a depth-first walk.
class ContainerCursor {
 public:
  explicit ContainerCursor(const PropertyListValue& value) noexcept
      : ContainerCursor(value.get<PropertyListArray>(), value.get<PropertyListDictionary>()) {}
  ContainerCursor(const PropertyListArray* array, const PropertyListDictionary* dictionary) noexcept
      : array_(array), dictionary_(dictionary) {
    // Set for dictionaries alone; nextChild() and pushLastChild() test array_ first and so leave
    // next_ untouched for an array.
    if (dictionary_) next_ = dictionary_->begin();
  }
  [[nodiscard]] bool isContainer() const noexcept { return array_ || dictionary_; }

  // The next child, or null after the last one; `key` is its dictionary key, if any.
  const PropertyListValue* nextChild(const std::string*& key) noexcept {
    key = nullptr;
    if (array_) return index_ < array_->size() ? &(*array_)[index_++] : nullptr;
    if (next_ == dictionary_->end()) return nullptr;
    ++index_;
    key = &next_->first;
    return &(next_++)->second;
  }
  // Appends the token of the child last returned.
  void pushLastChild(JSONPointer& pointer) const {
    // Both positions already stand one past the child last returned, hence the step back. Valid
    // only after nextChild() has returned a child.
    if (array_) {
      pointer.push(index_ - 1);
    } else {
      pointer.push(std::prev(next_)->first);
    }
  }

 private:
  const PropertyListArray* array_;
  const PropertyListDictionary* dictionary_;
  std::size_t index_ = 0;
  PropertyListDictionary::const_iterator next_;
};

// " at /a/1" for the child last returned by the innermost cursor (or its container, with
// `ofContainer`).
std::string whereIn(const std::vector<ContainerCursor>& open, bool ofContainer) {
  JSONPointer pointer;
  // Each cursor adds one token. A bad key is reported against its dictionary, so the innermost
  // cursor, which stands at the offending entry, is left out: a bad key in the dictionary at /a
  // gives " at /a".
  const std::size_t count = ofContainer ? open.size() - 1 : open.size();
  for (std::size_t i = 0; i < count; ++i) open[i].pushLastChild(pointer);
  return pointer.where();
}

std::string invalidUTF8(std::string_view text) {
  const std::size_t at = firstInvalidUTF8(text);
  return at == std::string_view::npos ? std::string()
                                      : "is not valid UTF-8 at byte " + std::to_string(at);
}

// The first storage rule broken by `current` (if any) and what is left of the `open`
// containers, or "".
std::string storageProblem(std::vector<ContainerCursor>& open, const PropertyListValue* current) {
  for (;;) {
    if (current) {
      if (const auto* text = current->get<std::string>()) {
        if (auto problem = invalidUTF8(*text); !problem.empty()) {
          return "the text" + whereIn(open, false) + " " + problem;
        }
      }
      if (ContainerCursor cursor(*current); cursor.isContainer()) {
        // The open containers are the levels so far, so at the limit one more is refused, even an
        // empty one.
        if (open.size() == PropertyListValue::maxNestingDepth) return nestingTooDeepProblem();
        open.push_back(cursor);
      }
    }
    current = nullptr;
    // Drops finished containers until one yields a child. If the stack runs empty first, the walk
    // is over and no rule was broken.
    while (!current && !open.empty()) {
      const std::string* key = nullptr;
      current = open.back().nextChild(key);
      if (!current) {
        open.pop_back();
      } else if (key) {
        if (auto problem = invalidUTF8(*key); !problem.empty()) {
          return "the dictionary key " + quotedForMessage(*key) + whereIn(open, true) + " " +
                 problem;
        }
      }
    }
    if (!current) return {};
  }
}

void requireStorableKey(std::string_view key) {
  if (auto problem = invalidUTF8(key); !problem.empty()) {
    throw UserDefaultsError(UserDefaultsErrc::valueNotStorable,
                            "UserDefaults: cannot store a value under the key " +
                                quotedForMessage(key) + ": the key " + problem);
  }
}

void requireNoProblem(std::string_view key, std::vector<ContainerCursor> open,
                      const PropertyListValue* value) {
  // Checked before the value, so when both break a rule the error is about the key.
  requireStorableKey(key);
  if (const auto problem = storageProblem(open, value); !problem.empty()) {
    throw UserDefaultsError(
        UserDefaultsErrc::valueNotStorable,
        "UserDefaults: cannot store the value under key " + quotedForMessage(key) + ": " + problem);
  }
}

}  // namespace

void requireStorable(std::string_view key, const PropertyListValue& value) {
  requireNoProblem(key, {}, &value);
}

void requireStorable(std::string_view key, const PropertyListArray& array) {
  // The cursor points at the caller's array, so no PropertyListValue is built around it, and it
  // already counts as the first nesting level.
  requireNoProblem(key, {ContainerCursor(&array, nullptr)}, nullptr);
}

void requireStorable(std::string_view key, const PropertyListDictionary& dictionary) {
  requireNoProblem(key, {ContainerCursor(nullptr, &dictionary)}, nullptr);
}

}  // namespace ombrix::detail
