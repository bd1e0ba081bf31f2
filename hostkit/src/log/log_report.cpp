/*
 * Turns a log into one self-contained HTML page, either from a LogSnapshot in memory or from a
 * JSON Lines file read entry by entry. A LogSummary first counts every entry, then listedOf
 * numbers the places the listed entries were logged at, and writePage puts out the head, counts,
 * tally, timeline, network table and empty sections. The entries follow as compressed JSON blocks
 * that the page's own script unpacks into those sections, so the element positions in each array
 * are a contract between the C++ writers and that script. Page carries the text throughout: with a
 * stream it is emptied at each spill, without one it gathers the whole page. For a file the
 * summary covers more entries than the page lists, which is why the summary and the snapshot
 * travel separately.
 */
#include "ombrix/hostkit/log/log_report.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <variant>

#include "log/empty_field_warning.hpp"
#include "log/gzip_base64.hpp"
#include "log/log_entries.hpp"
#include "log/log_time.hpp"
#include "ombrix/hostkit/http_exchange.hpp"
#include "ombrix/hostkit/log/error_description.hpp"
#include "ombrix/hostkit/log/field_tally.hpp"
#include "ombrix/hostkit/log/json_lines.hpp"
#include "ombrix/hostkit/log/recording_options.hpp"
#include "ombrix/json/json_text.hpp"
#include "ombrix/json/parse.hpp"

