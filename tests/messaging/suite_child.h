// Children of a messaging test program that end with it.  The name server
// and the peers serve until they are told to stop; a test program killed
// outright (a time-out, a signal from the shell) never tells them, and a
// name server left on its port answers the next run's look-ups with
// services that are gone.  Each child therefore asks the kernel for a
// SIGTERM when the thread that started it ends, and the programs are
// started from the main thread, which lasts as long as the test program.
#pragma once

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Starts argv[0] (a path, not looked up) with the extra environment before
// ours, standard output and error into the output file (none: inherited),
// standard input from the descriptor when not negative, in the folder when
// given.  The process id, or -1 when the program could not be started.
inline pid_t spawn_with_suite(std::vector<std::string> argv, const std::vector<std::string>& extra_env,
                              const std::string& output, int input = -1, const std::string& folder = "") {
  std::vector<std::string> env_text = extra_env;
  for (char** e = environ; *e; ++e) env_text.push_back(*e);
  std::vector<char*> envp, args;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  // A failed exec writes its errno here; a successful one closes it unseen.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return -1;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here: the parent may have threads.
    int err = 0;
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) ::_exit(127);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) err = errno;
    if (err == 0 && input >= 0 && ::dup2(input, 0) < 0) err = errno;
    if (err == 0 && !output.empty()) {
      int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) err = errno;
    }
    if (err == 0) {
      ::execve(args[0], args.data(), envp.data());
      err = errno;
    }
    ssize_t written = ::write(report[1], &err, sizeof err);
    (void)written;
    ::_exit(127);
  }
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return -1;
  }
  int err = 0;
  ssize_t n;
  do n = ::read(report[0], &err, sizeof err);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n > 0) {
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}
