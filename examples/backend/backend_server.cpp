/*
 * Loads a JSON file, cuts its responses into pages once, and serves them over HTTP/1.1 until
 * destruction. The accept thread gives each connection a thread, which reads requests in a loop
 * and passes them to answer() to record, route, perhaps fault, and reply. The loaded data is const
 * and read without a lock, while one mutex guards the stop flag, the open sockets, the fault count
 * and the request log. Shutdown depends on order: raise the flag and shut the sockets down, wake
 * delayed answers, join the accept thread, then join the connections.
 */
#include "backend/backend_server.hpp"

#include <sys/socket.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <list>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace Backend {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

constexpr std::string_view lastModifiedText = "Wed, 23 Dec 2026 08:00:00 GMT";

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that cannot be opened sets the error on `in`, which is why that stream is tested. An
  // empty file passes here and is refused later by the JSON parser.
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::move(text).str();
}

// A stable digest of the data (FNV-1a), so that the ETag is the same in every run.
std::string digest(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  }
  std::ostringstream hex;
  hex << '"' << std::hex << hash << '"';
  return hex.str();
}

// Each page's "responses" array as JSON text.
std::vector<std::string> pagesOf(const std::string& text, std::size_t pageSize,
                                 const std::filesystem::path& path) {
  const boost::json::value document = boost::json::parse(text);
  const auto* object = document.if_object();
  const auto* list = object != nullptr ? object->if_contains("responses") : nullptr;
  if (list == nullptr || !list->is_array()) {
    throw std::runtime_error(path.string() + ": expected an object with a \"responses\" array");
  }
  const boost::json::array& responses = list->get_array();
  std::vector<std::string> pages;
  const std::size_t size = std::max<std::size_t>(pageSize, 1);
  // pages.empty() forces one pass for an empty array, so there is at least one page, "[]". With
  // 250 responses and a size of 100, start takes 0, 100 and 200, giving pages of 100, 100 and 50.
  for (std::size_t start = 0; start < responses.size() || pages.empty(); start += size) {
    boost::json::array page;
    for (std::size_t i = start; i < std::min(start + size, responses.size()); ++i) {
      page.push_back(responses[i]);
    }
    pages.push_back(boost::json::serialize(page));
  }
  return pages;
}

// `body` as a gzip stream, for the clients that accept one.
std::string gzipped(std::string_view body) {
  z_stream stream{};
  // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead of
  // its own.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("zlib cannot compress");
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int finished = deflate(&stream, Z_FINISH);  // the bound's room takes it in one call
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (finished != Z_STREAM_END) throw std::runtime_error("zlib cannot compress");
  return out;
}

struct Target {
  std::string path;
  int page = 1;
  std::string otherParameters;  // "&name=value..." as given, carried into the next link
};

// "/responses?page=2&token=a" gives the path /responses, page 2 and otherParameters "&token=a".
// Without a page parameter the page stays 1; if it is repeated, the last one counts.
Target parseTarget(std::string_view target) {
  Target parsed;
  const std::size_t question = target.find('?');
  parsed.path = std::string(target.substr(0, question));
  if (question == std::string_view::npos) return parsed;
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view parameter = query.substr(0, end);
    if (parameter.starts_with("page=")) {
      try {
        parsed.page = std::stoi(std::string(parameter.substr(5)));
      } catch (const std::exception&) {
        parsed.page = 0;  // no such page
      }
    } else if (!parameter.empty()) {
      parsed.otherParameters += "&" + std::string(parameter);
    }
    query.remove_prefix(std::min(end + 1, query.size()));
  }
  return parsed;
}

std::string head(int status, std::string_view reason, const std::vector<std::string>& headers) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  for (const std::string& header : headers) text += header + "\r\n";
  return text + "\r\n";
}

std::string whole(int status, std::string_view reason, std::vector<std::string> headers,
                  std::string_view body) {
  // Counts the body as passed in, after any compression, so a client on a kept-alive connection
  // knows where the reply ends.
  headers.push_back("Content-Length: " + std::to_string(body.size()));
  return head(status, reason, headers) + std::string(body);
}

}  // namespace

std::optional<Fault> faultNamed(std::string_view name) {
  if (name == "none") return Fault::none;
  if (name == "delay") return Fault::delay;
  if (name == "500") return Fault::status500;
  if (name == "429") return Fault::status429;
  if (name == "truncate") return Fault::truncate;
  if (name == "reset") return Fault::reset;
  if (name == "huge") return Fault::huge;
  return std::nullopt;
}

struct BackendServer::State {
  explicit State(BackendOptions given)
      : options(std::move(given)),
        text(readFile(options.data)),
        pages(pagesOf(text, options.pageSize, options.data)),
        etag(digest(text)),
        acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
        port(acceptor.local_endpoint().port()) {}

  struct Connection {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };

