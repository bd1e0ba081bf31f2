#pragma once
// The walk behind the empty-field report.
//
// collectEmptyFields(value, rootPath, sink) walks the reflection view of `value` depth first
// and calls sink(line) once per absent optional ("- '<path>' resolved to nil.") and per empty
// collection, dictionary or set ("- '<path>' is an empty collection."), in the order met.
// Nothing below a reported node is looked at. The line is valid only during the call. A
// MayBeAbsent member (absent by design) is never reported; a present one is walked in its
// place like a present optional.
//
// Bounds (EmptyFieldLimits): a value reached along many paths (an object shared by two
// pointers of every node of a chain) is walked once per path, so the walk's cost needs a bound
// apart from the value's size. It writes at most maxLines report lines, then only counts
// what it finds; it walks the children of at most maxValues values (records, collections,
// variants), then stops: what it would find after that is neither written nor counted. Either way
// the last line says so ("- (...)", see limitLine), so a bounded report is never mistaken for a
// whole one.
//
// Cost: types that can never yield a line (scalars, and records, entries and variants made only
// of them) are skipped at compile time. No path is built while walking: a line's path is put
// together from the walk's stack, in one reused buffer, when the line is written. A walk that
// finds nothing allocates nothing unless the value is nested deeper than shallowDepth levels.
//
// Safety: the walk keeps its own stack instead of recursing per level, so any depth fits in
// the thread's stack. A pointer (shared, unique or raw) whose target is an object the walk is
// already inside is not followed, which ends every cycle; an object reached along two paths
// without a cycle is walked on both.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/mp11/algorithm.hpp>
#include <boost/mp11/list.hpp>

#include "ombrix/export.hpp"
#include "ombrix/reflect/named_cases.hpp"
#include "ombrix/reflect/reflection_view.hpp"

namespace ombrix::detail {

template <class T>
consteval bool computeMayReport();

// Whether a value of T can ever yield a report line.
template <class T>
inline constexpr bool mayReport = computeMayReport<T>();

template <class Owner, template <class...> class List, class... Fields>
consteval bool anyFieldMayReport(List<Fields...>*) {
  return (mayReport<FieldType<Owner, Fields>> || ...);
}

template <class... Types>
consteval bool anyMayReport(boost::mp11::mp_list<Types...>*) {
  return (mayReport<Types> || ...);
}

template <class T>
consteval bool computeMayReport() {
  using View = ReflectionView<T>;  // names an unknown type in a readable error
  if constexpr (View::style != DisplayStyle::other) {
    return true;  // absent or empty is always possible
  } else if constexpr (viewKindOf<T>() == ViewKind::mayBeAbsent) {
    return mayReport<typename View::Wrapped>;  // never its absence, maybe what it holds
  } else if constexpr (viewKindOf<T>() == ViewKind::taggedVariant) {
    return anyMayReport(static_cast<ombrix::CasePayloadTypes<T>*>(nullptr));
  } else if constexpr (viewKindOf<T>() == ViewKind::record || viewKindOf<T>() == ViewKind::entry) {
    return anyFieldMayReport<T>(static_cast<typename View::Fields*>(nullptr));
  } else {
    return false;
  }
}

template <class Owner>
struct FieldMayReport {
  template <class Field>
  using fn = std::bool_constant<mayReport<FieldType<Owner, Field>>>;
};

template <class T>
using ReportableFields =
    boost::mp11::mp_copy_if_q<typename ReflectionView<T>::Fields, FieldMayReport<T>>;

// How a node is named below its parent: by label, or by its position among the children.
struct PathSegment {
  std::string_view label;
  std::size_t position;
  bool positional;

  static constexpr PathSegment named(std::string_view label) noexcept { return {label, 0, false}; }
  static constexpr PathSegment at(std::size_t position) noexcept { return {{}, position, true}; }
};

class EmptyFieldWalk;

struct EmptyFieldLimits {
  std::size_t maxLines = 1000;
  std::size_t maxValues = std::size_t{1} << 22;
};

// A node whose children are being walked.
struct WalkFrame {
  using Step = bool (*)(EmptyFieldWalk&, WalkFrame&);

  const void* node;
  Step step;            // enters the next children; true once one of them pushed a frame
  PathSegment segment;  // the node's name below its parent
  std::size_t entered;  // children entered so far
  alignas(void*) unsigned char cursor[2 * sizeof(void*)];  // the iterator of a node-based range
};

// The caller's sink, type-erased so that one walk serves every caller.
class LineSink {
 public:
  template <class Sink>
    requires(!std::is_same_v<std::remove_cv_t<Sink>, LineSink>)
  explicit LineSink(Sink& sink) noexcept
      : sink_(const_cast<void*>(static_cast<const void*>(std::addressof(sink)))),
        write_([](void* target, std::string_view line) { (*static_cast<Sink*>(target))(line); }) {}

