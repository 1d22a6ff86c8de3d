// The guided table: each board of the designs folder's dac2020 set and the
// two largest boards of its regress set (case289) routed twice by the
// kestrove program, as a user runs it, in one run of the table: once as
// given and once after the global router has laid its corridors
// ("cb_groute" before the route passes). The two runs of a board go side by
// side, so that they meet the same load on the machine, and each is timed
// by its own CPU time (user and system), which another program's work does
// not stretch as it stretches the elapsed time.
//
//   kv_guided_table [--jobs N] [--timeout S] [--passes N] [--clean N]
//                   [--only TEXT] [--keep] [--program PATH]
//
// One line per board, the guided run as "ours" and the unguided as "peer":
//   BENCH guided <board> ours=<cpu s> peer=<cpu s> ratio=<ours/peer>
//       unrouted=... peer_unrouted=... conflicts=... peer_conflicts=... status=...
// then "BENCH guided total ..." over the boards whose two runs finished and
// "BENCH guided case289 ..." over the two case289 boards, whose guided time
// is to be at most half the unguided (target=0.5). A run that takes longer
// than the time limit is stopped and its board counted as unfinished. The
// exit status says only whether the table could be made.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_designs.h"
#include "program_runs.h"

namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

// Two runs a board: two jobs keep the pair side by side.
struct options : table_options {
  options() { jobs = 2, timeout_s = 1800, program = KV_PROGRAM; }
};

struct board {
  std::string name;
  fs::path design;
  bool largest = false;  // a case289 board
};

// One of the two runs of a board.
struct run {
  outcome state = outcome::pending;
  double cpu_s = 0;
  run_figures figures;
};

struct job {
  size_t board = 0;
  bool guided = false;
  fs::path dir;
  pid_t pid = -1;
  steady::time_point started;
};

std::vector<board> guided_boards(const std::string& only) {
  std::vector<board> boards;
  const fs::path root = designs_dir();
  if (fs::is_directory(root / "dac2020"))
    for (const auto& e : fs::directory_iterator(root / "dac2020"))
      if (e.path().extension() == ".dsn") boards.push_back({e.path().stem().string(), e.path()});
  if (fs::is_directory(root / "regress"))
    for (const auto& e : fs::directory_iterator(root / "regress"))
      if (e.path().extension() == ".dsn" && e.path().filename().string().rfind("case289-", 0) == 0)
        boards.push_back({e.path().stem().string(), e.path(), true});
  std::sort(boards.begin(), boards.end(), [](const board& a, const board& b) { return a.design < b.design; });
  if (!only.empty())
    std::erase_if(boards, [&](const board& b) { return b.name.find(only) == std::string::npos; });
  return boards;
}

// No check before the global route: it changes what the global router
// sees of the board (a pour it has checked blocks pins), and a user's
// "cb_groute" on a board just loaded meets the board unchecked.
std::string do_file(const options& o, bool guided) {
  std::ostringstream s;
  if (guided) s << "cb_groute\n";
  s << "route " << o.passes << "\n";
  if (o.clean > 0) s << "clean " << o.clean << "\n";
  s << "quit\n";
  return s.str();
}

double cpu_seconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool parse_options(int argc, char** argv, options& o) {
  for (int i = 1; i < argc; ++i) {
    if (!read_table_option(argc, argv, &i, o)) {
      std::fprintf(stderr, "usage: %s [--jobs N] [--timeout S] [--passes N] [--clean N] [--only TEXT] [--keep] [--program PATH]\n", argv[0]);
      return false;
    }
  }
  return o.jobs > 0 && o.passes > 0 && o.timeout_s > 0 && o.clean >= 0;
}

