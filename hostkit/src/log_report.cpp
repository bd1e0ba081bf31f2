/*
 * Turns a log snapshot into one self-contained HTML page and writes it to disk. Each append
 * function adds its piece to the same string, so the order of calls in renderLogReport is the
 * order on the page. Titles, details, function names and JSON from the log go through
 * appendEscaped, while class names, ids and headings are literals of the callers and are written
 * as they are. The script at the end finds its targets by the ids and classes written here, so the
 * two must change together.
 */
#include "ombrix/hostkit/log_report.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <system_error>

#include "json_text.hpp"
#include "log_time.hpp"
#include "ombrix/hostkit/error_description.hpp"
#include "ombrix/hostkit/json_lines.hpp"
#include "ombrix/json/parse.hpp"

namespace ombrix::hostkit {
namespace {

// The policy blocks loading from elsewhere, so style and script have to stay inline; a linked
// stylesheet, font or image would not appear.
constexpr std::string_view pageStart = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Log report</title>
<style>
body{font:14px/1.45 system-ui,sans-serif;margin:0;color:#1d2330;background:#f4f5f8}
header{position:sticky;top:0;background:#fff;border-bottom:1px solid #d8dbe3;padding:12px 24px;z-index:1}
h1{font-size:18px;margin:0 0 8px}
h2{font-size:15px;margin:20px 0 8px}
main{padding:0 24px 40px}
.counts{display:flex;flex-wrap:wrap;gap:10px;margin:0 0 10px;padding:0;list-style:none}
.counts li{background:#eef0f5;border-radius:6px;padding:6px 12px}
.counts b{font-size:18px;margin-right:4px}
.counts .errors b{color:#b3261e}.counts .warnings b{color:#a05a00}.counts .dropped b{color:#6b4fa3}
#filter{width:min(480px,100%);padding:6px 10px;font:inherit;border:1px solid #b8bdc9;border-radius:6px}
.period,.note{color:#5b6273;margin:4px 0}
.entry{background:#fff;border:1px solid #dde0e7;border-radius:6px;margin:6px 0;padding:6px 10px}
.error{border-left:4px solid #b3261e}.warning{border-left:4px solid #d08a00}
.info{border-left:4px solid #3a6fd8}.response{border-left:4px solid #2e8b57}
summary{cursor:pointer}
.title{font-weight:600}
.tag{display:inline-block;background:#eef0f5;border-radius:4px;padding:0 6px;margin-left:6px;font-size:12px;color:#3c4252}
time,.where{color:#5b6273;font-size:12px;margin-left:6px}
pre{background:#f7f8fa;border:1px solid #e3e5ea;border-radius:4px;padding:8px;overflow:auto;max-height:480px;font-size:12px}
ul.lines{margin:4px 0 0;padding-left:20px;font-family:ui-monospace,monospace;font-size:12px}
.hidden{display:none}
</style>
</head>
<body>
)";

// Stands after the entries because it collects them as soon as it runs. Their lower-cased text is
// taken once and matched by index. textContent includes collapsed details, so the filter also
// finds words inside closed responses. A page address ending in #filter=timeout fills the box and
// filters at once; slice(8) cuts off the eight characters of "#filter=".
constexpr std::string_view pageEnd = R"(<script>
(function () {
  var box = document.getElementById('filter');
  var entries = Array.prototype.slice.call(document.querySelectorAll('.entry'));
  var text = entries.map(function (e) { return e.textContent.toLowerCase(); });
  function apply() {
    var query = box.value.toLowerCase();
    entries.forEach(function (e, i) {
      e.classList.toggle('hidden', query !== '' && text[i].indexOf(query) < 0);
    });
    document.querySelectorAll('section').forEach(function (s) {
      var shown = s.querySelectorAll('.entry:not(.hidden)').length;
      s.querySelector('.shown').textContent = query === '' ? '' : shown + ' shown of ';
    });
  }
  box.addEventListener('input', apply);
  if (location.hash.indexOf('#filter=') === 0) {
    box.value = decodeURIComponent(location.hash.slice(8));
    apply();
  }
})();
</script>
</body>
</html>
)";

// Covers both quote characters too, because callers put the result inside double-quoted attributes
// as well as between tags. A single pass keeps the ampersand of a new entity from being escaped
// again.
void appendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
}

// Only text is escaped; cssClass and label must already be fit for HTML.
void appendTag(std::string& out, std::string_view cssClass, std::string_view label,
               std::string_view text) {
  out += "<span class=\"tag ";
  out += cssClass;
  out += "\">";
  out += label;
  appendEscaped(out, text);
  out += "</span>";
}

void appendTime(std::string& out, Date time) {
  const std::string text = detail::logTime(time);
  out += "<time datetime=\"" + text + "\">";
  out += text.substr(0, 10) + ' ' + text.substr(11, 12);  // to milliseconds
  out += " UTC</time>";
}

// A function's name without its return type, parameters and template bindings:
// "Sync::checkResponses" of "void Sync::checkResponses(Logger&)::<lambda(auto:1&)> [with ...]",
// which is how compilers spell the functions of a source location. A text that is not such a
// signature stays as it is.
std::string_view shortFunctionName(std::string_view function) {
  std::size_t parameters = function.find('(');
  if (parameters != std::string_view::npos &&
      function.substr(0, parameters).ends_with("operator") &&
      function.substr(parameters).starts_with("()")) {
    // In "void Foo::operator()(int)" the first parenthesis is at 18 and the search resumes at 20,
    // so the name keeps its "operator()".
    parameters = function.find('(', parameters + 2);  // the call operator's own parentheses
  }
  if (parameters == std::string_view::npos) return function;
  std::string_view name = function.substr(0, parameters);
  int depth = 0;  // of template brackets: "std::map<int, int> f" splits at the last space only
  // Read from the end, so '>' enters a bracket level and '<' leaves it. In "void Box<int,
  // long>::put" the space after the comma is at depth 1 and is passed over; the one after void is
  // at depth 0 and gives "Box<int, long>::put".
  for (std::size_t i = name.size(); i-- > 0;) {
    if (name[i] == '>') ++depth;
    if (name[i] == '<') --depth;
    if (name[i] == ' ' && depth == 0) return name.substr(i + 1);
  }
  // Reached when no space stands outside brackets, as in "main(int)". A text that begins with a
  // parenthesis has an empty name and is shown whole.
  return name.empty() ? function : name;
}

// The full signature stays in the title, shown on hover.
void appendWhere(std::string& out, const auto& entry) {
  out += "<span class=\"where\" title=\"";
  appendEscaped(out, entry.function());
  out += "\">";
  appendEscaped(out, entry.file());
  out += ':' + std::to_string(entry.line()) + ' ';
  appendEscaped(out, shortFunctionName(entry.function()));
  out += "</span>";
}

// The response's JSON indented; text that is not JSON is shown as it is.
void appendJSONBlock(std::string& out, std::string_view json) {
  // Filled before the block is opened, so an exception other than ParseError leaves out untouched.
  std::string shown;
  try {
    detail::appendPrettyJSON(shown, json::parse(json));
  } catch (const json::ParseError&) {
    shown.assign(json);
  }
  out += "<pre>";
  appendEscaped(out, shown);
  out += "</pre>";
}

// One list item per non-blank line of `text`.
void appendLines(std::string& out, std::string_view text) {
  out += "<ul class=\"lines\">";
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    if (end > 0) {  // blank lines only separate a detail's header from its lines
      out += "<li>";
      appendEscaped(out, text.substr(0, end));
      out += "</li>";
    }
    // Takes the newline too, if there is one; the last line has none, and min keeps the cut within
    // the text. "a\n\nb" shrinks from 4 characters to 2, 1 and 0, giving items for a and b only.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  out += "</ul>";
}

// Leaves the section open for the caller to close. The script fills the empty "shown" span,
// turning (12) into (3 shown of 12) while a filter is on, and expects one in each section.
void appendSectionStart(std::string& out, std::string_view id, std::string_view heading,
                        std::size_t count) {
  out += "<section id=\"";
  out += id;
  out += "\"><h2>";
  out += heading;
  out += " <small>(<span class=\"shown\"></span>" + std::to_string(count) + ")</small></h2>\n";
}

// kind is both the class that picks the colour and the end of the id, so it must be unique on the
// page.
void appendCount(std::string& out, std::string_view kind, std::uint64_t count,
                 std::string_view label) {
  out += "<li class=\"";
  out += kind;
  out += "\"><b id=\"count-";
  out += kind;
  out += "\">" + std::to_string(count) + "</b>";
  out += label;
  out += "</li>";
}

// How many responses of each title, the most frequent first.
void appendTitleCounts(std::string& out,
                       const std::vector<DTODataSourceLoggedAPIResponse>& responses) {
  if (responses.empty()) return;
  // The keys are views, so they rely on title() referring to storage in responses that stays
  // unchanged until the ranking is written.
  std::map<std::string_view, std::size_t> byTitle;
  for (const auto& response : responses) ++byTitle[response.title()];
  std::vector<std::pair<std::string_view, std::size_t>> ranked(byTitle.begin(), byTitle.end());
  // The map delivers titles in sorted order and a stable sort keeps it among equal counts: b 2, a
  // 2, c 5 come out as c, a, b.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  out += "<p class=\"period\" id=\"titles\">Responses by title:";
  for (const auto& [title, count] : ranked) {
    out += " <span class=\"tag\">";
    appendEscaped(out, title);
    out += ' ';
    out += std::to_string(count);
    out += "</span>";
  }
  out += "</p>\n";
}

void appendHeader(std::string& out, const LogSnapshot& snapshot) {
  out += "<header><h1>Log report</h1>\n<ul class=\"counts\">";
  appendCount(out, "responses", snapshot.apiResponses.size(), "API responses");
  appendCount(out, "warnings", snapshot.warnings.size(), "warnings");
  appendCount(out, "errors", snapshot.errors.size(), "errors");
  appendCount(out, "infos", snapshot.infos.size(), "infos");
  appendCount(out, "dropped", snapshot.dropped.total(), "dropped");
  out += "</ul>\n";

  appendTitleCounts(out, snapshot.apiResponses);
  // Both stay empty when there are no entries, and then no period is written. The first entry seen
  // sets both, so last is present whenever first is.
  std::optional<Date> first, last;
  // Looks at every entry instead of the ends of each list, so the lists need not be in order of
  // time.
  const auto widen = [&](const auto& list) {
    for (const auto& entry : list) {
      if (!first || entry.timestamp() < *first) first = entry.timestamp();
      if (!last || entry.timestamp() > *last) last = entry.timestamp();
    }
  };
  widen(snapshot.errors);
  widen(snapshot.infos);
  widen(snapshot.warnings);
  widen(snapshot.apiResponses);
  if (first) {
    out += "<p class=\"period\">From ";
    appendTime(out, *first);
    out += " to ";
    appendTime(out, *last);
    out += "</p>\n";
  }
  if (snapshot.dropped.total() != 0) {
    const DroppedCounts& dropped = snapshot.dropped;
    out += "<p class=\"note\" id=\"dropped-note\">The logger dropped " +
           std::to_string(dropped.total()) +
           " older entries to stay within its bounds: " + std::to_string(dropped.apiResponses) +
           " API responses, " + std::to_string(dropped.warnings) + " warnings, " +
           std::to_string(dropped.errors) + " errors, " + std::to_string(dropped.infos) +
           " infos.</p>\n";
  }
  out +=
      "<input id=\"filter\" type=\"search\" placeholder=\"Filter entries (any text)\" "
      "aria-label=\"Filter entries\">\n</header>\n";
}

void appendErrors(std::string& out, const std::vector<DTODataSourceLoggedError>& errors) {
  appendSectionStart(out, "errors", "Errors", errors.size());
  for (const auto& entry : errors) {
    out += "<div class=\"entry error\">";
    // An error without a description still gets its row, so the section's count matches the
    // entries listed.
    if (const auto description = describeError(entry.error())) {
      out += "<span class=\"title\">";
      appendEscaped(out, description->typeName);
      out += "</span>: ";
      appendEscaped(out, description->message);
    } else {
      out += "<span class=\"title\">(no error object)</span>";
    }
    appendTime(out, entry.timestamp());
    appendWhere(out, entry);
    out += "</div>\n";
  }
  out += "</section>\n";
}

template <class Message>
void appendMessages(std::string& out, std::string_view id, std::string_view heading,
                    std::string_view cssClass, const std::vector<Message>& messages) {
  appendSectionStart(out, id, heading, messages.size());
  for (const auto& entry : messages) {
    out += "<div class=\"entry ";
    out += cssClass;
    out += "\"><span class=\"title\">";
    appendEscaped(out, entry.title());
    out += "</span>";
    appendTime(out, entry.timestamp());
    appendWhere(out, entry);
    entry.detail().visit([&](const auto& detail) {
      // Decided at compile time for each payload type. A payload must have either oldJSON and
      // newJSON or a text, or this does not compile.
      if constexpr (requires { detail.oldJSON; }) {
        out += "<details><summary>diff</summary>";
        appendJSONBlock(out, detail.oldJSON);
        appendJSONBlock(out, detail.newJSON);
        out += "</details>";
      } else {
        appendLines(out, detail.text);
      }
    });
    out += "</div>\n";
  }
  out += "</section>\n";
}

// Each entry is itself a details element, so the page opens with only the summary lines and shows
// the JSON on a click.
void appendResponses(std::string& out,
                     const std::vector<DTODataSourceLoggedAPIResponse>& responses) {
  appendSectionStart(out, "responses", "API responses", responses.size());
  for (const auto& entry : responses) {
    out += "<details class=\"entry response\"><summary><span class=\"title\">";
    appendEscaped(out, entry.title());
    out += "</span>";
    appendTag(out, "id", "id ", entry.id());
    appendTag(out, "widget", "widget ", entry.widgetType());
    appendTag(out, "action", "action ", entry.actionKey());
    appendTime(out, entry.timestamp());
    out += "</summary>";
    appendJSONBlock(out, entry.apiJSON());
    out += "</details>\n";
  }
  out += "</section>\n";
}

// Uses errno as the failed stream operation left it, so call it straight after the failure, before
// anything else can change errno.
[[noreturn]] void failOn(const std::filesystem::path& path, std::string_view action) {
  throw std::system_error(errno, std::generic_category(),
                          "cannot " + std::string(action) + " " + path.string());
}

}  // namespace

std::string renderLogReport(const LogSnapshot& snapshot) {
  std::string out(pageStart);
  appendHeader(out, snapshot);
  out += "<main>\n";
  appendErrors(out, snapshot.errors);
  appendMessages(out, "warnings", "Warnings", "warning", snapshot.warnings);
  appendResponses(out, snapshot.apiResponses);
  appendMessages(out, "infos", "Infos", "info", snapshot.infos);
  out += "</main>\n";
  out += pageEnd;
  return out;
}

void writeLogReportFile(const std::filesystem::path& jsonLines, const std::filesystem::path& html) {
  std::ifstream in(jsonLines, std::ios::binary);
  if (!in) failOn(jsonLines, "read the log");
  // The page is complete before the output is opened, since opening with trunc empties an existing
  // file. If reading or rendering throws, the former report is still there.
  const std::string page = renderLogReport(readJSONLines(in));
  std::ofstream out(html, std::ios::binary | std::ios::trunc);
  if (!out) failOn(html, "write the report");
  out.write(page.data(), static_cast<std::streamsize>(page.size()));
  // Closing flushes what is still buffered, so an error such as a full disk may show only now.
  // Left to the destructor, it would go unnoticed.
  out.close();
  if (!out) failOn(html, "write the report");
}

}  // namespace ombrix::hostkit