  void operator()(std::string_view line) const { write_(sink_, line); }

 private:
  void* sink_;
  void (*write_)(void*, std::string_view);
};

class OMBRIX_API EmptyFieldWalk {
 public:
  // Up to this depth the stack lives inside the walk and pointer targets are found by scanning
  // it; deeper frames go to the heap, and a hash index finds them.
  static constexpr std::size_t shallowDepth = 64;

  EmptyFieldWalk(LineSink sink, EmptyFieldLimits limits);
  EmptyFieldWalk(const EmptyFieldWalk&) = delete;
  EmptyFieldWalk& operator=(const EmptyFieldWalk&) = delete;
  ~EmptyFieldWalk();

  template <class T>
  void run(const T& root, std::string_view rootPath) {
    enter<T, false>(root, PathSegment::named(rootPath));
    while (!frames_.empty() && !stopped()) {
      WalkFrame& top = frames_.back();
      if (!top.step(*this, top)) pop();
    }
    reportLimits();
  }

 private:
  class DeepFrameIndex;
  enum class Finding { absent, emptyCollection };

  // Reports `value`, or pushes a frame to walk its children; true when it pushed. Aliased: the
  // value was reached through a pointer, so it may be one the walk is already inside.
  template <class T, bool Aliased>
  bool enter(const T& value, PathSegment segment);

  template <bool Aliased>
  bool push(const void* node, WalkFrame::Step step, PathSegment segment) {
    if constexpr (Aliased) {
      if (isOnPath(node, step)) return false;
    }
    if (!mayEnter()) return false;
    const WalkFrame& frame = frames_.emplace_back(WalkFrame{node, step, segment, 0, {}});
    if (deepFrames_ != nullptr && frames_.size() > shallowDepth) rememberDeep(frame);
    return true;
  }

  void pop() noexcept {
    if (deepFrames_ != nullptr && frames_.size() > shallowDepth) forgetDeep(frames_.back());
    frames_.pop_back();
  }

  bool isOnPath(const void* node, WalkFrame::Step step) {
    const std::size_t scanned = std::min(frames_.size(), shallowDepth);
    for (std::size_t i = 0; i < scanned; ++i) {
      if (frames_[i].node == node && frames_[i].step == step) return true;
    }
    return frames_.size() > shallowDepth && isOnDeepPath(node, step);
  }

  bool isOnDeepPath(const void* node, WalkFrame::Step step);
  void rememberDeep(const WalkFrame& frame);
  void forgetDeep(const WalkFrame& frame) noexcept;
  void report(PathSegment segment, Finding finding);
  void reportLimits();

  // Counts one more value whose children are walked; false once the walk has entered as many
  // as it may. (Values without children cost nothing beyond their parent's loop.)
  bool mayEnter() noexcept {
    if (entered_ == limits_.maxValues) {
      stopped_ = true;
      return false;
    }
    ++entered_;
    return true;
  }
  [[nodiscard]] bool stopped() const noexcept { return stopped_; }

  template <class T>
  static bool stepFields(EmptyFieldWalk& walk, WalkFrame& frame);
  template <class T>
  static bool stepCase(EmptyFieldWalk& walk, WalkFrame& frame);
  template <class T>
  static bool stepRange(EmptyFieldWalk& walk, WalkFrame& frame);