namespace ombrix::hostkit {
namespace {

// The policy starts from 'none' and allows only inline style and script, so anything added to the
// page has to be inline as well; an external font, image or script would be blocked. The body tag
// is missing here on purpose: writePage writes it because it carries the data-epoch attribute.
constexpr std::string_view pageStart = R"(<!DOCTYPE html>
<html lang="en" data-state="loading">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Log report</title>
<style>
body{font:14px/1.45 system-ui,sans-serif;margin:0;color:#1d2330;background:#f4f5f8}
header{background:#fff;border-bottom:1px solid #d8dbe3;padding:12px 24px}
h1{font-size:18px;margin:0 0 8px}
h2{font-size:15px;margin:20px 0 8px}
main{padding:0 24px 40px}
.counts{display:flex;flex-wrap:wrap;gap:10px;margin:0 0 10px;padding:0;list-style:none}
.counts li{background:#eef0f5;border-radius:6px;padding:6px 12px}
.counts b{font-size:18px;margin-right:4px}
.counts .errors b{color:#b3261e}.counts .warnings b{color:#a05a00}.counts .dropped b{color:#6b4fa3}
.bar-filter{position:sticky;top:0;background:#f4f5f8;padding:8px 0;z-index:1}
#filter{width:min(480px,100%);padding:6px 10px;font:inherit;border:1px solid #b8bdc9;border-radius:6px}
.period,.note{color:#5b6273;margin:4px 0}
table.tally{border-collapse:collapse;background:#fff;border:1px solid #dde0e7;font-size:13px}
.tally th,.tally td{padding:3px 10px;text-align:left;border-bottom:1px solid #eef0f5}
.tally th{background:#f7f8fa;font-weight:600}.tally .num{text-align:right;font-variant-numeric:tabular-nums}
.tally tbody tr{cursor:pointer}.tally tbody tr:hover{background:#fdf6e8}.tally tr.selected{background:#fbe9c6}
.tally code{font-family:ui-monospace,monospace}
.tally tr.failed td{background:#fbe4e2}#exchanges tbody tr{cursor:default}
.timeline{background:#fff;border:1px solid #dde0e7;border-radius:6px;padding:8px 10px;max-width:760px}
.timeline svg{display:block;width:100%;height:auto}
.legend{font-size:12px;color:#3c4252}.legend i{display:inline-block;width:10px;height:10px;margin:0 4px 0 10px;border-radius:2px}
.entry{background:#fff;border:1px solid #dde0e7;border-radius:6px;margin:6px 0;padding:6px 10px}
.error{border-left:4px solid #b3261e}.warning{border-left:4px solid #d08a00}
.info{border-left:4px solid #3a6fd8}.response{border-left:4px solid #2e8b57}
summary{cursor:pointer}
.title{font-weight:600}
.tag{display:inline-block;background:#eef0f5;border-radius:4px;padding:0 6px;margin-left:6px;font-size:12px;color:#3c4252}
time,.where{color:#5b6273;font-size:12px;margin-left:6px}
pre{background:#f7f8fa;border:1px solid #e3e5ea;border-radius:4px;padding:8px;overflow:auto;max-height:480px;font-size:12px}
p.head{margin:4px 0 0;font-size:13px}
ul.lines{margin:2px 0 0;padding-left:20px;font-family:ui-monospace,monospace;font-size:12px}
a.about{font-size:12px;margin-left:0;display:inline-block;margin-top:4px}
button.more{font:inherit;margin:6px 0}
.hidden{display:none}
</style>
</head>
)";
// Renders the entries from the page's data blocks (gzip, Base64), a page of them per section at
// a time. Every text is set as text, never as markup. The root element's data-state is
// "ready" once what the filter asks for is on the page.
constexpr std::string_view pageScript = R"(<script>
(function () {
  'use strict';
  var pageSize = 100;
  var root = document.documentElement;
  var epoch = Number(document.body.getAttribute('data-epoch'));
  var box = document.getElementById('filter');
  var names = ['errors', 'warnings', 'responses', 'infos'];
  var places = [];
  var lists = {};
  names.forEach(function (name) {
    var section = document.getElementById(name);
    lists[name] = {section: section, list: section.querySelector('.list'),
      more: section.querySelector('.more'), shown: section.querySelector('.shown'),
      total: Number(section.getAttribute('data-count')), entries: [], texts: [],
      view: null, rendered: 0};
  });
  var state = {query: '', field: -1};

  function bytes(text) {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
    var binary = atob(text), out = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) out[i] = binary.charCodeAt(i);
    return out;
  }
  function load(script) {
    var stream = new Blob([bytes(script.textContent)]).stream()
      .pipeThrough(new DecompressionStream('gzip'));
    return new Response(stream).text().then(function (text) {
      var items = JSON.parse(text);
      var target = script.dataset.section === 'places' ? places : lists[script.dataset.section].entries;
      var start = Number(script.dataset.start);
      for (var i = 0; i < items.length; ++i) target[start + i] = items[i];
    });
  }
  var loaded = new WeakMap();
  function loadBlocks(selector) {
    return Promise.all(Array.prototype.map.call(document.querySelectorAll(selector), function (s) {
      if (!loaded.has(s)) loaded.set(s, load(s));
      return loaded.get(s);
    }));
  }
  var all = null;
  function loadAll() {
    if (!all) {
      all = new Promise(function (resolve) {
        if (document.readyState !== 'loading') resolve();
        else document.addEventListener('DOMContentLoaded', resolve);
      }).then(function () { return loadBlocks('script.data'); });
    }
    return all;
  }

  function make(tag, cssClass, text) {
    var e = document.createElement(tag);
    if (cssClass) e.className = cssClass;
    if (text !== undefined && text !== null) e.textContent = text;
    return e;
  }
  function time(t) {
    var iso = new Date(epoch + t).toISOString();
    var e = make('time', null, iso.slice(0, 10) + ' ' + iso.slice(11, 23) + ' UTC');
    e.dateTime = iso;
    return e;
  }
  function where(place) {
    var p = places[place];
    var e = make('span', 'where', p[0] + ':' + p[1] + ' ' + p[2]);
    e.title = p[3];
    return e;
  }
  // Heading lines as paragraphs, "- " lines as the items of a list; blank lines separate.
  function lines(parent, text) {
    var list = null;
    text.split('\n').forEach(function (line) {
      if (line === '') return;
      if (line.slice(0, 2) === '- ') {
        if (!list) list = parent.appendChild(make('ul', 'lines'));
        list.appendChild(make('li', null, line.slice(2)));
      } else {
        list = null;
        parent.appendChild(make('p', 'head', line));
      }
    });
  }
  function tag(parent, cssClass, label, text) {
    parent.appendChild(make('span', 'tag ' + cssClass, label + text));
  }
  function response(i) {
    var r = lists.responses.entries[i];
    var card = make('details', 'entry response');
    var summary = card.appendChild(make('summary'));
    summary.appendChild(make('span', 'title', r[0]));
    tag(summary, 'id', 'id ', r[1]);
    tag(summary, 'widget', 'widget ', r[2]);
    tag(summary, 'action', 'action ', r[3]);
    summary.appendChild(time(r[4]));
    card.appendChild(make('pre', null, r[5]));
    return card;
  }
  function message(e, cssClass) {
    var card = make('div', 'entry ' + cssClass);
    card.appendChild(make('span', 'title', e[0]));
    card.appendChild(time(e[1]));
    card.appendChild(where(e[2]));
    if (typeof e[3] === 'string') {
      lines(card, e[3]);
    } else {
      var diff = card.appendChild(make('details'));
      diff.appendChild(make('summary', null, 'diff'));
      diff.appendChild(make('pre', null, e[3][0]));
      diff.appendChild(make('pre', null, e[3][1]));
    }
    return card;
  }
  function warning(i) {
    var e = lists.warnings.entries[i];
    var card = message(e, 'warning');
    if (e[4] >= 0) {
      var link = card.appendChild(make('a', 'about', 'Its response \u203a'));
      link.href = '#r-' + e[4];
      link.addEventListener('click', function (event) {
        event.preventDefault();
        var shown = card.querySelector('.response');
        if (shown) { shown.remove(); return; }
        loadAll().then(function () {
          var opened = card.appendChild(response(e[4]));
          opened.open = true;
          opened.scrollIntoView({block: 'nearest'});
        });
      });
    }
    return card;
  }
  function error(i) {
    var e = lists.errors.entries[i];
    var card = make('div', 'entry error');
    card.appendChild(make('span', 'title', e[0] === null ? '(no error object)' : e[0]));
    if (e[0] !== null) card.appendChild(document.createTextNode(': ' + e[1]));
    card.appendChild(time(e[2]));
    card.appendChild(where(e[3]));
    return card;
  }
  var render = {
    errors: error, warnings: warning, infos: function (i) { return message(lists.infos.entries[i], 'info'); },
    responses: function (i) { var card = response(i); card.id = 'r-' + i; return card; }
  };

  // What an entry's filter matches: its texts and where it was logged, in lower case.
  function textOf(name, i) {
    var l = lists[name];
    if (l.texts[i] === undefined) {
      var e = l.entries[i], parts = [];
      (function add(v) {
        if (typeof v === 'string') parts.push(v);
        else if (Array.isArray(v)) v.forEach(add);
      })(name === 'warnings' ? e.slice(0, 4) : e);
      var place = name === 'responses' ? -1 : e[name === 'errors' ? 3 : 2];
      if (place >= 0) parts.push(places[place][0], places[place][3]);
      l.texts[i] = parts.join('\n').toLowerCase();
    }
    return l.texts[i];
  }
  function matches(name, i) {
    if (state.field >= 0 && (name !== 'warnings' || lists.warnings.entries[i][5].indexOf(state.field) < 0)) {
      return false;
    }
    return state.query === '' || textOf(name, i).indexOf(state.query) >= 0;
  }
  function showMore(name) {
    var l = lists[name];
    var count = l.view ? l.view.length : l.total;
    var end = Math.min(count, l.rendered + pageSize);
    var ready = !l.view && end > l.entries.length ? loadAll() : Promise.resolve();
    return ready.then(function () {
      var fragment = document.createDocumentFragment();
      for (; l.rendered < end; ++l.rendered) {
        fragment.appendChild(render[name](l.view ? l.view[l.rendered] : l.rendered));
      }
      l.list.appendChild(fragment);
      l.more.hidden = l.rendered >= count;
      l.more.textContent = 'Show ' + Math.min(pageSize, count - l.rendered) + ' more of ' +
        (count - l.rendered);
    });
  }
  var generation = 0;
  function apply() {
    var mine = ++generation;
    var filtered = state.query !== '' || state.field >= 0;
    root.setAttribute('data-state', 'busy');
    return (filtered ? loadAll() : Promise.resolve()).then(function () {
      if (mine !== generation) return null;
      return Promise.all(names.map(function (name) {
        var l = lists[name];
        l.view = null;
        if (filtered) {
          l.view = [];
          for (var i = 0; i < l.total; ++i) if (matches(name, i)) l.view.push(i);
        }
        l.list.textContent = '';
        l.rendered = 0;
        l.shown.textContent = filtered ? l.view.length + ' shown of ' : '';
        l.section.classList.toggle('hidden', state.field >= 0 && name !== 'warnings');
        return showMore(name);
      })).then(function () { if (mine === generation) root.setAttribute('data-state', 'ready'); });
    });
  }

  names.forEach(function (name) {
    lists[name].more.addEventListener('click', function () { showMore(name); });
  });
  var typing = 0;
  box.addEventListener('input', function () {
    root.setAttribute('data-state', 'busy');
    clearTimeout(typing);
    typing = setTimeout(function () { state.query = box.value.toLowerCase(); apply(); }, 120);
  });
  var note = document.getElementById('field-note');
  Array.prototype.forEach.call(document.querySelectorAll('#tally tbody tr'), function (row) {
    function choose() {
      var index = Number(row.dataset.row);
      state.field = state.field === index ? -1 : index;
      Array.prototype.forEach.call(row.parentNode.children, function (r) {
        r.classList.toggle('selected', Number(r.dataset.row) === state.field);
      });
      note.hidden = state.field < 0;
      note.textContent = state.field < 0 ? '' : 'Only the warnings that name ' +
        row.cells[0].textContent + ' ' + row.cells[1].textContent +
        ' are shown; click the row again to show every entry.';
      apply();
    }
    row.addEventListener('click', choose);
    row.addEventListener('keydown', function (event) { if (event.key === 'Enter') choose(); });
  });

  // Any fragment is taken: one that is not valid percent-encoding filters by its own text.
  function filterOfAddress() {
    if (location.hash.indexOf('#filter=') !== 0) return false;
    var wanted = location.hash.slice(8);
    try { wanted = decodeURIComponent(wanted); } catch (e) { /* kept as written */ }
    box.value = wanted;
    state.query = wanted.toLowerCase();
    return true;
  }
  window.addEventListener('hashchange', function () { if (filterOfAddress()) apply(); });
  filterOfAddress();
  loadBlocks('script.data.first').then(apply).then(function () {
    if ('requestIdleCallback' in window) requestIdleCallback(loadAll); else setTimeout(loadAll, 0);
  });
})();
</script>
)";

// Closes the body that writePage opens by hand after pageStart.
constexpr std::string_view pageEnd = "</body>\n</html>\n";

// Entries per section in the first data block, the ones shown before the rest is read (the
// script's page size).
constexpr std::size_t firstBlockEntries = 100;
// The later blocks hold about this much JSON text each before compression.
constexpr std::size_t blockBytes = std::size_t{1} << 20;

// The text states behavior that lives elsewhere: a hundred entries per section is both pageSize in
// the script and firstBlockEntries, the last response winning comes from linksOf, and the newest
// entries within bounds from NewestEntries. A change there needs a change here.
constexpr std::string_view helpText =
    R"(<details class="help"><summary>How to read this page</summary>
<p>The counts, the tally and the timeline are of the entries the page holds. The tally lists
each field that an empty-field warning names, per record type, with list and map positions
folded to <code>[]</code>: how many responses of the type lack it, their share of the type's
responses and a bar to scale. A click on a row shows only the warnings that name the field; a second
click shows every entry again.</p>
<p>A warning carries no id of its own response: it is matched on the root the host gave the
report, which the warning's title shows. A root written <code>Type[id]</code>, as the sync
example writes it, links to the response logged with title <code>Type</code> and id
<code>id</code> (the last one, when several were); a click on &ldquo;Its response&rdquo;
unfolds it below the warning. A root without an id links to nothing.</p>
<p>Entries are shown a hundred per section at a time; the filter box searches every entry's
texts and where it was logged (ignoring case), and <code>#filter=</code> in the address opens
the page filtered. When the logger dropped entries to stay within its bounds, the page shows
what it kept and says how many it dropped. A page written from a log file counts every entry
of the file and lists the newest within the logger's bounds; it says how many it shows of
how many.</p>
</details>
)";

// Both kinds of quote are replaced too, so the result fits in an attribute value as well as
// between tags. Bytes of multi-byte UTF-8 characters pass through unchanged, since none of them
// equals one of these five ASCII characters.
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

void appendNumber(std::string& out, std::int64_t number) { out += std::to_string(number); }

// Milliseconds since 1970, rounded down.
std::int64_t millisecondsOf(Date time) {
  // With floor, half a millisecond before 1970 gives -1; a plain duration_cast would give 0 and
  // put times on both sides of 1970 into the same millisecond.
  return std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// A number with one decimal ("73.8").
void appendTenths(std::string& out, double value) {
  std::array<char, 32> digits{};
  // snprintf returns a negative number when formatting fails; the max below turns that into a
  // length of 0, so nothing is appended.
  const int written = std::snprintf(digits.data(), digits.size(), "%.1f", value);
  out.append(digits.data(), static_cast<std::size_t>(std::max(written, 0)));
}

// Relies on the layout of logTime's text: ten characters of date, one separator, then the time of
// day. In a text such as 2001-02-03T04:05:06.789Z the two cuts give "2001-02-03" and
// "04:05:06.789". The datetime attribute keeps the text whole. A text shorter than eleven
// characters would make the second substr throw.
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
  // The first parenthesis normally opens the parameter list, so everything before it is return
  // type and name. The call operator is the exception, because its name contains parentheses: in
  // "bool Less::operator()(int, int) const" the search has to go on behind "operator()", which
  // gives "Less::operator()".
  std::size_t parameters = function.find('(');
  if (parameters != std::string_view::npos &&
      function.substr(0, parameters).ends_with("operator") &&
      function.substr(parameters).starts_with("()")) {
    parameters = function.find('(', parameters + 2);  // the call operator's own parentheses
  }
  // Covers a plain name without parentheses, and also a call operator that no parameter list
  // follows.
  if (parameters == std::string_view::npos) return function;
  std::string_view name = function.substr(0, parameters);
  int depth = 0;  // of template brackets: "std::map<int, int> f" splits at the last space only
  // Goes from the end so that the first space found outside brackets is the one before the name.
  // In "void Box<int, long>::put" the space after the comma is met at depth 1 and passed over, and
  // the one after "void" at depth 0 splits, leaving "Box<int, long>::put". The decrement inside
  // the condition lets the unsigned index reach 0 without wrapping.
  for (std::size_t i = name.size(); i-- > 0;) {
    if (name[i] == '>') ++depth;
    if (name[i] == '<') --depth;
    if (name[i] == ' ' && depth == 0) return name.substr(i + 1);
  }
  // No splitting space means there is no return type, as in a constructor. An empty name means the
  // text began with a parenthesis, and the whole text is more useful than nothing.
  return name.empty() ? function : name;
}

// The response's JSON indented; text that is not JSON is shown as it is.
std::string prettyJSON(std::string_view json) {
  // Only a ParseError is taken as "not JSON"; other exceptions pass on to the caller. The fallback
  // assigns rather than appends, so the result is the input text alone.
  std::string shown;
  try {
    json::appendValueText(shown, json::parse(json), {.prettyPrinted = true});
  } catch (const json::ParseError&) {
    shown.assign(json);
  }
  return shown;
}

// The page as it is written: whole blocks go out to the stream, if there is one.
class Page {
 public:
  // A null stream selects the mode of renderLogReport, where spill does nothing and the page stays
  // in text_. A stream that is given is not owned and has to outlive the Page.
  explicit Page(std::ostream* stream) : stream_(stream) {}
  // Gives the same string object for the life of the Page, so a reference taken once, as in
  // writePage, stays usable across spills; only its content is emptied.
  std::string& text() noexcept { return text_; }
  // Write failures are not reported here: they stay in the stream's state, where writePageFile
  // looks after closing.
  void spill() {
    if (stream_ == nullptr) return;
    stream_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
    text_.clear();
  }

 private:
  std::ostream* stream_;
  std::string text_;
};

// Responses, warnings and errors over time, counted one entry at a time. Times are counted
// per stretch of 2^shift_ nanoseconds, in at most `finest` stretches: when more are needed,
// each stretch is doubled, two merging into one. The page's bars are each made of whole
// stretches, so a log of up to `finest` distinct times is drawn as if each entry were placed
// by its own time, and a longer one with bars of equal length to within a few hundredths.
class Timeline {
 public:
  static constexpr std::size_t bars = 60;
  struct Counts {
    std::uint64_t responses = 0, warnings = 0, errors = 0;
  };

  // `counted` is the count the entry adds to, or none (an info still spans the time).
  void add(Date time, std::uint64_t Counts::*counted) {
    // Times are counted from 1970 in whole nanoseconds, whatever the clock's own tick, so that the
    // shift below means the same on each platform.
    const std::int64_t nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    // A right shift of a negative number rounds toward minus infinity in C++20: with a shift of 3,
    // the times -8 to -1 all get key -1 and 0 to 7 get key 0. Indexing creates the stretch with
    // zero counts, which is how an info widens the span without being counted.
    Counts& stretch = stretches_[nanoseconds >> shift_];  // rounds down, also before 1970
    // The count has to be raised before the loop below, because doubling replaces the map and
    // leaves this reference dangling. One doubling may merge nothing when the keys are far apart,
    // hence a loop; it ends because after enough halvings only the keys 0 and -1 can remain.
    if (counted != nullptr) ++(stretch.*counted);
    while (stretches_.size() > finest) doubleTheStretches();
  }

  // The counts per bar, the bars of equal length from the first time to the last.
  [[nodiscard]] std::array<Counts, bars> perBar() const {
    // Spreads the occupied stretches over the bars in proportion to their distance from the first
    // one. Stretches without entries are not in the map and simply add nothing.
    std::array<Counts, bars> counts{};
    if (stretches_.empty()) return counts;
    // The map is ordered by key, so its two ends are the earliest and the latest stretch.
    const std::int64_t first = stretches_.begin()->first, last = stretches_.rbegin()->first;
    // The difference of two int64 fits in uint64.
    const auto span = static_cast<long double>(static_cast<std::uint64_t>(last) -
                                               static_cast<std::uint64_t>(first));
    // Subtracting as unsigned gives the true distance even when the keys have different signs:
    // from -5 to 3 it is 8. With keys from 0 to 120, key 60 lands in bar 60 / 120 * 60 = 30, and
    // key 120 would give 60, which the min brings back to the last bar, 59. A span of 0 puts
    // everything into bar 0.
    for (const auto& [at, stretch] : stretches_) {
      const auto offset = static_cast<std::uint64_t>(at) - static_cast<std::uint64_t>(first);
      const std::size_t bar =
          span <= 0
              ? 0
              : std::min(bars - 1,
                         static_cast<std::size_t>(static_cast<long double>(offset) / span * bars));
      counts[bar].responses += stretch.responses;
      counts[bar].warnings += stretch.warnings;
      counts[bar].errors += stretch.errors;
    }
    return counts;
  }

 private:
  // 16384 stretches: the bound on the map's size, and so on memory and on perBar's work, however
  // long the log is.
  static constexpr std::size_t finest = std::size_t{1} << 14;

  // Halving the keys gives exactly what counting with the larger shift from the start would have
  // given: 6 and 7 both become 3, and -2 and -1 both become -1. No count is lost, only detail in
  // time.
  void doubleTheStretches() {
    std::map<std::int64_t, Counts> doubled;
    for (const auto& [at, stretch] : stretches_) {
      Counts& merged = doubled[at >> 1];
      merged.responses += stretch.responses;
      merged.warnings += stretch.warnings;
      merged.errors += stretch.errors;
    }
    // The map and the shift have to change together, since add computes keys with shift_ and would
    // otherwise mix two scales in one map.
    stretches_ = std::move(doubled);
    ++shift_;
  }

  // A shift of 0 starts with stretches of one nanosecond, the finest that add can tell apart.
  int shift_ = 0;
  std::map<std::int64_t, Counts> stretches_;
};

// Everything the page says about the log as a whole, counted one entry at a time: all of it
// for a snapshot, every entry of a file, also those beyond what the page lists.
struct LogSummary {
  // For a snapshot these equal the numbers listed; for a log file they can be larger, because
  // NewestEntries keeps just a part.
  DroppedCounts counted;  // the entries added, per kind
  DroppedCounts dropped;  // what the logger dropped before the log was written
  // Both are empty until an entry is added and are set together, so code that has checked `first`
  // may read `last`.
  std::optional<Date> first, last;
  FieldTallyCounter tally;
  Timeline timeline;

  // Unpacks the variant and calls the template below with the record's concrete type. There is no
  // endless recursion: for a LogEntry this non-template overload is preferred, and for a concrete
  // record the template matches without a conversion.
  void add(const LogEntry& entry) {
    std::visit([&](const auto& record) { add(record); }, entry);
  }

  template <class Record>
  void add(const Record& record) {
    // Stays null for infos, which Timeline::add takes as "spans the time but counts in no bar".
    std::uint64_t Timeline::Counts::*counts = nullptr;
    if constexpr (std::is_same_v<Record, DTODataSourceLoggedError>) {
      ++counted.errors;
      counts = &Timeline::Counts::errors;
    } else if constexpr (std::is_same_v<Record, DTODataSourceLoggedInfo>) {
      ++counted.infos;
    } else {
      // The tally needs both kinds: warnings name the missing fields, and responses give the
      // totals per type that the shares are taken of.
      tally.add(record);
      if constexpr (std::is_same_v<Record, DTODataSourceLoggedWarning>) {
        ++counted.warnings;
        counts = &Timeline::Counts::warnings;
      } else {
        ++counted.apiResponses;
        counts = &Timeline::Counts::responses;
      }
    }
    // Compares with both ends because entries need not come in time order: summaryOf adds all
    // errors before the first info.
    const Date time = record.timestamp();
    if (!first || time < *first) first = time;
    if (!last || time > *last) last = time;
    timeline.add(time, counts);
  }
};

// Counts just what the snapshot holds, so counted and listed numbers agree here and the page
// differs from the full log by the dropped entries alone.
LogSummary summaryOf(const LogSnapshot& snapshot) {
  LogSummary summary;
  const auto addAll = [&](const auto& list) {
    for (const auto& entry : list) summary.add(entry);
  };
  addAll(snapshot.errors);
  addAll(snapshot.infos);
  addAll(snapshot.warnings);
  addAll(snapshot.apiResponses);
  summary.dropped = snapshot.dropped;
  return summary;
}

// What the page lists, with what it needs to show them.
struct ListedEntries {
  // A reference, and the keys of `places` below are views of texts that the entries own. The
  // snapshot therefore has to outlive this object and stay unchanged while it is used.
  const LogSnapshot& entries;
  FieldTally tally;  // of the whole log
  // Index of each (file, line, function) where the listed entries were logged.
  std::map<std::tuple<std::string_view, std::int64_t, std::string_view>, std::size_t> places;
  // writePage puts this into data-epoch and DataWriter subtracts it from each time. An empty log
  // has no first time and takes 1970 instead.
  Date epoch;  // the log's first time: entries' times are given after it
};

// Takes the tally and the epoch from the summary, so they describe the whole log, while the places
// come from the listed entries alone, since no others are shown.
ListedEntries listedOf(const LogSnapshot& snapshot, const LogSummary& summary) {
  ListedEntries listed{snapshot, summary.tally.tally(), {}, summary.first.value_or(Date{})};
  const auto visit = [&](const auto& list) {
    for (const auto& entry : list) {
      // Entries of a type without function() get no place; the arrays of the response block have
      // no element for one.
      if constexpr (requires { entry.function(); }) {
        // The size is read before the insertion, so the first place gets 0, the next new one 1,
        // and so on. A place seen before keeps its index and leaves the size as it was. The
        // indexes thus run from 0 without gaps, which appendData needs when it uses them as vector
        // positions.
        listed.places.try_emplace({entry.file(), entry.line(), entry.function()},
                                  listed.places.size());
      }
    }
  };
  visit(snapshot.errors);
  visit(snapshot.infos);
  visit(snapshot.warnings);
  visit(snapshot.apiResponses);
  return listed;
}

// `kind` serves as the CSS class and, behind "count-", as the element's id, so it has to be unique
// on the page. It and the label are written without escaping; pass markup-free literals.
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
                       const std::map<std::string, std::uint64_t, std::less<>>& byTitle) {
  if (byTitle.empty()) return;
  // Holds views of the map's keys, which outlive it. The map delivers titles in ascending order
  // and the stable sort keeps that order among equal counts: A 2, B 5, C 2 becomes B, A, C.
  std::vector<std::pair<std::string_view, std::uint64_t>> ranked(byTitle.begin(), byTitle.end());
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

// How many entries the lists show of how many were logged, and what the rest of the page
// covers: said alike for a logger's snapshot and for a log file.
void appendShownNote(std::string& out, const LogSummary& summary, std::uint64_t listed) {
  // Logged is what was counted plus what the logger had already dropped. With 1000 listed, 5000
  // counted and 200 dropped, the note says 1000 of 5200 entries are shown and that counts, tally
  // and timeline cover 5000. With nothing dropped it says "all". When all logged entries are
  // listed there is no note.
  const std::uint64_t counted = summary.counted.total();
  const std::uint64_t logged = counted + summary.dropped.total();
  if (listed == logged) return;
  out += "<p class=\"note\" id=\"shown-note\">The page shows " + std::to_string(listed) + " of " +
         std::to_string(logged) + " log entries, the newest; its counts, tally and " +
         "timeline cover " + (counted == logged ? "all" : std::to_string(counted)) +
         " of them.</p>\n";
}

void appendHeader(std::string& out, const LogSummary& summary, std::uint64_t listed) {
  out += "<header><h1>Log report</h1>\n<ul class=\"counts\">";
  appendCount(out, "responses", summary.counted.apiResponses, "API responses");
  appendCount(out, "warnings", summary.counted.warnings, "warnings");
  appendCount(out, "errors", summary.counted.errors, "errors");
  appendCount(out, "infos", summary.counted.infos, "infos");
  appendCount(out, "dropped", summary.dropped.total(), "dropped");
  out += "</ul>\n";
  // The titles come from the tally's counter and so cover the whole log, not just the listed
  // responses.
  appendTitleCounts(out, summary.tally.responsesPerTitle());
  // Testing `first` is enough for both times, because LogSummary sets the two together. An empty
  // log gets no period line.
  if (summary.first) {
    out += "<p class=\"period\">From ";
    appendTime(out, *summary.first);
    out += " to ";
    appendTime(out, *summary.last);
    out += "</p>\n";
  }
  appendShownNote(out, summary, listed);
  if (summary.dropped.total() != 0) {
    const DroppedCounts& dropped = summary.dropped;
    out += "<p class=\"note\" id=\"dropped-note\">The logger dropped " +
           std::to_string(dropped.total()) +
           " older entries to stay within its bounds: " + std::to_string(dropped.apiResponses) +
           " API responses, " + std::to_string(dropped.warnings) + " warnings, " +
           std::to_string(dropped.errors) + " errors, " + std::to_string(dropped.infos) +
           " infos.</p>\n";
  }
  out += "</header>\n";
}

// A bar of `share` (0 to 1) of its full width.
void appendBar(std::string& out, double share) {
  // The drawing is 100 units wide, so a share times 100 is directly the bar's width: 0.25 gives
  // "25.0". Without an aspect ratio to keep, those units stretch over the 160 pixels, here 40 of
  // them.
  out +=
      "<svg viewBox=\"0 0 100 10\" width=\"160\" height=\"10\" preserveAspectRatio=\"none\" "
      "aria-hidden=\"true\"><rect width=\"100\" height=\"10\" fill=\"#eef0f5\"/><rect width=\"";
  appendTenths(out, 100 * share);
  out += "\" height=\"10\" fill=\"#d08a00\"/></svg>";
}

void appendTally(std::string& out, const FieldTally& tally) {
  out += "<section id=\"tally\"><h2>Missing or empty fields</h2>\n";
  // Without lines there is neither a table nor the field-note paragraph. The script copes, since
  // it uses that paragraph only in the handlers of the table's rows.
  if (tally.lines.empty()) {
    out += "<p class=\"note\">No empty-field warning names a field.</p>\n</section>\n";
    return;
  }
  out +=
      "<table class=\"tally\"><thead><tr><th>Type</th><th>Field</th><th class=\"num\">"
      "Responses</th><th class=\"num\">Share</th><th>of the type's responses</th></tr></thead>"
      "<tbody>\n";
  // The row number written to data-row is the index in tally.lines. linksOf uses the same index
  // for a warning's rows, and the script compares the two when a row is clicked, so rows may not
  // be reordered or left out here.
  for (std::size_t row = 0; row < tally.lines.size(); ++row) {
    const FieldTallyLine& line = tally.lines[row];
    out += "<tr data-row=\"" + std::to_string(row) + "\" tabindex=\"0\"><td>";
    appendEscaped(out, line.recordType);
    out += "</td><td><code>";
    // An empty path means that the response as a whole was reported, not a field in it.
    appendEscaped(out, line.path.empty() ? std::string_view("(the response itself)") : line.path);
    out += "</code></td><td class=\"num\">" + std::to_string(line.responses) +
           "</td><td class=\"num\">";
    appendTenths(out, 100 * line.share());
    out += "%</td><td>";
    appendBar(out, line.share());
    out += " of " + std::to_string(line.typeResponses) + "</td></tr>\n";
  }
  out += "</tbody></table>\n";
  if (tally.shortenedReports != 0) {
    out += "<p class=\"note\">" + std::to_string(tally.shortenedReports) +
           " reports stopped short at their bound: their further fields are not counted.</p>\n";
  }
  out += "<p class=\"note hidden\" id=\"field-note\"></p>\n</section>\n";
}

// Responses, warnings and errors per stretch of the log's time, as stacked bars; a stretch
// with errors is marked in red across the chart's height.
void appendTimeline(std::string& out, const LogSummary& summary) {
  // A log without entries has no period to draw, and the legend below reads both times.
  if (!summary.first) return;
  constexpr std::size_t buckets = Timeline::bars;
  // 720 / 60 makes each bar 12 units wide with no remainder, so the bars fill the width exactly. A
  // different number of bars should divide 720 too.
  constexpr int width = 720, height = 90, barWidth = width / static_cast<int>(buckets);
  using Bucket = Timeline::Counts;
  const std::array<Bucket, buckets> counts = summary.timeline.perBar();
  // Starts at 1 so that the division in `scaled` is defined for a log that holds nothing but
  // infos. Responses and warnings are summed because they are stacked; errors are compared on
  // their own because they are drawn over the stack from the base line.
  std::uint64_t highest = 1;
  for (const Bucket& b : counts) highest = std::max({highest, b.responses + b.warnings, b.errors});
  // Scales against the highest bar and cuts to whole units, but gives any count above zero at
  // least 2 units so that it stays visible. With a highest bar of 900, a single entry would be 1 *
  // 90 / 900 = 0.1, cut to 0, and is drawn as 2.
  const auto scaled = [&](std::uint64_t count) {
    if (count == 0) return 0;
    return std::max(2, static_cast<int>(static_cast<double>(count) * height / highest));
  };
  const auto rect = [&](int x, int y, int w, int h, std::string_view fill) {
    out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"";
    out += fill;
    out += "\"/>";
  };

  out += "<section id=\"timeline\"><h2>Timeline</h2>\n<div class=\"timeline\">";
  // The two extra units below the bars leave room for the base line at y = height, which would
  // otherwise be half cut off.
  out += "<svg viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height + 2) +
         "\" role=\"img\" aria-label=\"Entries over time\">";
  for (std::size_t i = 0; i < buckets; ++i) {
    const Bucket& b = counts[i];
    const int x = static_cast<int>(i) * barWidth;
    out += "<g><title>";
    out += std::to_string(b.responses) + " responses, " + std::to_string(b.warnings) +
           " warnings, " + std::to_string(b.errors) + " errors</title>";
    // SVG paints in document order, so this background has to come first; the bars are drawn over
    // it.
    if (b.errors != 0) rect(x, 0, barWidth, height, "#f6d5d2");
    // y grows downward, so each top edge is the height minus what is stacked up to it. With a
    // highest bar of 40, 30 responses become 67 units from y = 23 and 10 warnings become 22 units
    // from y = 1. The bars start one unit in and are two narrower, which leaves a gap between
    // neighbors.
    const int r = scaled(b.responses), w = scaled(b.warnings);
    rect(x + 1, height - r, barWidth - 2, r, "#2e8b57");
    rect(x + 1, height - r - w, barWidth - 2, w, "#d08a00");
    if (b.errors != 0) {
      // The error bar is half as wide as the others and centered (3 units in, 6 wide), so the
      // stack behind it stays visible. Its minimum of 6 is larger than theirs because errors
      // matter more.
      const int e = std::max(6, scaled(b.errors));
      rect(x + barWidth / 4, height - e, barWidth / 2, e, "#b3261e");
    }
    out += "</g>";
  }
  out += "<line x1=\"0\" y1=\"" + std::to_string(height) + "\" x2=\"" + std::to_string(width) +
         "\" y2=\"" + std::to_string(height) + "\" stroke=\"#8a90a0\"/></svg>\n";
  out += "<div class=\"legend\">";
  appendTime(out, *summary.first);
  out += " to ";
  appendTime(out, *summary.last);
  out += ", highest bar " + std::to_string(highest) + " entries";
  out += "<i style=\"background:#2e8b57\"></i>responses " +
         std::to_string(summary.counted.apiResponses);
  out += "<i style=\"background:#d08a00\"></i>warnings " + std::to_string(summary.counted.warnings);
  out += "<i style=\"background:#b3261e\"></i><b>errors " + std::to_string(summary.counted.errors) +
         "</b></div></div>\n</section>\n";
}

// The HTTP exchanges of the log (the HTTP client's infos): a strip with a mark for the time
// each one took, then each one's status, time and sizes, the failed ones first, then the
// slowest.
void appendNetwork(std::string& out, const LogSnapshot& snapshot) {
  // An info is logged when its exchange is over, so its timestamp serves as the end, and the start
  // is found by going back by the duration.
  struct Shown {
    HttpExchange exchange;
    Date end;
    [[nodiscard]] Date start() const { return end - exchange.duration; }
  };
  std::vector<Shown> shown;
  // Unlike the counts and the timeline, this part is built from the listed infos only; for a long
  // log file it covers just the newest exchanges. Infos that do not describe an exchange are
  // passed over, and without any the section is left out.
  for (const auto& info : snapshot.infos) {
    if (auto exchange = httpExchangeOf(info))
      shown.push_back({std::move(*exchange), info.timestamp()});
  }
  if (shown.empty()) return;
  // A cause is what makes an exchange count as failed, here, in the colors and in the sorting
  // below. The status plays no part in it.
  const std::size_t failed = static_cast<std::size_t>(std::count_if(
      shown.begin(), shown.end(), [](const Shown& s) { return s.exchange.cause.has_value(); }));
  // The duration counts microseconds; dividing by 1000 as a double keeps the fraction, so 1540 is
  // written as "1.5 ms" rather than "1 ms". A missing status is written as "no response".
  const auto describe = [&](std::string& text, const Shown& s) {
    appendEscaped(text, s.exchange.method);
    text += ' ';
    appendEscaped(text, s.exchange.url);
    text +=
        s.exchange.status ? " " + std::to_string(*s.exchange.status) : std::string(" no response");
    text += ", ";
    appendTenths(text, static_cast<double>(s.exchange.duration.count()) / 1000);
    text += " ms";
  };

  out += "<section id=\"network\"><h2>Network <small>(" + std::to_string(shown.size()) +
         " exchanges, " + std::to_string(failed) + " failed)</small></h2>\n";
  // Exchanges overlap, so the one that ended first is not necessarily the one that began first;
  // both ends of the strip are searched for over all of them.
  Date from = shown.front().start(), to = shown.front().end;
  for (const Shown& s : shown) {
    from = std::min(from, s.start());
    to = std::max(to, s.end);
  }
  constexpr int width = 720, lanes = 4, laneHeight = 8;
  // At least 1 microsecond, so that a single exchange of no measurable duration does not lead to a
  // division by zero in `x`.
  const double span = std::max<double>(
      1, static_cast<double>(
             std::chrono::duration_cast<std::chrono::microseconds>(to - from).count()));
  // Maps a time to a position on the strip: with a span of 2 seconds, half a second after `from`
  // is 500000 / 2000000 * 720 = 180.
  const auto x = [&](Date time) {
    return static_cast<double>(
               std::chrono::duration_cast<std::chrono::microseconds>(time - from).count()) /
           span * width;
  };
  out += "<div class=\"timeline\"><svg viewBox=\"0 0 " + std::to_string(width) + " " +
         std::to_string(lanes * laneHeight) +
         "\" role=\"img\" aria-label=\"HTTP exchanges over time\">";
  // Consecutive exchanges go to the four lanes in turn, so that overlapping ones are less likely
  // to hide each other: number 5 goes to lane 1, at y = 9 with a height of 6. This runs before the
  // sort below, so neighbors here are neighbors in the log.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    out += "<rect class=\"exchange-mark\" x=\"";
    appendTenths(out, x(shown[i].start()));
    out += "\" y=\"" + std::to_string(static_cast<int>(i % lanes) * laneHeight + 1) + "\" width=\"";
    // A short exchange on a long strip would be too thin to see or to point at, so a mark is at
    // least 2 units wide.
    appendTenths(out, std::max(2.0, x(shown[i].end) - x(shown[i].start())));
    out += "\" height=\"" + std::to_string(laneHeight - 2) + "\" fill=\"";
    out += shown[i].exchange.cause ? "#b3261e" : "#3a6fd8";
    out += "\"><title>";
    describe(out, shown[i]);
    out += "</title></rect>";
  }
  out += "</svg>\n<div class=\"legend\">";
  appendTime(out, from);
  out += " to ";
  appendTime(out, to);
  out += "<i style=\"background:#3a6fd8\"></i>succeeded " + std::to_string(shown.size() - failed) +
         "<i style=\"background:#b3261e\"></i><b>failed " + std::to_string(failed) +
         "</b></div></div>\n";

  // When just one of the two failed, it comes first; otherwise the longer one does. Equal
  // durations give false both ways, as a sort requires, and stability then keeps the log's order.
  // `shown` is reordered in place, so whatever needs the log's order has to come before this.
  std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
    if (a.exchange.cause.has_value() != b.exchange.cause.has_value())
      return a.exchange.cause.has_value();
    return a.exchange.duration > b.exchange.duration;
  });
  out +=
      "<table class=\"tally\" id=\"exchanges\"><thead><tr><th>Status</th><th>Request</th>"
      "<th class=\"num\">Time (ms)</th><th class=\"num\">Sent (bytes)</th><th class=\"num\">"
      "Received (bytes)</th><th class=\"num\">Attempt</th><th>Ended</th><th>Failure</th></tr>"
      "</thead><tbody>\n";
  for (const Shown& s : shown) {
    out += s.exchange.cause ? "<tr class=\"failed\"><td>" : "<tr><td>";
    out += s.exchange.status ? std::to_string(*s.exchange.status) : std::string("none");
    out += "</td><td><code>";
    appendEscaped(out, s.exchange.method);
    out += ' ';
    appendEscaped(out, s.exchange.url);
    out += "</code></td><td class=\"num\">";
    appendTenths(out, static_cast<double>(s.exchange.duration.count()) / 1000);
    out += "</td><td class=\"num\">" + std::to_string(s.exchange.requestBytes) +
           "</td><td class=\"num\">" + std::to_string(s.exchange.responseBytes) +
           "</td><td class=\"num\">" + std::to_string(s.exchange.attempt) + "</td><td>";
    appendTime(out, s.end);
    out += "</td><td>";
    // The cell stays empty for an exchange that succeeded, so the number of columns is the same in
    // each row.
    if (s.exchange.cause) appendEscaped(out, *s.exchange.cause);
    out += "</td></tr>\n";
  }
  out += "</tbody></table>\n</section>\n";
}

// Writes an empty frame that the script fills. The id has to be one of the script's section names
// and the same name that appendData passes to blocks, and the count the number of entries those
// blocks hold, since the script runs up to data-count. The id and heading are written without
// escaping.
void appendSection(std::string& out, std::string_view id, std::string_view heading,
                   std::size_t count) {
  out += "<section id=\"";
  out += id;
  out += "\" data-count=\"" + std::to_string(count) + "\"><h2>";
  out += heading;
  out += " <small>(<span class=\"shown\"></span>" + std::to_string(count) + ")</small></h2>";
  out += "<div class=\"list\"></div><button class=\"more\" type=\"button\" hidden></button>";
  out += "</section>\n";
}

// The page's data: JSON arrays, one per entry, written by section into compressed blocks. The
// first part is each section's first block (what the page shows before anything else), the
// rest part all the others.
class DataWriter {
 public:
  // Each part is written by a DataWriter of its own over the same lists; together the two cover
  // each entry once.
  enum class Part { first, rest };

  DataWriter(Page& page, Date epoch, Part part)
      : page_(page), epochMilliseconds_(millisecondsOf(epoch)), part_(part) {}

  // An entry's time in milliseconds after the epoch (the page's data-epoch): a difference of
  // milliseconds, which fits where one of nanoseconds across the clock's range would not.
  void time(std::string& out, Date time) const {
    // Both times are rounded to milliseconds before the subtraction, and data-epoch is written
    // with the same rounding, so the script's epoch + t gives back exactly the entry's own rounded
    // time.
    appendNumber(out, millisecondsOf(time) - epochMilliseconds_);
  }

  // Calls appendEntry(json, i) for each index of this part, comma-separated: the first block
  // holds `firstCount` entries, later ones about blockBytes of text each.
  template <class AppendEntry>
  void blocks(std::string_view section, std::size_t count, std::size_t firstCount,
              AppendEntry&& appendEntry) {
    // With 250 entries and a firstCount of 100, the first part takes 0 to 99 and the rest part 100
    // to 249. With 40 entries the first part takes them all and the rest part's range is empty, so
    // it writes no block.
    const std::size_t from = part_ == Part::first ? 0 : std::min(firstCount, count);
    const std::size_t to = part_ == Part::first ? std::min(firstCount, count) : count;
    std::string json;
    std::size_t start = from;
    for (std::size_t i = from; i < to; ++i) {
      // An empty buffer marks the start of a block. appendEntry may therefore only append to the
      // string, and has to append something.
      json += json.empty() ? '[' : ',';
      appendEntry(json, i);
      // The size is checked after a whole entry, so entries are not split; one larger than
      // blockBytes makes its block larger. The second condition closes the last block, full or
      // not. It applies to the first part as well, which can thus span several blocks when its
      // entries are big.
      if (json.size() >= blockBytes || i + 1 == to) {
        json += ']';
        write(section, start, json);
        json.clear();
        // The block's data-start: the script stores item i of a block at start + i, so the blocks
        // may finish loading in any order.
        start = i + 1;
      }
    }
  }

 private:
  // The class "first" is what the script selects before it draws anything; both variants carry
  // "data", which it selects for the rest. The content is Base64 and so contains no "<" that could
  // end the script element early.
  void write(std::string_view section, std::size_t start, std::string_view json) {
    std::string& out = page_.text();
    out += part_ == Part::first ? "<script type=\"application/x-gzip-base64\" class=\"data first\""
                                : "<script type=\"application/x-gzip-base64\" class=\"data\"";
    out += " data-section=\"";
    out += section;
    out += "\" data-start=\"" + std::to_string(start) + "\">";
    detail::appendGzipBase64(out, json);
    out += "</script>\n";
    // Writing out after each block keeps at most about one block in memory when the page goes to a
    // stream.
    page_.spill();
  }

  Page& page_;
  std::int64_t epochMilliseconds_;
  Part part_;
};

// The lookup throws if the place is unknown. It is found for the entries of the snapshot that
// listedOf numbered, so entries from elsewhere must not be passed in.
void appendPlace(std::string& out, const ListedEntries& facts, const auto& entry) {
  appendNumber(out, static_cast<std::int64_t>(
                        facts.places.at({entry.file(), entry.line(), entry.function()})));
}

// Writes the part that warnings and infos have in common: title, time, place and detail, at
// positions 0 to 3, where the script reads them. The array is left open on purpose: the caller
// closes it, for warnings after adding two more elements.
template <class Message>
void appendMessage(std::string& out, const DataWriter& data, const ListedEntries& facts,
                   const Message& entry) {
  out += '[';
  json::appendQuotedText(out, entry.title(), json::InvalidUTF8::keep);
  out += ',';
  data.time(out, entry.timestamp());
  out += ',';
  appendPlace(out, facts, entry);
  out += ',';
  entry.detail().visit([&](const auto& payload) {
    // A payload with two JSON texts becomes an array of both, any other a plain string. The script
    // tells a diff from a text by exactly this difference in type.
    if constexpr (requires { payload.oldJSON; }) {
      out += '[';
      json::appendQuotedText(out, prettyJSON(payload.oldJSON), json::InvalidUTF8::keep);
      out += ',';
      json::appendQuotedText(out, prettyJSON(payload.newJSON), json::InvalidUTF8::keep);
      out += ']';
    } else {
      json::appendQuotedText(out, payload.text, json::InvalidUTF8::keep);
    }
  });
}

// Where each warning's response is (its index among the responses, -1 for none) and which
// tally rows it counts in.
struct WarningLinks {
  // Both vectors have one element per warning, in the snapshot's order, so a warning's index
  // serves for all three.
  std::vector<std::int64_t> response;
  std::vector<std::vector<std::size_t>> rows;
};

WarningLinks linksOf(const LogSnapshot& snapshot, const FieldTally& tally) {
  // The keys here and in rowOf are views of texts in the snapshot and the tally, both of which
  // outlive the maps. Looking up in maps avoids going through all responses for each warning.
  std::map<std::pair<std::string_view, std::string_view>, std::size_t> byTitleAndId;
  for (std::size_t i = 0; i < snapshot.apiResponses.size(); ++i) {
    const auto& response = snapshot.apiResponses[i];
    // Assignment overwrites, so among responses with the same title and id the last one wins: if
    // they are at 2 and 9, the warning links to 9.
    byTitleAndId[{response.title(), response.id()}] = i;
  }
  std::map<std::pair<std::string_view, std::string_view>, std::size_t> rowOf;
  for (std::size_t row = 0; row < tally.lines.size(); ++row) {
    rowOf[{tally.lines[row].recordType, tally.lines[row].path}] = row;
  }
  WarningLinks links;
  // The -1 stays for a warning that is no empty-field report, has a root without an id, or names a
  // response that is not listed. The script shows a link only from 0 up.
  links.response.assign(snapshot.warnings.size(), -1);
  links.rows.resize(snapshot.warnings.size());
  for (std::size_t w = 0; w < snapshot.warnings.size(); ++w) {
    const auto root = detail::emptyFieldReportRoot(snapshot.warnings[w]);
    // Other warnings keep an empty row list, so choosing a tally row hides them.
    if (!root) continue;
    if (root->id) {
      if (auto it = byTitleAndId.find({root->recordType, *root->id}); it != byTitleAndId.end()) {
        links.response[w] = static_cast<std::int64_t>(it->second);
      }
    }
    // Runs whether or not a response was found, because the tally goes by type and path and needs
    // no id. A path without a row of its own is passed over.
    for (const std::string& path : detail::reportedPaths(snapshot.warnings[w], root->text).paths) {
      if (auto it = rowOf.find({root->recordType, path}); it != rowOf.end()) {
        links.rows[w].push_back(it->second);
      }
    }
  }
  return links;
}

void appendData(Page& page, const ListedEntries& facts, const WarningLinks& links,
                DataWriter::Part part) {
  const LogSnapshot& snapshot = facts.entries;
  DataWriter data(page, facts.epoch, part);
  // Turns the map from place to index into a list by index, so that the position in the block is
  // the number the entries refer to. It stores pointers to the map's keys, which stay valid
  // because the map is no longer changed.
  std::vector<const std::tuple<std::string_view, std::int64_t, std::string_view>*> places(
      facts.places.size());
  for (const auto& [place, index] : facts.places) places[index] = &place;
  // Passing the full size as firstCount puts all places into the first part and leaves none for
  // the rest: even the first entries drawn may refer to any of them.
  data.blocks("places", places.size(), places.size(), [&](std::string& out, std::size_t i) {
    const auto& [file, line, function] = *places[i];
    out += '[';
    json::appendQuotedText(out, file, json::InvalidUTF8::keep);
    out += ',';
    appendNumber(out, line);
    out += ',';
    // The short name is what the script displays; the full one follows at position 3 for the
    // tooltip and the filter.
    json::appendQuotedText(out, shortFunctionName(function), json::InvalidUTF8::keep);
    out += ',';
    json::appendQuotedText(out, function, json::InvalidUTF8::keep);
    out += ']';
  });
  data.blocks("errors", snapshot.errors.size(), firstBlockEntries,
              [&](std::string& out, std::size_t i) {
                const auto& entry = snapshot.errors[i];
                const auto description = describeError(entry.error());
                out += '[';
                if (description) {
                  json::appendQuotedText(out, description->typeName, json::InvalidUTF8::keep);
                  out += ',';
                  json::appendQuotedText(out, description->message, json::InvalidUTF8::keep);
                } else {
                  // Two nulls keep the time at position 2 and the place at 3. The script takes a
                  // null type name as "no error object".
                  out += "null,null";
                }
                out += ',';
                data.time(out, entry.timestamp());
                out += ',';
                appendPlace(out, facts, entry);
                out += ']';
              });
  data.blocks("warnings", snapshot.warnings.size(), firstBlockEntries,
              [&](std::string& out, std::size_t i) {
                appendMessage(out, data, facts, snapshot.warnings[i]);
                // Completes the array that appendMessage left open: the response's index at
                // position 4 and the list of tally rows at 5. The index refers to the "responses"
                // section, so both have to be written from the same snapshot.
                out += ',';
                appendNumber(out, links.response[i]);
                out += ",[";
                for (std::size_t r = 0; r < links.rows[i].size(); ++r) {
                  if (r != 0) out += ',';
                  appendNumber(out, static_cast<std::int64_t>(links.rows[i][r]));
                }
                out += "]]";
              });
  data.blocks("responses", snapshot.apiResponses.size(), firstBlockEntries,
              [&](std::string& out, std::size_t i) {
                const auto& entry = snapshot.apiResponses[i];
                out += '[';
                // The order is fixed by the script, which reads title, id, widget and action from
                // positions 0 to 3, then the time at 4 and the JSON at 5. The list holds pointers
                // to spare copying the texts.
                for (const std::string* text :
                     {&entry.title(), &entry.id(), &entry.widgetType(), &entry.actionKey()}) {
                  json::appendQuotedText(out, *text, json::InvalidUTF8::keep);
                  out += ',';
                }
                data.time(out, entry.timestamp());
                out += ',';
                json::appendQuotedText(out, prettyJSON(entry.apiJSON()), json::InvalidUTF8::keep);
                out += ']';
              });
  data.blocks("infos", snapshot.infos.size(), firstBlockEntries,
              [&](std::string& out, std::size_t i) {
                appendMessage(out, data, facts, snapshot.infos[i]);
                // An info has no further elements, so its array just needs closing.
                out += ']';
              });
}

// The page of `summary`, listing the entries of `snapshot` (all of them, or the newest).
void writePage(Page& page, const LogSnapshot& snapshot, const LogSummary& summary) {
  // Built once and used for the tally table, the links and both data parts, so that row numbers,
  // place numbers and the epoch agree all over the page.
  const ListedEntries listed = listedOf(snapshot, summary);
  std::string& out = page.text();
  out += pageStart;
  out += "<body data-epoch=\"";
  appendNumber(out, millisecondsOf(listed.epoch));
  out += "\">\n";
  // The number of listed entries, which the header compares with the number logged.
  appendHeader(out, summary, snapshot.entryCount());
  out += "<main>\n";
  appendTally(out, listed.tally);
  appendTimeline(out, summary);
  appendNetwork(out, snapshot);
  out += helpText;
  out +=
      "<div class=\"bar-filter\"><input id=\"filter\" type=\"search\" placeholder=\"Filter entries "
      "(any text)\" aria-label=\"Filter entries\"></div>\n<noscript><p class=\"note\">The entries "
      "are shown by the page's script: allow scripts to see them.</p></noscript>\n";
  // These counts have to match the lists that appendData writes, because the script relies on
  // data-count before the later blocks are loaded.
  appendSection(out, "errors", "Errors", snapshot.errors.size());
  appendSection(out, "warnings", "Warnings", snapshot.warnings.size());
  appendSection(out, "responses", "API responses", snapshot.apiResponses.size());
  appendSection(out, "infos", "Infos", snapshot.infos.size());
  out += "</main>\n";
  // Sends the visible frame out before the links are worked out and the data is compressed.
  page.spill();
  // The script comes after the first blocks, so that it shows them while the rest is read.
  const WarningLinks links = linksOf(snapshot, listed.tally);
  appendData(page, listed, links, DataWriter::Part::first);
  page.text() += pageScript;
  // These blocks stand behind the script, which is why it waits for DOMContentLoaded before it
  // looks for them.
  appendData(page, listed, links, DataWriter::Part::rest);
  page.text() += pageEnd;
  // Writes what was added since the last block. For a Page without a stream it does nothing, and
  // the finished page stays in text().
  page.spill();
}

// The newest entries of a log read as it goes, within the recording logger's default bounds
// (entries and bytes of text, counted as the logger counts them); an entry larger than the
// text bound on its own is not kept.
class NewestEntries {
 public:
  void add(LogEntry&& entry) {
    // Measured before the entry is moved into the deque, after which its texts would be gone.
    const std::size_t bytes = detail::textBytes(entry);
    // An entry above the text bound would push out all the others and still not fit. Refusing it
    // here also means the newest entry alone is within both bounds, so the loop below stops before
    // the deque runs empty.
    if (bounds_.maxEntries == 0 || bytes > bounds_.maxTextBytes) return;
    kept_.push_back({std::move(entry), bytes});
    keptBytes_ += bytes;
    // Drops from the front, the oldest first. With a bound of 100 bytes and entries of 60 and 30
    // kept, adding one of 40 makes 130; removing the 60 leaves 70, which fits.
    while (kept_.size() > bounds_.maxEntries || keptBytes_ > bounds_.maxTextBytes) {
      keptBytes_ -= kept_.front().bytes;
      kept_.pop_front();
    }
  }

  // Callable on an rvalue only, because it moves the entries out and ends the object's use. They
  // go in from oldest to newest, which keeps the reading order within each of the snapshot's
  // lists.
  [[nodiscard]] LogSnapshot take() && {
    // The entries left out for the bounds are not recorded as dropped: the page finds them as the
    // difference between the summary's counts and the entries listed.
    LogSnapshot snapshot;
    for (Kept& kept : kept_) detail::appendToSnapshot(snapshot, std::move(kept.entry));
    kept_.clear();
    return snapshot;
  }

 private:
  // Keeps the size that was added to keptBytes_, so that removing the entry subtracts exactly the
  // same number.
  struct Kept {
    LogEntry entry;
    std::size_t bytes;
  };
  const RecordingOptions bounds_{};
  std::deque<Kept> kept_;
  std::size_t keptBytes_ = 0;
};

// Reads errno, so it has to be called right after the failed operation; another library call in
// between could change the value and with it the reported reason.
[[noreturn]] void failOn(const std::filesystem::path& path, std::string_view action) {
  throw std::system_error(errno, std::generic_category(),
                          "cannot " + std::string(action) + " " + path.string());
}

void writePageFile(const std::filesystem::path& html, const LogSnapshot& listed,
                   const LogSummary& summary) {
  // Empties a file that already exists. If writing fails later, what was written so far stays on
  // disk.
  std::ofstream out(html, std::ios::binary | std::ios::trunc);
  if (!out) failOn(html, "write the report");
  Page page(&out);
  writePage(page, listed, summary);
  // Closing flushes the stream's buffer, so a full disk may show up only here. The check after it
  // also catches earlier failed writes, because the stream keeps its error state.
  out.close();
  if (!out) failOn(html, "write the report");
}

}  // namespace

std::string renderLogReport(const LogSnapshot& snapshot) {
  Page page(nullptr);
  writePage(page, snapshot, summaryOf(snapshot));
  // text() returns a reference, so without the move the whole page would be copied; the local Page
  // is not used again.
  return std::move(page.text());
}

// Does not check the stream or throw for a failed write of its own accord: the caller finds the
// result in the stream's state.
void writeLogReport(std::ostream& out, const LogSnapshot& snapshot) {
  Page page(&out);
  writePage(page, snapshot, summaryOf(snapshot));
}

void writeLogReportFile(const LogSnapshot& snapshot, const std::filesystem::path& html) {
  writePageFile(html, snapshot, summaryOf(snapshot));
}

// Reads the log once without holding all of it: the summary takes in each entry and `newest` keeps
// those within its bounds. Memory thus stays limited for a log of any length.
void writeLogReportFile(const std::filesystem::path& jsonLines, const std::filesystem::path& html) {
  std::ifstream in(jsonLines, std::ios::binary);
  if (!in) failOn(jsonLines, "read the log");
  LogSummary summary;
  NewestEntries newest;
  summary.dropped = forEachJSONLine(in, [&](LogEntry&& entry) {
    // The summary has to see the entry first, since the next line moves it away.
    summary.add(entry);
    newest.add(std::move(entry));
  });
  // The page's file is opened only after the log has been read to the end, so an exception while
  // reading leaves an existing report as it was.
  writePageFile(html, std::move(newest).take(), summary);
}

}  // namespace ombrix::hostkit