  // Members are initialised in declaration order, and later ones use earlier ones: pages and etag
  // need text, acceptor needs io, port needs the bound acceptor. Keep that order when adding or
  // moving members.
  const BackendOptions options;
  const std::string text;
  const std::vector<std::string> pages;
  const std::string etag;
  asio::io_context io;
  tcp::acceptor acceptor;
  const unsigned short port;
  std::thread acceptThread;
  std::list<Connection> connections;  // touched by the accept thread only, until it is joined

  mutable std::mutex mutex;  // guards the members below
  std::condition_variable stopped;
  bool stopping = false;
  std::set<int> openSockets;
  int faultsLeft = 0;
  std::vector<SeenRequest> seen;

  void acceptLoop() {
    while (true) {
      tcp::socket socket(io);
      boost::system::error_code error;
      acceptor.accept(socket, error);
      {
        const std::lock_guard lock(mutex);
        // Flag and insertion share one lock with stop(): either stop() finds this socket in the
        // set and shuts it down, or the loop sees the flag and returns. Otherwise a connection
        // accepted during shutdown could stay blocked and hold up the join.
        if (stopping) return;
        if (error) continue;
        openSockets.insert(socket.native_handle());
      }
      std::erase_if(connections, [](Connection& connection) {
        if (!connection.finished->load()) return false;
        connection.thread.join();
        return true;
      });
      auto finished = std::make_shared<std::atomic<bool>>(false);
      connections.push_back(
          Connection{std::thread([this, finished, s = std::move(socket)]() mutable {
                       serve(s);
                       forget(s);
                       finished->store(true);
                     }),
                     finished});
    }
  }

  void forget(tcp::socket& socket) {
    {
      const std::lock_guard lock(mutex);
      // Erased before the close, because the system may give a closed descriptor's number to the
      // next connection; erasing later could remove that one's entry.
      openSockets.erase(socket.native_handle());
    }
    boost::system::error_code ignored;
    socket.close(ignored);
  }

  void serve(tcp::socket& socket) {
    // Lives across requests, since a read may take in bytes of the next request that must be kept
    // for the next pass.
    boost::beast::flat_buffer buffer;
    while (true) {
      http::request<http::string_body> request;
      boost::system::error_code error;
      http::read(socket, buffer, request, error);
      if (error) return;
      if (!answer(socket, request) || !request.keep_alive()) return;
    }
  }

  // Whether this request of `page` gets the fault.
  bool faulted(int page) {
    const std::lock_guard lock(mutex);
    if (options.fault == Fault::none || page != options.faultPage) return false;
    // A negative count faults each request of the page and leaves faultsLeft alone. With a count
    // of 1 the first request gets the fault, faultsLeft drops to 0, and the retry is served.
    if (options.faultCount < 0) return true;
    if (faultsLeft == 0) return false;
    --faultsLeft;
    return true;
  }

  // False when the connection is closed.
  bool answer(tcp::socket& socket, const http::request<http::string_body>& request) {
    const auto field = [&](http::field name) { return std::string(request[name]); };
    {
      // Logged before routing, so redirects and 404s are recorded too. A header that was not sent
      // is stored as an empty string.
      const std::lock_guard lock(mutex);
      seen.push_back({std::string(request.target()), field(http::field::if_none_match),
                      field(http::field::if_modified_since), field(http::field::authorization),
                      field(http::field::cookie), field(http::field::accept_encoding)});
    }
    const Target target = parseTarget(request.target());
    if (target.path == "/moved")
      return send(socket, whole(302, "Found", {"Location: /responses"}, ""));
    if (target.path == "/moved-away") {
      return send(socket,
                  whole(302, "Found",
                        {"Location: http://localhost:" + std::to_string(port) + "/responses"}, ""));
    }
    // pageBody() indexes pages with page - 1 and relies on this range check. With 3 pages, 0 and 4
    // both get 404.
    if (target.path != "/responses" || target.page < 1 ||
        static_cast<std::size_t>(target.page) > pages.size()) {
      return send(socket, whole(404, "Not Found", {"Content-Type: text/plain"}, "no such page\n"));
    }
    const std::vector<std::string> validators = {"ETag: " + etag,
                                                 "Last-Modified: " + std::string(lastModifiedText)};
    // Comes after the range check and before the 304 check: a 404 uses up no fault, and a
    // conditional request can still be faulted.
    if (faulted(target.page)) {
      switch (options.fault) {
        case Fault::none: break;
        case Fault::delay: {
          std::unique_lock lock(mutex);
          // The wait releases the mutex, so other connections carry on. It gives true when
          // stopping, which closes the connection at once, and false after the full delay, when
          // the request goes on as usual.
          if (stopped.wait_for(lock, options.delay, [&] { return stopping; })) return false;
          break;
        }
        case Fault::status500:
          return send(socket,
                      whole(500, "Internal Server Error", {"Content-Type: application/json"},
                            R"({"error":"injected failure"})"));
        case Fault::status429:
          return send(socket,
                      whole(429, "Too Many Requests",
                            {"Retry-After: " + std::to_string(options.retryAfterSeconds)}, ""));
        case Fault::truncate: {
          const std::string body = pageBody(target);
          std::vector<std::string> headers = validators;
          headers.push_back("Content-Type: application/json");
          headers.push_back("Content-Length: " + std::to_string(body.size()));
          // For a body of 1000 bytes the header promises 1000 and 500 follow; closing then shows
          // the client an incomplete reply.
          send(socket, head(200, "OK", headers) + body.substr(0, body.size() / 2));
          return false;
        }
        case Fault::reset: {
          boost::system::error_code ignored;
          socket.set_option(asio::socket_base::linger(true, 0), ignored);
          return false;  // closed by the caller: with a zero linger, a reset
        }
        case Fault::huge: return sendHuge(socket);
      }
    }
    // The tag is a digest of the whole file, so a match on the first page vouches for the others
    // too. Later pages are sent in full.
    const bool notModified =
        target.page == 1 && (field(http::field::if_none_match) == etag ||
                             field(http::field::if_modified_since) == lastModifiedText);
    if (notModified) return send(socket, whole(304, "Not Modified", validators, ""));
    std::vector<std::string> headers = validators;
    headers.push_back("Content-Type: application/json");
    headers.push_back("Vary: Accept-Encoding");
    if (field(http::field::accept_encoding).find("gzip") != std::string::npos) {
      headers.push_back("Content-Encoding: gzip");
      return send(socket, whole(200, "OK", headers, gzipped(pageBody(target))));
    }
    return send(socket, whole(200, "OK", headers, pageBody(target)));
  }

