#include "ombrix/logging/detail/empty_field_walk.hpp"

#include <charconv>
#include <unordered_map>

namespace ombrix::detail {

// The frames deeper than shallowDepth, by node. A node can be on the path twice when it was
// reached by value both times (pointers to it are not followed again), hence a multimap.
class EmptyFieldWalk::DeepFrameIndex {
 public:
  void add(const WalkFrame& frame) { frames_.emplace(frame.node, frame.step); }

  // Erases one matching entry only: when the same node and step are on the path twice, the outer
  // frame must still be found after the inner one is left.
  void remove(const WalkFrame& frame) noexcept {
    auto [first, last] = frames_.equal_range(frame.node);
    for (; first != last; ++first) {
      if (first->second == frame.step) {
        frames_.erase(first);
        return;
      }
    }
  }

  // The step must match as well as the address, because an object and its first member can share
  // an address.
  [[nodiscard]] bool contains(const void* node, WalkFrame::Step step) const {
    auto [first, last] = frames_.equal_range(node);
    return std::any_of(first, last, [step](const auto& entry) { return entry.second == step; });
  }

 private:
  std::unordered_multimap<const void*, WalkFrame::Step> frames_;
};

EmptyFieldWalk::EmptyFieldWalk(LineSink sink, EmptyFieldLimits limits)
    : sink_(sink),
      limits_(limits),
      frameArena_(shallowFrames_, sizeof shallowFrames_, std::pmr::new_delete_resource()),
      frames_(&frameArena_) {
  frames_.reserve(shallowDepth);
}

// Defined here because destroying the index through its unique_ptr needs the complete
// DeepFrameIndex type.
EmptyFieldWalk::~EmptyFieldWalk() = default;

bool EmptyFieldWalk::isOnDeepPath(const void* node, WalkFrame::Step step) {
  if (deepFrames_ == nullptr) {
    deepFrames_ = std::make_unique<DeepFrameIndex>();
    // The index starts from the deep frames already on the path; shallow ones are left out, so it
    // cannot answer for them.
    for (std::size_t i = shallowDepth; i < frames_.size(); ++i) deepFrames_->add(frames_[i]);
  }
  return deepFrames_->contains(node, step);
}

// Like forgetDeep, uses the index without a null check, so isOnDeepPath must have built it before.
void EmptyFieldWalk::rememberDeep(const WalkFrame& frame) { deepFrames_->add(frame); }

void EmptyFieldWalk::forgetDeep(const WalkFrame& frame) noexcept { deepFrames_->remove(frame); }

void EmptyFieldWalk::report(PathSegment segment, Finding finding) {
  if (stopped_) return;
  if (linesWritten_ == limits_.maxLines) {
    ++linesLeftOut_;
    return;
  }
  ++linesWritten_;
  line_.assign("- '");
  const std::size_t pathStart = line_.size();
  const auto append = [this, pathStart](const PathSegment& step) {
    if (line_.size() > pathStart) line_ += '.';
    if (!step.positional) {
      line_ += step.label;
      return;
    }
    char digits[24];
    char* end = std::to_chars(std::begin(digits), std::end(digits), step.position).ptr;
    line_ += '[';
    line_.append(digits, end);
    line_ += ']';
  };
  for (const WalkFrame& frame : frames_) append(frame.segment);
  append(segment);
  line_ += finding == Finding::absent ? "' resolved to nil." : "' is an empty collection.";
  sink_(line_);
}

void EmptyFieldWalk::reportLimits() {
  if (!stopped() && linesLeftOut_ == 0) return;
  const auto decimal = [](std::size_t number) {
    char digits[24];
    return std::string(std::begin(digits),
                       std::to_chars(std::begin(digits), std::end(digits), number).ptr);
  };
  if (stopped()) {
    line_.assign("- (The walk stopped after ")
        .append(decimal(limits_.maxValues))
        .append(" values: ");
    if (linesLeftOut_ != 0) {
      line_.append(decimal(linesLeftOut_))
          .append(" more fields were missing or empty up to there, and ");
    }
    line_.append("the rest of the response was not checked.)");
  } else {
    line_.assign("- (")
        .append(decimal(linesLeftOut_))
        .append(" more fields were missing or empty; this report lists the first ")
        .append(decimal(limits_.maxLines))
        .append(".)");
  }
  sink_(line_);
}

}  // namespace ombrix::detail
