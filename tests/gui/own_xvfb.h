// An X server of a test's own (Xvfb), stopped by its pid when the test
// ends; no display when Xvfb is missing or does not start.  The server
// picks a display number nobody holds and names it once it takes
// connections, so tests and servers started side by side never share one.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

extern char** environ;

struct own_xvfb {
  pid_t pid = -1;
  std::string display;
  own_xvfb() {
    const std::filesystem::path xvfb = find_on_path("Xvfb");
    if (xvfb.empty()) return;
    int said[2];
    if (pipe2(said, O_CLOEXEC) != 0) return;
    // The server writes the number it took on descriptor 3, the pipe.  The
    // screen holds a main window whose canvas is 800 x 600 with every bar
    // round it.  Without -noreset the server starts over each time its last
    // client leaves, and a connection opened meanwhile is refused: a test
    // that runs the program twice then fails now and then at its second
    // XOpenDisplay (one opening in ten, opened straight after a close).
    std::vector<std::string> words = {xvfb.string(), "-displayfd", "3", "-screen", "0", "1024x864x24", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, said[1], 3);
    pid_t child = -1;
    const int rc = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(said[1]);
    if (rc != 0) {
      close(said[0]);
      return;
    }
    pid = child;
    // A loaded machine may take its time to start a server.
    std::string number;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
      pollfd p{said[0], POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) continue;
      char c = 0;
      if (read(said[0], &c, 1) != 1 || c == '\n') break;  // ended, or the number is whole
      number += c;
    }
    close(said[0]);
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) display = ":" + number;
  }
  ~own_xvfb() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
  }
};
