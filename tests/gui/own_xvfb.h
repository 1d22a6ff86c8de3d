// An X server of a test's own (Xvfb) on a display number nobody uses,
// stopped by its pid when the test ends; no display when Xvfb is missing.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

extern char** environ;

struct own_xvfb {
  pid_t pid = -1;
  std::string display;
  own_xvfb() {
    const std::filesystem::path xvfb = find_on_path("Xvfb");
    if (xvfb.empty()) return;
    for (int n = 197; n < 260 && display.empty(); ++n) {
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(lock) || std::filesystem::exists(sock)) continue;
      const std::string d = ":" + std::to_string(n);
      std::vector<std::string> words = {xvfb.string(), d, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      pid_t child = -1;
      const int rc = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
      posix_spawn_file_actions_destroy(&actions);
      if (rc != 0) return;
      // The server is up when its socket is there.
      int status = 0;
      bool ended = false;
      for (int wait = 0; wait < 200 && !std::filesystem::exists(sock) && !ended; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ended = waitpid(child, &status, WNOHANG) == child;
      }
      if (ended) continue;  // lost the number to another server
      pid = child;
      if (std::filesystem::exists(sock)) display = d;
      return;
    }
  }
  ~own_xvfb() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
  }
};
