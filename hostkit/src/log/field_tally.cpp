/*
 * Counts which fields were reported empty, per record type and path. A warning is first recognised
 * by its detail header and title, then its lines are reduced to paths with positions folded, so
 * different list elements count as one field. The counter only adds up; tally relates the counts
 * to the responses at the end, so the order in which entries are added does not change them.
 */
#include "ombrix/hostkit/log/field_tally.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <utility>

#include "log/empty_field_warning.hpp"
#include "ombrix/logging/empty_field_report.hpp"

namespace ombrix::hostkit {
namespace detail {
namespace {

// "images.[12].width" to "images.[].width".
std::string foldPositions(std::string_view path) {
  std::string folded;
  folded.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    folded += path[i];
    if (path[i] != '[') continue;
    std::size_t end = i + 1;
    while (end < path.size() && std::isdigit(static_cast<unsigned char>(path[end])) != 0) ++end;
    // Continues at the ']' by stepping back one for the loop's own increment. Brackets that hold
    // anything but digits are copied unchanged.
    if (end > i + 1 && end < path.size() && path[end] == ']') i = end - 1;
  }
  return folded;
}

}  // namespace

std::optional<ReportRoot> emptyFieldReportRoot(const DTODataSourceLoggedWarning& warning) {
  const auto* detail = warning.detail().as<SimpleDetail>();
  if (detail == nullptr || !detail->text.starts_with(ombrix::detail::emptyFieldsDetailHeader)) {
    return std::nullopt;
  }
  const std::string prefix = ombrix::detail::incompletePayloadTitle("");  // "Incomplete Payload ()"
  std::string_view title = warning.title();
  if (title.size() < prefix.size() || !title.starts_with(prefix.substr(0, prefix.size() - 1)) ||
      !title.ends_with(')')) {
    return std::nullopt;
  }
  // "Incomplete Payload (ArticleDTO[a-7])" leaves "ArticleDTO[a-7]"; with '[' at 10 and a length
  // of 15, the id is the 3 characters from 11.
  title.remove_prefix(prefix.size() - 1);
  title.remove_suffix(1);
  ReportRoot root{title, title, std::nullopt};
  // The first '[' splits the root, so later brackets belong to the id; a root that starts with '['
  // stays a type alone.
  const std::size_t open = title.find('[');
  if (open != std::string_view::npos && open > 0 && title.ends_with(']')) {
    root.recordType = title.substr(0, open);
    root.id = title.substr(open + 1, title.size() - open - 2);
  }
  return root;
}

ReportedPaths reportedPaths(const DTODataSourceLoggedWarning& warning, std::string_view root) {
  constexpr std::string_view absent = "' resolved to nil.";
  constexpr std::string_view empty = "' is an empty collection.";
  ReportedPaths found;
  // Relies on emptyFieldReportRoot having accepted this warning, because the detail is used
  // without a null check.
  std::string_view text = warning.detail().as<SimpleDetail>()->text;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.starts_with("- (")) found.shortened = true;
    if (!line.starts_with("- '")) continue;
    line.remove_prefix(3);
    if (line.ends_with(absent)) {
      line.remove_suffix(absent.size());
    } else if (line.ends_with(empty)) {
      line.remove_suffix(empty.size());
    } else {
      continue;
    }
    if (!line.starts_with(root)) continue;
    line.remove_prefix(root.size());
    // Guards against a longer name that merely begins with the root, such as "ArticleDTOs.x" for
    // "ArticleDTO".
    if (!line.empty() && line.front() != '.') continue;
    if (!line.empty()) line.remove_prefix(1);
    std::string path = foldPositions(line);
    if (std::find(found.paths.begin(), found.paths.end(), path) == found.paths.end()) {
      found.paths.push_back(std::move(path));
    }
  }
  return found;
}

}  // namespace detail

FieldTally tallyMissingFields(const LogSnapshot& snapshot) {
  FieldTallyCounter counter;
  for (const auto& warning : snapshot.warnings) counter.add(warning);
  for (const auto& response : snapshot.apiResponses) counter.add(response);
  return counter.tally();
}

namespace {

// Counts one more under `key`, making its entry only when it is new.
auto countOneMore(std::map<std::string, std::uint64_t, std::less<>>& counts, std::string_view key) {
  auto found = counts.find(key);
  if (found == counts.end()) found = counts.emplace(key, 0).first;
  ++found->second;
  return found;
}

}  // namespace

void FieldTallyCounter::add(const DTODataSourceLoggedWarning& warning) {
  const auto root = detail::emptyFieldReportRoot(warning);
  if (!root) return;
  // Counted even if no path is found, so that tally finds an entry for each type in counts_.
  const auto type = countOneMore(warningsPerType_, root->recordType);
  detail::ReportedPaths found = detail::reportedPaths(warning, root->text);
  if (found.shortened) ++shortenedReports_;
  for (std::string& path : found.paths) ++counts_[{type->first, std::move(path)}];
}

void FieldTallyCounter::add(const DTODataSourceLoggedAPIResponse& response) {
  countOneMore(responsesPerTitle_, response.title());
}

FieldTally FieldTallyCounter::tally() const {
  FieldTally tally;
  tally.shortenedReports = shortenedReports_;
  tally.lines.reserve(counts_.size());
  for (const auto& [key, responses] : counts_) {
    const auto logged = responsesPerTitle_.find(key.first);
    // Without a response logged under the type's name, the number of its warnings stands in.
    // std::max keeps the total from falling below the count: 2 logged responses and 3 reports give
    // 3 of 3.
    const std::uint64_t typeResponses =
        logged != responsesPerTitle_.end() ? logged->second : warningsPerType_.at(key.first);
    tally.lines.push_back({key.first, key.second, responses, std::max(typeResponses, responses)});
  }
  // Most frequent first; the stable sort leaves equal counts in the order of counts_.
  std::stable_sort(tally.lines.begin(), tally.lines.end(),
                   [](const auto& a, const auto& b) { return a.responses > b.responses; });
  return tally;
}

}  // namespace ombrix::hostkit
