// The placement table: the first twelve open-hardware boards (pcbench, in
// name order), each placed again by the kestrove program as a user types
// the placement words ("unplace all", "initplace", "interchange" unless
// --words gives others, separated by ";"), the placement written to a file.
// The run is made twice, and the two files compared: placement takes a seed
// and must give the same file each time.  The written placement is then
// read over a fresh load of the board in this process and judged beside the
// designer's placement of the same board: the half-perimeter wire length
// over the nets (ours, the designer's, the ratio), the components that meet
// another's body or break a placement rule, and those left off the board;
// the program's own check after placing gives the conflicts the placement
// alone makes (pads too near one another).
// With --route each board is also routed ("route N", "clean M") in one run
// after the placement words, and on the designer's placement in another, so
// that the table says whether our placement routes as completely.
//
//   kv_place_table [--jobs N] [--timeout S] [--passes N] [--clean N]
//                  [--only TEXT] [--keep] [--program PATH] [--boards N]
//                  [--words COMMANDS] [--route]
//
// One line per board, "BENCH place <board> ...", then "BENCH place total
// ...".  The exit status says only whether the table could be made.
#include <signal.h>
#include <sys/wait.h>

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
#include "runtime/config_sources.h"
#include "runtime/messages.h"
#include "shell/floor_hooks.h"
#include "support/placement_judge.h"

namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

struct options : table_options {
  options() { program = KV_PROGRAM; }
  std::vector<std::string> words{"unplace all", "initplace", "interchange"};
  bool route = false;
  int boards = 12;
};

// The runs of one board: placing it twice, and with --route routing our
// placement and the designer's.
enum stage { kPlace, kPlaceAgain, kRouteOurs, kRouteDesigner, kStages };

const char* stage_name(int s) {
  static const char* names[] = {"place", "place_again", "route", "route_designer"};
  return names[s];
}

struct run {
  size_t board = 0;
  int stage = kPlace;
  pid_t pid = -1;
  steady::time_point started;
  double seconds = 0;
  outcome state = outcome::pending;
  run_figures figures;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The placement file without its header line naming when it was made.
std::string placement_text(const fs::path& p) {
  std::string text = read_file(p);
  const size_t stamp = text.find("created by");
  if (stamp != std::string::npos) text.erase(stamp, text.find('\n', stamp) - stamp);
  return text;
}

void write_text(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::string do_file(const options& o, int s) {
  std::ostringstream d;
  if (s != kRouteDesigner)
    for (const std::string& w : o.words) d << w << "\n";
  if (s == kPlace) d << "write placement placed.plc\ncheck\n";
  if (s == kPlaceAgain) d << "write placement placed_again.plc\n";
  if (s == kRouteOurs || s == kRouteDesigner) {
    d << "route " << o.passes << "\n";
    if (o.clean > 0) d << "clean " << o.clean << "\n";
    d << "check\n";
  }
  d << "quit\n";
  return d.str();
}

std::vector<fs::path> first_boards(const options& o) {
  std::vector<fs::path> boards;
  const fs::path root = fs::path(designs_dir()) / "pcbench";
  if (!fs::is_directory(root)) return boards;
  for (const auto& e : fs::directory_iterator(root))
    if (fs::is_regular_file(e.path() / "unrouted.dsn")) boards.push_back(e.path() / "unrouted.dsn");
  std::sort(boards.begin(), boards.end());
  if (static_cast<int>(boards.size()) > o.boards) boards.resize(o.boards);
  if (!o.only.empty())
    std::erase_if(boards, [&](const fs::path& b) {
      return b.parent_path().filename().string().find(o.only) == std::string::npos;
    });
  return boards;
}

bool parse_options(int argc, char** argv, options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (read_table_option(argc, argv, &i, o)) continue;
    if (a == "--route") {
      o.route = true;
    } else if (a == "--words" && i + 1 < argc) {
      o.words.clear();
      std::istringstream words(argv[++i]);
      for (std::string w; std::getline(words, w, ';');)
        if (!w.empty()) o.words.push_back(w);
    } else if (a == "--boards" && i + 1 < argc) {
      o.boards = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: %s [--jobs N] [--timeout S] [--passes N] [--clean N] [--only TEXT] [--keep] "
                   "[--program PATH] [--boards N] [--words COMMANDS] [--route]\n",
                   argv[0]);
      return false;
    }
  }
  if (o.jobs <= 0) o.jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 4));
  return o.timeout_s > 0 && o.passes > 0 && o.boards > 0;
}

