/*
 * Runs a program as a child process in a folder of its own and turns its captured text into
 * figures for benchmark tables. A table reads its options, makes a scratch folder and starts its
 * runs here, but waits for each pid itself and calls read_output once the child has ended. A
 * negative count means the figure was not found, and fmt_count prints it as "?".
 */
#include "program_runs.h"

#include <fcntl.h>
#include <spawn.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

const char* outcome_word(outcome o) {
  switch (o) {
    case outcome::ok: return "ok";
    case outcome::failed: return "failed";
    case outcome::crashed: return "crashed";
    case outcome::unfinished: return "unfinished";
    case outcome::pending: break;
  }
  return "pending";
}

std::string fmt_count(long n) { return n < 0 ? "?" : std::to_string(n); }

// Gives -1 when the key is missing, but 0 when the key is there with no number after it.
double number_after(const std::string& line, const char* key) {
  const size_t at = line.find(key);
  if (at == std::string::npos) return -1;
  return std::strtod(line.c_str() + at + std::strlen(key), nullptr);
}

run_figures read_output(const fs::path& file, bool from_start) {
  run_figures f;
  std::ifstream in(file);
  std::string line;
  // Until this is true, totals printed before the do file loads are passed over; later matches
  // overwrite earlier ones, so the last total stands.
  bool in_do_file = from_start;
  while (std::getline(in, line)) {
    if (line.find("Loading Do File") != std::string::npos) in_do_file = true;
    if (line.find("Master Unit set up as:") != std::string::npos) {
      std::istringstream words(line.substr(line.find(':') + 1));
      words >> f.unit;
    }
    // The statistics that the load prints.
    if (line.rfind("# Nets ", 0) == 0 && line.find("Connections") != std::string::npos) {
      f.connections = static_cast<long>(number_after(line, "Connections "));
      f.unrouted = static_cast<long>(number_after(line, "Unroutes "));
    }
    if (line.find("Total Vias ") != std::string::npos) f.vias = static_cast<long>(number_after(line, "Total Vias "));
    if (line.rfind("# Routed Length ", 0) == 0) f.length = number_after(line, "Routed Length ");
    // What the passes and the checks print inside the do file.
    if (!in_do_file) continue;
    if (line.rfind("# Total Unroutes:", 0) == 0) f.unrouted = static_cast<long>(number_after(line, "Unroutes:"));
    if (line.rfind("# Total Conflicts:", 0) == 0) {
      const long n = static_cast<long>(number_after(line, "Conflicts:"));
      // Totals of 12, 5 and 0 leave 12 as the first count and 0 as the last.
      if (f.first_conflicts < 0) f.first_conflicts = n;
      f.last_conflicts = n;
    }
  }
  return f;
}

pid_t start_program(const fs::path& dir, const std::vector<std::string>& args, const fs::path& output,
                    const fs::path& input) {
  std::vector<std::string> env;
  // The inherited setting is dropped so that the child sees one entry, pointing into its own
  // folder.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) env.emplace_back(*e);
  env.push_back("XDG_CONFIG_HOME=" + (dir / ".config").string());
  std::vector<char*> argv, envp;
  // These pointers borrow from args and env, so neither may change before posix_spawn returns.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child performs these in order: relative input and output paths resolve before the folder
  // changes, and stderr joins stdout only once that is the file.
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = -1;
  const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return err == 0 ? pid : -1;
}

// On "--jobs 4" the index moves to the value, and the caller's own increment steps past it. Ranges
// are left to the caller.
bool read_table_option(int argc, char** argv, int* i, table_options& o) {
  const std::string a = argv[*i];
  if (a == "--keep") {
    o.keep = true;
    return true;
  }
  if (*i + 1 >= argc) return false;
  const char* v = argv[*i + 1];
  if (a == "--jobs") o.jobs = std::atoi(v);
  else if (a == "--timeout") o.timeout_s = std::atoi(v);
  else if (a == "--passes") o.passes = std::atoi(v);
  else if (a == "--clean") o.clean = std::atoi(v);
  else if (a == "--only") o.only = v;
  else if (a == "--program") o.program = v;
  else return false;
  ++*i;
  return true;
}

fs::path make_scratch_folder(const char* prefix) {
  // mkdtemp fills in the X's in place, so pattern ends up holding the real path.
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + ".XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return {};
  }
  return pattern;
}
