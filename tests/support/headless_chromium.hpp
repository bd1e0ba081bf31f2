#pragma once
// Debian's Chromium, headless, driven over its DevTools pipe (--remote-debugging-pipe: commands
// on descriptor 3, answers and events on descriptor 4, each a JSON text ended by a NUL byte).
// Plain C++ (no GoogleTest), so benchmark programs use it too. One page; everything it is asked
// to do has a deadline, after which it throws.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

extern char** environ;

namespace ombrix::testing {

class HeadlessChromium {
 public:
  static inline const std::filesystem::path program = "/usr/bin/chromium";

  // Starts the browser with a fresh profile in `profile` (its output goes to chromium.log
  // there) and opens one page of `width` x `height` CSS pixels. `extra` are further flags.
  explicit HeadlessChromium(const std::filesystem::path& profile, int width = 1280,
                            int height = 1400, const std::vector<std::string>& extra = {}) {
    std::filesystem::create_directories(profile);
    std::vector<std::string> args = {program.string(),
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--remote-debugging-pipe",
                                     "--user-data-dir=" + profile.string()};
    if (::geteuid() == 0) args.push_back("--no-sandbox");  // Chromium refuses root otherwise
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("about:blank");
    start(args, profile / "chromium.log");

    target_ = call("Target.createTarget", {{"url", "about:blank"}}, false).at("targetId");
    session_ = call("Target.attachToTarget", {{"targetId", target_}, {"flatten", true}}, false)
                   .at("sessionId")
                   .as_string();
    call("Page.enable", {});  // scripts added for new documents run only with it
    call("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
  }
  HeadlessChromium(const HeadlessChromium&) = delete;
  HeadlessChromium& operator=(const HeadlessChromium&) = delete;
  ~HeadlessChromium() { close(); }

  // Ends the browser (it writes its files, a net log say, as it goes).
  void close() noexcept {
    if (pid_ <= 0) return;
    try {
      send("Browser.close", {}, false);
    } catch (...) {
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    ::close(toBrowser_);
    ::close(fromBrowser_);
  }

  // Runs `script` before any of each new document's own scripts.
  void addScriptOnNewDocument(const std::string& script) {
    call("Page.addScriptToEvaluateOnNewDocument", {{"source", script}});
  }

  // Opens `url` and returns once its document is the page's (not necessarily loaded).
  void navigate(const std::string& url) {
    const auto result = call("Page.navigate", {{"url", url}});
    if (const auto* error = result.as_object().if_contains("errorText")) {
      throw std::runtime_error("cannot open " + url + ": " + boost::json::serialize(*error));
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      try {
        if (evaluate("location.href") == boost::json::value(url)) return;
      } catch (const std::runtime_error&) {
        // the old document's context went away under the call: ask the new one
      }
      if (std::chrono::steady_clock::now() > deadline) {
        throw std::runtime_error("the page did not show " + url);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // The value of a script expression in the page, promises awaited. A script error throws.
  boost::json::value evaluate(const std::string& expression) {
    const auto result =
        call("Runtime.evaluate",
             {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}});
    if (const auto* thrown = result.as_object().if_contains("exceptionDetails")) {
      throw std::runtime_error("script failed: " + boost::json::serialize(*thrown));
    }
    const auto* value = result.at("result").as_object().if_contains("value");
    return value != nullptr ? *value : boost::json::value();
  }

  // Waits until `condition` (a script expression) is true, polling in the page.
  void waitFor(const std::string& condition) {
    evaluate("new Promise(function (resolve) { (function check() { if (" + condition +
             ") resolve(true); else setTimeout(check, 10); })(); })");
  }

  // A PNG of what the page shows in its viewport.
  std::string screenshot() {
    const auto result = call("Page.captureScreenshot", {{"format", "png"}});
    return decodeBase64(result.at("data").as_string());
  }

  static constexpr std::chrono::seconds timeout{120};

 private:
  void start(std::vector<std::string>& args, const std::filesystem::path& log) {
    int commands[2], answers[2];
    if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) {
      throw std::system_error(errno, std::generic_category(), "pipe");
    }
    // Above the two descriptors the child gets, so that no dup2 below overwrites another.
    for (int* fd : {&commands[0], &commands[1], &answers[0], &answers[1]}) {
      const int moved = ::fcntl(*fd, F_DUPFD_CLOEXEC, 10);
      ::close(*fd);
      *fd = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, commands[0], 3);
    posix_spawn_file_actions_adddup2(&actions, answers[1], 4);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(commands[0]);
    ::close(answers[1]);
    toBrowser_ = commands[1];
    fromBrowser_ = answers[0];
    if (spawned != 0) {
      pid_ = -1;
      throw std::system_error(spawned, std::generic_category(), "cannot start " + args[0]);
    }
  }

  int send(const std::string& method, const boost::json::object& params, bool inPage) {
    boost::json::object message{{"id", ++lastId_}, {"method", method}, {"params", params}};
    if (inPage) message["sessionId"] = session_;
    std::string text = boost::json::serialize(message);
    text += '\0';
    for (std::size_t sent = 0; sent < text.size();) {
      const ssize_t n = ::write(toBrowser_, text.data() + sent, text.size() - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::system_error(errno, std::generic_category(), "write to chromium");
      sent += static_cast<std::size_t>(n);
    }
    return lastId_;
  }

  boost::json::value call(const std::string& method, const boost::json::object& params,
                          bool inPage = true) {
    const int id = send(method, params, inPage);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      const boost::json::value message = boost::json::parse(nextMessage(deadline, method));
      const auto& object = message.as_object();
      const auto* answered = object.if_contains("id");
      if (answered == nullptr || *answered != id) continue;  // an event, or an earlier answer
      if (const auto* error = object.if_contains("error")) {
        throw std::runtime_error(method + " failed: " + boost::json::serialize(*error));
      }
      return object.at("result");
    }
  }

  std::string nextMessage(std::chrono::steady_clock::time_point deadline,
                          const std::string& method) {
    while (true) {
      if (const std::size_t end = pending_.find('\0'); end != std::string::npos) {
        std::string message = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return message;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) throw std::runtime_error(method + ": chromium did not answer in time");
      pollfd ready{fromBrowser_, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fromBrowser_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error(method + ": chromium closed its pipe");
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  static std::string decodeBase64(std::string_view text) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
      int digit = -1;
      if (c >= 'A' && c <= 'Z') digit = c - 'A';
      if (c >= 'a' && c <= 'z') digit = c - 'a' + 26;
      if (c >= '0' && c <= '9') digit = c - '0' + 52;
      if (c == '+') digit = 62;
      if (c == '/') digit = 63;
      if (digit < 0) continue;
      bits = (bits << 6) | static_cast<std::uint32_t>(digit);
      if ((count += 6) >= 8) {
        count -= 8;
        out += static_cast<char>((bits >> count) & 0xff);
      }
    }
    return out;
  }

  pid_t pid_ = -1;
  int toBrowser_ = -1;
  int fromBrowser_ = -1;
  int lastId_ = 0;
  std::string pending_;
  boost::json::value target_;
  std::string session_;
};

}  // namespace ombrix::testing