bool completes(const run& r) {
  return r.state == outcome::ok && r.figures.unrouted == 0 && r.figures.last_conflicts == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  options o;
  if (!parse_options(argc, argv, o)) return 2;
  // The judging loads the boards in this process, as the program would.
  ::unsetenv("DISPLAY");
  install_floor_hooks();
  register_builtin_definition("msg_txt", builtin_message_catalogue);
  if (load_message_file() != 0) return 2;
  const std::vector<fs::path> boards = first_boards(o);
  if (boards.empty()) {
    std::printf("BENCH place skipped: no boards under %s\n", designs_dir().c_str());
    return 0;
  }
  const fs::path scratch = make_scratch_folder("kvplace");
  if (scratch.empty()) return 2;
  auto dir_of = [&](size_t b, int s) {
    return scratch / (boards[b].parent_path().filename().string() + "." + stage_name(s));
  };

  std::vector<run> runs;
  for (size_t b = 0; b < boards.size(); ++b)
    for (int s = kPlace; s < kStages; ++s)
      if (o.route || s < kRouteOurs) {
        run r;
        r.board = b;
        r.stage = s;
        runs.push_back(r);
      }
  std::vector<size_t> running;
  size_t next = 0;
  while (next < runs.size() || !running.empty()) {
    while (next < runs.size() && static_cast<int>(running.size()) < o.jobs) {
      run& r = runs[next];
      const fs::path dir = dir_of(r.board, r.stage);
      fs::create_directories(dir);
      fs::copy_file(boards[r.board], dir / "unrouted.dsn");
      write_text(dir / "run.do", do_file(o, r.stage));
      r.pid = start_program(dir, {o.program, "-nograph", "unrouted.dsn", "-nodid", "-do", "run.do", "-quit"},
                            dir / "run.out");
      r.started = steady::now();
      if (r.pid <= 0) r.state = outcome::failed;
      else running.push_back(next);
      ++next;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (size_t i = 0; i < running.size();) {
      run& r = runs[running[i]];
      int status = 0;
      bool ended = waitpid(r.pid, &status, WNOHANG) == r.pid;
      r.seconds = std::chrono::duration<double>(steady::now() - r.started).count();
      if (ended) {
        r.state = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? outcome::ok
                  : WIFSIGNALED(status)                          ? outcome::crashed
                                                                 : outcome::failed;
      } else if (r.seconds > o.timeout_s) {
        kill(r.pid, SIGKILL);
        waitpid(r.pid, &status, 0);
        r.state = outcome::unfinished;
        ended = true;
      }
      if (!ended) {
        ++i;
        continue;
      }
      r.figures = read_output(dir_of(r.board, r.stage) / "run.out");
      if (r.state != outcome::ok)
        std::fprintf(stderr, "# %s %s: %s\n", boards[r.board].parent_path().filename().c_str(),
                     stage_name(r.stage), outcome_word(r.state));
      running.erase(running.begin() + static_cast<long>(i));
    }
  }

  int placed_boards = 0, legal_boards = 0, within_boards = 0, repeat_boards = 0;
  int ours_complete = 0, designer_complete = 0;
  double ratio_sum = 0, place_seconds = 0;
  bool keep = o.keep;
  for (size_t b = 0; b < boards.size(); ++b) {
    const std::string name = boards[b].parent_path().filename().string();
    const run* stages[kStages] = {};
    for (const run& r : runs)
      if (r.board == b) stages[r.stage] = &r;
    const run& first = *stages[kPlace];
    const fs::path file = dir_of(b, kPlace) / "placed.plc";
    std::printf("BENCH place %-40s", name.c_str());
    if (first.state != outcome::ok || !fs::exists(file)) {
      std::printf(" status=%s time_s=%.1f\n", outcome_word(first.state), first.seconds);
      keep = true;
      continue;
    }
    const designer_and_placed j = judge_placement_file(dir_of(b, kPlace) / "unrouted.dsn", file);
    const placement_judgement& p = j.placed;
    const placement_judgement& d = j.designer;
    const fs::path again = dir_of(b, kPlaceAgain) / "placed_again.plc";
    const bool repeats = fs::exists(again) && placement_text(file) == placement_text(again);
    const double ratio = d.length > 0 ? double(p.length) / double(d.length) : 0;
    const bool legal = j.read && p.placed == p.components && p.overlaps == 0 && p.rule_breaks == 0;
    std::printf(" comps=%d placed=%d overlaps=%d rule_breaks=%d designer_overlaps=%d designer_rule_breaks=%d "
                "placed_conflicts=%s hpwl_mm=%.1f designer_hpwl_mm=%.1f ratio=%.3f place_s=%.2f repeats=%s",
                p.components, p.placed, p.overlaps, p.rule_breaks, d.overlaps, d.rule_breaks,
                fmt_count(first.figures.last_conflicts).c_str(),
                double(p.length) * j.resolution_mm, double(d.length) * j.resolution_mm, ratio, first.seconds,
                repeats ? "yes" : "no");
    if (o.route) {
      const run& ours = *stages[kRouteOurs];
      const run& theirs = *stages[kRouteDesigner];
      std::printf(" unrouted=%s conflicts=%s designer_unrouted=%s designer_conflicts=%s route_status=%s",
                  fmt_count(ours.figures.unrouted).c_str(), fmt_count(ours.figures.last_conflicts).c_str(),
                  fmt_count(theirs.figures.unrouted).c_str(), fmt_count(theirs.figures.last_conflicts).c_str(),
                  outcome_word(ours.state));
      ours_complete += completes(ours);
      designer_complete += completes(theirs);
    }
    if (!p.first_fault.empty()) std::printf(" first_fault=\"%s\"", p.first_fault.c_str());
    std::printf("\n");
    ++placed_boards;
    legal_boards += legal;
    within_boards += legal && ratio <= 1.3;
    repeat_boards += repeats;
    ratio_sum += ratio;
    place_seconds += first.seconds;
  }
  std::printf("BENCH place total boards=%zu placed=%d legal=%d within_1.3=%d repeats=%d mean_ratio=%.3f "
              "place_time_s=%.1f",
              boards.size(), placed_boards, legal_boards, within_boards, repeat_boards,
              placed_boards ? ratio_sum / placed_boards : 0.0, place_seconds);
  if (o.route) std::printf(" complete=%d designer_complete=%d", ours_complete, designer_complete);
  std::printf(" words=\"");
  for (size_t i = 0; i < o.words.size(); ++i) std::printf("%s%s", i ? ";" : "", o.words[i].c_str());
  std::printf("\"\n");
  if (keep) std::fprintf(stderr, "# scratch folders kept under %s\n", scratch.c_str());
  else fs::remove_all(scratch);
  return 0;
}
