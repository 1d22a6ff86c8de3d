/*
 * Starts a program directly with posix_spawn, waits for it and sorts out how it ended; a separate
 * search finds executables on $PATH. A run goes through building the argument and environment
 * arrays, queuing the redirections, spawning, and waiting either without limit or by polling
 * against a deadline. Early returns leave the remaining result fields at their defaults.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The caller's environment with the run's settings in place of the same names.
std::vector<std::string> environment_for(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    const size_t name_length = eq ? static_cast<size_t>(eq - *e) : std::strlen(*e);
    bool replaced = false;
    // The '=' must sit right after a name of the same length: for HOME=/root, the setting HOME=/x
    // replaces it but HOMEPAGE=1 does not. Settings are not compared with one another.
    for (const std::string& s : settings)
      if (s.size() > name_length && s[name_length] == '=' && s.compare(0, name_length, *e, name_length) == 0)
        replaced = true;
    if (!replaced) env.emplace_back(*e);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

}  // namespace

program_result run_program(const program_run& run) {
  program_result result;
  if (run.argv.empty()) return result;
  std::vector<std::string> args = run.argv;
  std::vector<std::string> env = environment_for(run.environment);
  // These arrays point into args and env, so neither may be changed before the spawn. Both must
  // end in a null pointer.
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string input = run.input.empty() ? std::string("/dev/null") : run.input.string();
  const std::string output = run.output.empty() ? std::string("/dev/null") : run.output.string();
  // The child performs the actions in the order added. Both files are opened before the folder
  // change, so relative names are resolved in the caller's folder.
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Sharing one open file gives both streams one write position, so neither overwrites the other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const std::string folder = run.folder.string();
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  const bool by_name = args[0].find('/') == std::string::npos;
  const int err = by_name ? ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data())
                          : ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return result;
  result.started = true;

  int status = 0;
  if (run.time_limit_seconds <= 0) {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  } else {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(run.time_limit_seconds);
    for (;;) {
      const pid_t done = ::waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (done < 0 && errno != EINTR) return result;
      if (std::chrono::steady_clock::now() >= limit) {
        // Only the program this call started is stopped.
        ::kill(pid, SIGKILL);
        // The killed program must still be reaped, which also fills status: a timed-out run
        // normally reports signal 9 together with timed_out.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.timed_out = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

fs::path find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path || name.empty()) return {};
  std::string folders = path;
  // The <= lets a trailing empty entry count as the current folder: for "/bin:" (size 5) the
  // second pass starts at 5 and tries ".".
  for (size_t from = 0; from <= folders.size();) {
    size_t to = folders.find(':', from);
    if (to == std::string::npos) to = folders.size();
    const fs::path candidate = fs::path(to > from ? folders.substr(from, to - from) : ".") / name;
    std::error_code ec;
    // Folders can pass the X_OK test too, hence the check for a regular file.
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  return {};
}
