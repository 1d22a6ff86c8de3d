/*
 * Finds a helper program and starts it in a new session with this program's environment. The name
 * installed_tool returns can go straight in as argv[0], since a bare name is looked up on the
 * path.
 */
#include "platform/process_start.h"

#include <cstdlib>
#include <spawn.h>
#include <unistd.h>

#include "runtime/kw_paths.h"

extern char** environ;

std::string installed_tool(const char* relative, const char* bare_name) {
  char* installed = qvdInstallPath(relative);
  std::string program = installed && ::access(installed, X_OK) == 0 ? installed : bare_name;
  std::free(installed);
  return program;
}

pid_t start_detached(std::vector<std::string> argv) {
  if (argv.empty()) return -1;
  std::vector<char*> words;
  // The words point into argv's own strings, which therefore must stay unchanged until the spawn
  // call returns.
  for (std::string& a : argv) words.push_back(a.data());
  words.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int rc = argv[0].find('/') != std::string::npos
               ? ::posix_spawn(&pid, words[0], nullptr, &attr, words.data(), environ)
               : ::posix_spawnp(&pid, words[0], nullptr, &attr, words.data(), environ);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? pid : -1;
}