  LineSink sink_;
  EmptyFieldLimits limits_;
  std::size_t entered_ = 0;
  bool stopped_ = false;  // a value was left unwalked for want of budget
  std::size_t linesWritten_ = 0;
  std::size_t linesLeftOut_ = 0;
  alignas(WalkFrame) unsigned char shallowFrames_[shallowDepth * sizeof(WalkFrame)];
  std::pmr::monotonic_buffer_resource frameArena_;
  std::pmr::vector<WalkFrame> frames_;
  std::unique_ptr<DeepFrameIndex> deepFrames_;  // made when a pointer is followed that deep
  std::string line_;
};

template <class T, bool Aliased>
bool EmptyFieldWalk::enter(const T& value, PathSegment segment) {
  using View = ReflectionView<T>;
  if constexpr (!mayReport<T>) {
    return false;
  } else if constexpr (View::style == DisplayStyle::optional) {
    const auto* wrapped = View::wrapped(value);
    if (wrapped == nullptr) {
      report(segment, Finding::absent);
      return false;
    }
    // A present optional keeps its path: the wrapped value takes its segment.
    return enter<typename View::Wrapped, (Aliased || View::mayAlias)>(*wrapped, segment);
  } else if constexpr (viewKindOf<T>() == ViewKind::mayBeAbsent) {
    // Absent by design: nothing to report. A present one is walked like a present optional.
    const auto* wrapped = View::wrapped(value);
    return wrapped != nullptr && enter<typename View::Wrapped, Aliased>(*wrapped, segment);
  } else if constexpr (viewKindOf<T>() == ViewKind::taggedVariant) {
    return push<Aliased>(&value, &stepCase<T>, segment);
  } else if constexpr (View::style == DisplayStyle::other) {
    return push<Aliased>(&value, &stepFields<T>, segment);
  } else {
    if (std::ranges::empty(value)) {
      report(segment, Finding::emptyCollection);
      return false;
    }
    if constexpr (mayReport<typename View::Element>) {
      return push<Aliased>(&value, &stepRange<T>, segment);
    } else {
      return false;
    }
  }
}

template <class T>
bool EmptyFieldWalk::stepFields(EmptyFieldWalk& walk, WalkFrame& frame) {
  using Fields = ReportableFields<T>;
  constexpr std::size_t count = boost::mp11::mp_size<Fields>::value;
  const T& value = *static_cast<const T*>(frame.node);
  while (frame.entered < count && !walk.stopped()) {
    const bool pushed = boost::mp11::mp_with_index<count>(frame.entered++, [&](auto index) {
      using Field = boost::mp11::mp_at_c<Fields, decltype(index)::value>;
      constexpr std::string_view name = Field::name;
      return walk.enter<FieldType<T, Field>, false>(value.*Field::pointer,
                                                    PathSegment::named(name));
    });
    if (pushed) return true;  // `frame` may have moved; the child's frame comes first
  }
  return false;
}

template <class T>
bool EmptyFieldWalk::stepCase(EmptyFieldWalk& walk, WalkFrame& frame) {
  if (frame.entered++ != 0) return false;
  bool pushed = false;
  visitCasePayload(*static_cast<const T*>(frame.node),
                   [&](std::string_view caseName, const auto& payload) {
                     using Payload = std::remove_cvref_t<decltype(payload)>;
                     if constexpr (mayReport<Payload>) {
                       pushed = walk.enter<Payload, false>(payload, PathSegment::named(caseName));
                     }
                   });
  return pushed;
}

// Where a node-based range's walk stands between two steps: the iterator itself when it fits
// the frame, else found again from the position (linear, for exotic iterators only).
template <class Range>
struct RangeCursor {
  using Iterator = std::ranges::iterator_t<const Range>;
  static constexpr bool fitsFrame = sizeof(Iterator) <= sizeof(WalkFrame::cursor) &&
                                    alignof(Iterator) <= alignof(void*) &&
                                    std::is_trivially_copyable_v<Iterator>;

  static Iterator load(const WalkFrame& frame, const Range& range) {
    if constexpr (fitsFrame) {
      if (frame.entered == 0) return std::ranges::begin(range);
      Iterator it;
      std::memcpy(&it, frame.cursor, sizeof it);
      return it;
    } else {
      return std::ranges::next(std::ranges::begin(range), frame.entered);
    }
  }
  static void save(WalkFrame& frame, const Iterator& it) noexcept {
    if constexpr (fitsFrame) std::memcpy(frame.cursor, &it, sizeof it);
  }
};

template <class T>
bool EmptyFieldWalk::stepRange(EmptyFieldWalk& walk, WalkFrame& frame) {
  using Element = typename ReflectionView<T>::Element;
  static_assert(std::is_lvalue_reference_v<std::ranges::range_reference_t<const T>>,
                "ombrix: give this collection iterators that yield references to stored "
                "elements (or mark it a scalar with ombrix::reflectsAsScalar): the walk cannot "
                "hold on to elements computed while iterating");
  const T& range = *static_cast<const T*>(frame.node);
  if constexpr (std::ranges::random_access_range<const T> && std::ranges::sized_range<const T>) {
    const auto first = std::ranges::begin(range);
    const std::size_t size = std::ranges::size(range);
    while (frame.entered < size && !walk.stopped()) {
      const std::size_t position = frame.entered++;
      if (walk.enter<Element, false>(first[position], PathSegment::at(position))) return true;
    }
  } else {
    auto it = RangeCursor<T>::load(frame, range);
    const auto last = std::ranges::end(range);
    while (it != last && !walk.stopped()) {
      const Element& element = *it;
      ++it;
      const std::size_t position = frame.entered++;
      RangeCursor<T>::save(frame, it);
      if (walk.enter<Element, false>(element, PathSegment::at(position))) return true;
    }
  }
  return false;
}

// Walks `value`, whose path is `rootPath`, and calls sink(line) per report line.
template <class T, class Sink>
void collectEmptyFields(const T& value, std::string_view rootPath, Sink&& sink,
                        EmptyFieldLimits limits = {}) {
  EmptyFieldWalk walk{LineSink(sink), limits};
  walk.run(value, rootPath);
}

}  // namespace ombrix::detail
