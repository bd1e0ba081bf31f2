// The local backend as the demo runs it: a program that writes its port to a file, serves until
// it is told to stop, and stops cleanly.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "hostkit/http/http_test_support.hpp"
#include "support/temporary_directory.hpp"

extern char** environ;

namespace {

TEST(BackendProgram, ServesOnThePortItWritesUntilTerminated) {
  const ombrix::testing::TemporaryDirectory directory;
  const std::string portFile = (directory.path() / "backend.port").string();
  std::vector<std::string> arguments = {OMBRIX_BACKEND_PROGRAM,
                                        "--data",
                                        OMBRIX_SAMPLE_RESPONSES,
                                        "--port-file",
                                        portFile,
                                        "--fault",
                                        "500"};
  // posix_spawn() takes a null-terminated array of mutable strings. The pointers lead into
  // `arguments`, which must not change until the call returns.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The result is the error number itself, not -1 with errno. argv[0] doubles as the path, and no
  // PATH search takes place.
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);

  std::string port;
  // Polls for about 10 seconds at most: 1000 tries, 10 ms apart. Until the program has written the
  // file, the read fails, `port` stays empty and the loop goes on.
  for (int tries = 0; tries < 1000 && port.empty(); ++tries) {
    std::ifstream(portFile) >> port;
    if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(port.empty());
  ombrix::testing::LoggedClient logged;
  const auto page = ombrix::hostkit::HttpClient(logged.options)
                        .get("http://127.0.0.1:" + port + "/responses?page=3");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.attempts, 1);  // the fault is the first page's
  EXPECT_NE(page.body.find("\"next\":null"), std::string::npos);

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  // Reaps the child and fetches its status. WIFEXITED tells a normal exit from death by signal, so
  // a program that SIGTERM simply killed would fail the check below.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