  // Joins the stored array text with the link. Of 3 pages, page 2 with "&token=a" links to
  // "/responses?page=3&token=a", and page 3 has null.
  std::string pageBody(const Target& target) const {
    const bool last = static_cast<std::size_t>(target.page) == pages.size();
    const std::string next = last ? "null"
                                  : "\"/responses?page=" + std::to_string(target.page + 1) +
                                        target.otherParameters + "\"";
    return "{\"responses\":" + pages[static_cast<std::size_t>(target.page) - 1] +
           ",\"next\":" + next + "}";
  }

  static bool send(tcp::socket& socket, std::string_view text) {
    boost::system::error_code error;
    asio::write(socket, asio::buffer(text.data(), text.size()), error);
    return !error;
  }

  bool sendHuge(tcp::socket& socket) const {
    if (!send(socket,
              head(200, "OK", {"Content-Type: application/json", "Transfer-Encoding: chunked"}))) {
      return false;
    }
    const std::string zeros = [] {
      std::string chunk;
      // 32768 times "0," makes 65536 bytes. Each such chunk ends in a comma, so the closing "0]"
      // keeps the array valid JSON.
      for (int i = 0; i < 32 * 1024; ++i) chunk += "0,";
      return chunk;
    }();
    const auto chunk = [&](std::string_view data) {
      std::ostringstream size;
      size << std::hex << data.size();
      return send(socket, size.str() + "\r\n" + std::string(data) + "\r\n");
    };
    if (!chunk("[")) return false;
    // sent starts at 1 for the "[", and the 2 leaves room for "0]". With hugeBytes at 200000 three
    // chunks go out, sent ends at 196609 and the body has 196611 bytes.
    for (std::uint64_t sent = 1; sent + zeros.size() + 2 < options.hugeBytes;
         sent += zeros.size()) {
      if (!chunk(zeros)) return false;  // the client stopped the transfer
    }
    return chunk("0]") && send(socket, "0\r\n\r\n");
  }

  void stop() {
    {
      const std::lock_guard lock(mutex);
      // Set under the mutex so that a delayed answer cannot check the flag, miss the change and
      // then sleep through the notification.
      stopping = true;
      // Wakes the accept and every blocked read; the fds stay open until their owners close
      // them, so none is reused meanwhile.
      ::shutdown(acceptor.native_handle(), SHUT_RDWR);
      for (const int socket : openSockets) ::shutdown(socket, SHUT_RDWR);
    }
    stopped.notify_all();
    // The accept thread goes first: once it has ended, nothing else changes the list, and it can
    // be walked without a lock.
    acceptThread.join();
    for (Connection& connection : connections) connection.thread.join();
  }
};

BackendServer::BackendServer(BackendOptions options)
    : state_(std::make_unique<State>(std::move(options))) {
  // Set before the thread starts, because from then on connections may count it down.
  state_->faultsLeft = state_->options.faultCount;
  // The raw pointer stays valid because the destructor joins the threads before state_ is
  // released.
  state_->acceptThread = std::thread([state = state_.get()] { state->acceptLoop(); });
}

BackendServer::~BackendServer() { state_->stop(); }

unsigned short BackendServer::port() const noexcept { return state_->port; }

std::string BackendServer::firstPageUrl() const {
  return "http://127.0.0.1:" + std::to_string(port()) + "/responses";
}

std::size_t BackendServer::pageCount() const noexcept { return state_->pages.size(); }

std::string BackendServer::etag() const { return state_->etag; }

std::string_view BackendServer::lastModified() { return lastModifiedText; }

std::vector<SeenRequest> BackendServer::seenRequests() const {
  const std::lock_guard lock(state_->mutex);
  return state_->seen;
}

}  // namespace Backend
