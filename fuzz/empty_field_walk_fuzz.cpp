// The empty-field walk on trees generated from the input, against a plain recursive walker
// written from the report's rules: paths, lines, pointers that lead back into the value, and
// the two bounds (lines written, values walked). Shared nodes make graphs with cycles and
// with many paths to one node.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

#include "ombrix/logging/detail/empty_field_walk.hpp"

namespace fuzz {

struct Node {
  std::optional<std::string> name;
  std::vector<Node> children;
  std::shared_ptr<Node> link;
  std::map<int, std::shared_ptr<Node>> refs;
  std::set<int> tags;
  std::optional<std::vector<int>> numbers;
};
BOOST_DESCRIBE_STRUCT(Node, (), (name, children, link, refs, tags, numbers))

}  // namespace fuzz

namespace {

using fuzz::Node;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  [[nodiscard]] bool done() const { return at_ == size_; }
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Builds nodes from the input. Every node made for a pointer joins the pool, so that later
// pointers can lead to it again, also back to an ancestor.
class TreeBuilder {
 public:
  explicit TreeBuilder(Input& input) : input_(input) {}

  std::shared_ptr<Node> root() { return shared(0); }

  // Takes the graph apart: pointers of shared nodes and of the nodes inside them may form
  // cycles.
  ~TreeBuilder() {
    for (const auto& node : pool_) unlink(*node);
  }
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

 private:
  static constexpr std::size_t maxDepth = 40;

  static void unlink(Node& node) {
    node.link.reset();
    node.refs.clear();
    for (Node& child : node.children) unlink(child);
  }

  std::shared_ptr<Node> shared(std::size_t depth) {
    auto node = std::make_shared<Node>();
    pool_.push_back(node);
    fill(*node, depth);
    return node;
  }

  std::shared_ptr<Node> pointer(std::size_t depth) {
    const std::uint8_t choice = input_.next();
    if (choice % 3 == 0 || input_.done()) return nullptr;
    if (choice % 3 == 1 && !pool_.empty()) return pool_[(choice / 3) % pool_.size()];
    return depth < maxDepth ? shared(depth + 1) : nullptr;
  }

  void fill(Node& node, std::size_t depth) {
    const std::uint8_t shape = input_.next();
    if ((shape & 1U) != 0) node.name = "n";
    const std::size_t children = depth < maxDepth && !input_.done() ? (shape >> 1U) % 4 : 0;
    for (std::size_t i = 0; i < children; ++i) fill(node.children.emplace_back(), depth + 1);
    if ((shape & 8U) != 0) node.link = pointer(depth);
    const std::size_t refs = (shape >> 4U) % 3;
    for (std::size_t i = 0; i < refs; ++i) node.refs[static_cast<int>(i)] = pointer(depth);
    if ((shape & 64U) != 0) node.tags.insert(1);
    switch (input_.next() % 3) {
      case 0: break;
      case 1: node.numbers.emplace(); break;
      default: node.numbers.emplace(1, 7); break;
    }
  }

  Input& input_;
  std::vector<std::shared_ptr<Node>> pool_;
};

// The report's rules, one recursive function per kind of value. A pointer to a node that the
// walk is inside is not followed. Every record, every non-empty collection of reportable
// values and every dictionary entry counts as one walked value; the walk stops before the
// first value over the budget and reports nothing after it.
class ReferenceWalk {
 public:
  ReferenceWalk(ombrix::detail::EmptyFieldLimits limits, std::string rootPath)
      : limits_(limits), path_(std::move(rootPath)) {}

  void walk(const Node& node) {
    if (!enter()) return;
    inside_.insert(&node);
    {
      const Step step(*this, "name");
      if (!node.name) line("resolved to nil.");
    }
    {
      const Step step(*this, "children");
      if (node.children.empty()) {
        line("is an empty collection.");
      } else if (enter()) {
        for (std::size_t i = 0; i < node.children.size(); ++i) {
          const Step element(*this, position(i));
          walk(node.children[i]);
        }
      }
    }
    {
      const Step step(*this, "link");
      pointer(node.link);
    }
    {
      const Step step(*this, "refs");
      if (node.refs.empty()) {
        line("is an empty collection.");
      } else if (enter()) {
        std::size_t i = 0;
        for (const auto& entry : node.refs) {
          const Step element(*this, position(i++));
          if (!enter()) break;
          const Step value(*this, "value");
          pointer(entry.second);
        }
      }
    }
    {
      const Step step(*this, "tags");
      if (node.tags.empty()) line("is an empty collection.");
    }
    {
      const Step step(*this, "numbers");
      if (!node.numbers) {
        line("resolved to nil.");
      } else if (node.numbers->empty()) {
        line("is an empty collection.");
      }
    }
    inside_.erase(inside_.find(&node));
  }