// The sums over a set of boards whose two runs both finished.
struct sums {
  int boards = 0;
  double ours = 0, peer = 0;
  long unrouted = 0, peer_unrouted = 0;
  void add(const run& g, const run& p) {
    ++boards;
    ours += g.cpu_s, peer += p.cpu_s;
    unrouted += std::max(0L, g.figures.unrouted), peer_unrouted += std::max(0L, p.figures.unrouted);
  }
  double ratio() const { return peer > 0 ? ours / peer : 0; }
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  options o;
  if (!parse_options(argc, argv, o)) return 2;
  const std::vector<board> boards = guided_boards(o.only);
  if (boards.empty()) {
    std::printf("BENCH guided skipped: no boards under %s\n", designs_dir().c_str());
    return 0;
  }
  const fs::path scratch = make_scratch_folder("kvguided");
  if (scratch.empty()) return 2;
  // runs[2 * i] is board i routed as given, runs[2 * i + 1] guided.
  std::vector<run> runs(2 * boards.size());
  std::vector<job> running;
  size_t next = 0;
  while (next < runs.size() || !running.empty()) {
    while (next < runs.size() && static_cast<int>(running.size()) < o.jobs) {
      job j;
      j.board = next / 2;
      j.guided = next % 2 == 1;
      const board& b = boards[j.board];
      j.dir = scratch / (b.name + (j.guided ? ".guided" : ".plain"));
      fs::create_directories(j.dir);
      fs::copy_file(b.design, j.dir / b.design.filename());
      std::ofstream(j.dir / "route.do") << do_file(o, j.guided);
      j.pid = start_program(j.dir, {o.program, "-nograph", b.design.filename().string(), "-nodid", "-do", "route.do", "-quit"},
                            j.dir / "route.out");
      j.started = steady::now();
      if (j.pid <= 0) runs[next].state = outcome::failed;
      else running.push_back(j);
      ++next;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (size_t i = 0; i < running.size();) {
      job& j = running[i];
      run& r = runs[2 * j.board + (j.guided ? 1 : 0)];
      int status = 0;
      rusage usage{};
      const pid_t done = wait4(j.pid, &status, WNOHANG, &usage);
      if (done != j.pid) {
        if (steady::now() - j.started <= std::chrono::seconds(o.timeout_s)) {
          ++i;
          continue;
        }
        kill(j.pid, SIGKILL);
        wait4(j.pid, &status, 0, &usage);
        r.state = outcome::unfinished;
      } else {
        r.state = WIFSIGNALED(status)                           ? outcome::crashed
                  : WIFEXITED(status) && WEXITSTATUS(status) == 0 ? outcome::ok
                                                                   : outcome::failed;
      }
      r.cpu_s = cpu_seconds(usage);
      r.figures = read_output(j.dir / "route.out");
      std::fprintf(stderr, "# %s %s: %s, %.1f s of CPU\n", boards[j.board].name.c_str(),
                   j.guided ? "guided" : "as given", outcome_word(r.state), r.cpu_s);
      if (!o.keep && r.state == outcome::ok) fs::remove_all(j.dir);
      running.erase(running.begin() + static_cast<long>(i));
    }
  }
  sums all, largest;
  bool all_ok = true;
  for (size_t i = 0; i < boards.size(); ++i) {
    const run& p = runs[2 * i];
    const run& g = runs[2 * i + 1];
    const bool both = p.state == outcome::ok && g.state == outcome::ok;
    all_ok = all_ok && both;
    std::printf("BENCH guided %-40s ours=%.1f peer=%.1f ratio=%.3f unrouted=%s peer_unrouted=%s conflicts=%s "
                "peer_conflicts=%s status=%s peer_status=%s\n",
                boards[i].name.c_str(), g.cpu_s, p.cpu_s, p.cpu_s > 0 ? g.cpu_s / p.cpu_s : 0,
                fmt_count(g.figures.unrouted).c_str(), fmt_count(p.figures.unrouted).c_str(),
                fmt_count(g.figures.last_conflicts).c_str(), fmt_count(p.figures.last_conflicts).c_str(),
                outcome_word(g.state), outcome_word(p.state));
    if (!both) continue;
    all.add(g, p);
    if (boards[i].largest) largest.add(g, p);
  }
  std::printf("BENCH guided total boards=%d ours=%.1f peer=%.1f ratio=%.3f unrouted=%ld peer_unrouted=%ld "
              "passes=%d clean=%d jobs=%d\n",
              all.boards, all.ours, all.peer, all.ratio(), all.unrouted, all.peer_unrouted, o.passes, o.clean, o.jobs);
  std::printf("BENCH guided case289 boards=%d ours=%.1f peer=%.1f ratio=%.3f target=0.5\n", largest.boards,
              largest.ours, largest.peer, largest.ratio());
  if (o.keep || !all_ok) std::fprintf(stderr, "# scratch folders kept under %s\n", scratch.c_str());
  else fs::remove_all(scratch);
  return 0;
}
