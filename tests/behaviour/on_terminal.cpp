// Runs a program with a terminal as its standard input, typing the lines of
// a file there and then the end of input, so that a behaviour case can show
// what a user at a terminal meets (the questions that a batch run answers
// by itself).  Standard output and error are the helper's own.
//
//   on_terminal <input file> <program> [arguments...]
//
// The exit status is the program's (128 + the signal when one ended it).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: on_terminal <input file> <program> [arguments...]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string typed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!typed.empty() && typed.back() != '\n') typed += '\n';
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 2;
  const char* name = ptsname(master);
  const int slave = name ? open(name, O_RDWR | O_NOCTTY) : -1;
  if (slave < 0) return 2;
  // The typed lines are not echoed: the output holds what the program wrote.
  termios mode{};
  tcgetattr(slave, &mode);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  tcsetattr(slave, TCSANOW, &mode);
  typed += static_cast<char>(mode.c_cc[VEOF]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, slave, STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, slave);
  posix_spawn_file_actions_addclose(&actions, master);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[2], &actions, nullptr, argv + 2, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(slave);
  if (spawned != 0) {
    std::fprintf(stderr, "on_terminal: cannot run %s\n", argv[2]);
    return 2;
  }
  // Written as the program takes it; a program that ends early leaves the
  // rest unwritten.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  int status = 0;
  bool ended = false;
  for (size_t at = 0; at < typed.size() && !ended;) {
    const ssize_t n = write(master, typed.data() + at, typed.size() - at);
    if (n > 0) {
      at += static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    } else {
      ended = waitpid(child, &status, WNOHANG) == child;
      if (!ended) usleep(10000);
    }
  }
  while (!ended && waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  close(master);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