  // The first maxLines lines found, and how many more were found.
  [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
  [[nodiscard]] std::size_t leftOut() const { return leftOut_; }
  [[nodiscard]] bool stopped() const { return stopped_; }

 private:
  // One step down: the child's name after a "." (none when the path so far is empty), taken
  // off again on the way back.
  class Step {
   public:
    Step(ReferenceWalk& walk, const std::string& name) : walk_(walk), mark_(walk.path_.size()) {
      if (!walk_.path_.empty()) walk_.path_ += '.';
      walk_.path_ += name;
    }
    ~Step() { walk_.path_.resize(mark_); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    ReferenceWalk& walk_;
    std::size_t mark_;
  };

  static std::string position(std::size_t i) { return "[" + std::to_string(i) + "]"; }

  bool enter() {
    if (stopped_ || entered_ == limits_.maxValues) {
      stopped_ = true;
      return false;
    }
    ++entered_;
    return true;
  }

  void line(const char* what) {
    if (stopped_) return;
    if (lines_.size() == limits_.maxLines) {
      ++leftOut_;
    } else {
      lines_.push_back("- '" + path_ + "' " + what);
    }
  }

  // A present pointer keeps the path, like an optional.
  void pointer(const std::shared_ptr<Node>& target) {
    if (stopped_) return;
    if (!target) {
      line("resolved to nil.");
    } else if (!inside_.contains(target.get())) {
      walk(*target);
    }
  }

  ombrix::detail::EmptyFieldLimits limits_;
  std::size_t entered_ = 0;
  std::size_t leftOut_ = 0;
  bool stopped_ = false;
  std::string path_;
  std::multiset<const Node*> inside_;
  std::vector<std::string> lines_;
};

// What the report shows of the reference's findings under the same bounds.
std::vector<std::string> expectedReport(const ReferenceWalk& reference,
                                        ombrix::detail::EmptyFieldLimits limits) {
  std::vector<std::string> report = reference.lines();
  const std::size_t leftOut = reference.leftOut();
  if (reference.stopped()) {
    std::string last =
        "- (The walk stopped after " + std::to_string(limits.maxValues) + " values: ";
    if (leftOut != 0) {
      last += std::to_string(leftOut) + " more fields were missing or empty up to there, and ";
    }
    report.push_back(last + "the rest of the response was not checked.)");
  } else if (leftOut != 0) {
    report.push_back("- (" + std::to_string(leftOut) +
                     " more fields were missing or empty; this report lists the first " +
                     std::to_string(limits.maxLines) + ".)");
  }
  return report;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 8192) return 0;
  Input input(data, size);
  const std::uint8_t lineBound = input.next();
  const std::uint8_t valueBound = input.next();
  const ombrix::detail::EmptyFieldLimits limits{
      .maxLines = lineBound < 128 ? std::size_t{100} : std::size_t{lineBound} % 16,
      .maxValues = valueBound < 128 ? std::size_t{3000} : std::size_t{valueBound} % 64,
  };
  TreeBuilder builder(input);
  const std::shared_ptr<Node> root = builder.root();
  const std::string rootPath = (size & 1U) != 0 ? "Root" : "";

  std::vector<std::string> walked;
  ombrix::detail::collectEmptyFields(
      *root, rootPath, [&walked](std::string_view line) { walked.emplace_back(line); }, limits);
  ReferenceWalk reference(limits, rootPath);
  reference.walk(*root);
  const std::vector<std::string> expected = expectedReport(reference, limits);
  if (walked != expected) {
    std::fprintf(stderr, "empty-field walk: %zu lines, the reference %zu\n", walked.size(),
                 expected.size());
    for (std::size_t i = 0; i < std::max(walked.size(), expected.size()); ++i) {
      std::fprintf(stderr, "  %s\n  %s\n", i < walked.size() ? walked[i].c_str() : "(none)",
                   i < expected.size() ? expected[i].c_str() : "(none)");
    }
    std::abort();
  }
  return 0;
}
