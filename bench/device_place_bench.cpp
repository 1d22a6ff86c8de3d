// The device table: generated IC cells of 1,000 and 10,000 devices placed
// by the kestrove program as a user places them, each run timed by its own
// CPU time:
//   - "device_gplace": global placement alone, its placement written;
//   - "device_place": the whole placement, its conflicts reported;
//   - "device_dplace" from the written global placement, five times, and as
//     often with its annealing, quench and tune-up switched off: the
//     difference of their least times is the time of those steps, whose
//     trials the run counts.
//
//   kv_device_table [--timeout S] [--only DEVICES] [--keep] [--program PATH]
//
// One line per cell:
//   BENCH device <devices> seconds=<device_place cpu s> gplace_seconds=<cpu s>
//       detail_seconds=<s> trials=<annealing trials> trials_per_s=<trials / detail s>
//       length_ratio=<placed wire length / global placement's>
//       legal=<yes when the conflict report finds none> status=...
// then "BENCH device speed ratio=<rate at the largest / rate at the smallest>
// target=0.5". The exit status says only whether the table could be made.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_runs.h"

namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

struct options : table_options {
  options() { timeout_s = 3600, program = KV_PROGRAM; }
};

// Bands of two n rows below two p rows, square as a whole, about three
// quarters full; pairs of n and p devices scattered over the cell, each
// pair's gates joined to the previous pair's drains, a fixed pin at each
// side.  Lengths in um.
struct cell_shape {
  int pairs = 0;
  int bands = 0;
  double width = 0;
};

constexpr double kBand = 13.0;

cell_shape shape_of(int devices) {
  cell_shape s;
  s.pairs = devices / 2;
  s.bands = std::max(1, static_cast<int>(std::lround(std::sqrt(0.21 * s.pairs))));
  // A p device and its spacing take 4.1 um; two p rows a band.
  s.width = std::ceil(s.pairs * 4.1 / (2 * s.bands * 0.75));
  return s;
}

std::string design_text(const cell_shape& s, unsigned seed) {
  std::mt19937 rng(seed);
  const double height = s.bands * kBand;
  std::uniform_real_distribution<double> x(0, s.width), y(0, height);
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(3);
  o << "(ic cell.dsn\n  (resolution um 1000)\n  (unit um)\n  (structure\n"
    << "    (layer M1 (type signal))\n    (layer M2 (type signal))\n"
    << "    (boundary (rect pcb -6 -4 " << s.width + 6 << " " << height + 4 << "))\n"
    << "    (rule (width 0.2) (clearance 0.2))\n  )\n  (placement\n";
  const double middle = height / 2;
  o << "    (component PIN (place IN -3 " << middle << " front 0 (lock_type position))\n"
    << "      (place OUT " << s.width + 3 << " " << middle << " front 0 (lock_type position)))\n";
  for (const char* kind : {"NMOS", "PMOS"}) {
    o << "    (component " << kind << "\n";
    for (int i = 0; i < s.pairs; ++i) o << "      (place " << kind[0] << i << " " << x(rng) << " " << y(rng) << " front 0)\n";
    o << "    )\n";
  }
  o << "  )\n  (library\n"
    << "    (image NMOS (property (type n_transistor)) (pin pad g 0 0) (pin pad s -1 0) (pin pad d 1 0))\n"
    << "    (image PMOS (property (type p_transistor)) (pin pad g 0 0) (pin pad s -1.5 0) (pin pad d 1.5 0))\n"
    << "    (image PIN (pin pad p 0 0))\n"
    << "    (padstack pad (shape (rect M1 -0.2 -0.2 0.2 0.2)) (attach off))\n  )\n  (network\n";
  o << "    (net G0 (pins IN-p N0-g P0-g))\n";
  for (int i = 1; i < s.pairs; ++i)
    o << "    (net G" << i << " (pins N" << i - 1 << "-d P" << i - 1 << "-d N" << i << "-g P" << i << "-g))\n";
  o << "    (net Z (pins N" << s.pairs - 1 << "-d P" << s.pairs - 1 << "-d OUT-p))\n  )\n  (wiring)\n)\n";
  return o.str();
}

// What a run does after the rows and spacings are set up.
enum class step { gplace, place, dplace, no_annealing };

std::string do_text(const cell_shape& s, step what) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(3);
  for (int k = 0; k < s.bands; ++k) {
    const double at = k * kBand;
    const struct {
      const char* prefix;
      double dy;
      const char* alignment;
      const char* type;
    } rows[] = {{"n", 0, "bottom", "n_transistor"},
                {"n", 3, "top", "n_transistor"},
                {"p", 6.5, "bottom", "p_transistor"},
                {"p", 9.5, "top", "p_transistor"}};
    int i = 0;
    for (const auto& r : rows) {
      o << "define_row " << r.prefix << 2 * k + (i++ % 2) << " (area 0 " << at + r.dy << " " << s.width << " "
        << at + r.dy + 2.5 << ") (alignment " << r.alignment << ") (allow_type " << r.type << ") (allow_orient 0)\n";
    }
  }
  o << "define_spacing (type n_transistor n_transistor) (distance 0.5 0)\n"
    << "define_spacing (type p_transistor p_transistor) (distance 0.7 0)\n"
    << "dlp_set dp_annealing_seed 1\n";
  switch (what) {
    case step::gplace: o << "device_gplace\nwrite placement gplaced.plc\n"; break;
    // The wire-length trace measures the placement after each stage.
    case step::place: o << "dlp_set verbose_level 1\ndevice_place\nreport dlp_violations violations.rpt\n"; break;
    case step::dplace: o << "read placement gplaced.plc\ndevice_dplace\n"; break;
    // The same run with every annealing, quench and tune-up switched off.
    case step::no_annealing:
      o << "read placement gplaced.plc\ndlp_set dp_run_overlap_removal off\ndlp_set dp_run_move_n_swap off\n"
        << "dlp_set dp_run_simultaneous_swap off\ndlp_set dp_run_final_shift off\n"
        << "dlp_set dp_run_place_compaction off\ndevice_dplace\n";
      break;
  }
  return o.str();
}

struct run {
  outcome state = outcome::pending;
  double cpu_s = 0;
  long long trials = -1;
  double global_length = -1, placed_length = -1;  // half perimeters from the trace
  bool legal = false;
};

double cpu_seconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The trial count and the trace's half perimeters after global and after
// detailed placement.
void read_run(const fs::path& out, run& r) {
  std::ifstream in(out);
  std::string line, previous;
  while (std::getline(in, line)) {
    long long n = 0;
    if (std::sscanf(line.c_str(), "# Total swap times = %lld", &n) == 1) r.trials = n;
    double tree = 0, half = 0, crossings = 0;
    if (std::sscanf(line.c_str(), "#   Overall (MST, half peri, crossings) : (%lf, %lf, %lf)", &tree, &half,
                    &crossings) == 3) {
      if (previous.find("After global placement") != std::string::npos) r.global_length = half;
      if (previous.find("After detailed placement") != std::string::npos) r.placed_length = half;
    }
    previous = line;
  }
}

// Whether the report of the placement's conflicts found none.
bool report_says_legal(const fs::path& report) {
  std::ifstream in(report);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.find("No conflicts are found.") != std::string::npos;
}

bool parse_options(int argc, char** argv, options& o) {
  for (int i = 1; i < argc; ++i) {
    if (!read_table_option(argc, argv, &i, o)) {
      std::fprintf(stderr, "usage: %s [--timeout S] [--only DEVICES] [--keep] [--program PATH]\n", argv[0]);
      return false;
    }
  }
  return true;
}

// Runs the program on the cell in the folder with the do file of the
// step, to its end or the time limit.
run run_step(const options& o, const fs::path& dir, const cell_shape& s, step what) {
  run r;
  std::ofstream(dir / "run.do") << do_text(s, what);
  const pid_t pid =
      start_program(dir, {o.program, "-nograph", "cell.dsn", "-nodid", "-ic", "-do", "run.do", "-quit"}, dir / "run.out");
  if (pid <= 0) {
    r.state = outcome::failed;
    return r;
  }
  const steady::time_point started = steady::now();
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, WNOHANG, &usage) != pid) {
    if (steady::now() - started > std::chrono::seconds(o.timeout_s)) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      r.state = outcome::unfinished;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (r.state == outcome::pending)
    r.state = WIFSIGNALED(status)                           ? outcome::crashed
              : WIFEXITED(status) && WEXITSTATUS(status) == 0 ? outcome::ok
                                                               : outcome::failed;
  r.cpu_s = cpu_seconds(usage);
  read_run(dir / "run.out", r);
  if (what == step::place) r.legal = report_says_legal(dir / "violations.rpt");
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  options o;
  if (!parse_options(argc, argv, o)) return 2;
  std::vector<int> sizes = {1000, 10000};
  if (!o.only.empty()) sizes = {std::atoi(o.only.c_str())};
  const fs::path scratch = make_scratch_folder("kvdevice");
  if (scratch.empty()) return 2;
  std::vector<double> rates;
  bool all_ok = true;
  for (int devices : sizes) {
    const cell_shape s = shape_of(devices);
    const fs::path dir = scratch / std::to_string(devices);
    fs::create_directories(dir);
    std::ofstream(dir / "cell.dsn") << design_text(s, 1);
    const run g = run_step(o, dir, s, step::gplace);
    const run p = run_step(o, dir, s, step::place);
    // Each run's least time over the repeats is the one least stretched by
    // the rest of the machine.
    double dplace_s = -1, base_s = -1;
    long long trials = -1;
    bool ok = g.state == outcome::ok && p.state == outcome::ok;
    for (int k = 0; k < 5 && ok; ++k) {
      const run dp = run_step(o, dir, s, step::dplace);
      const run base = run_step(o, dir, s, step::no_annealing);
      ok = dp.state == outcome::ok && base.state == outcome::ok && dp.trials > 0;
      trials = dp.trials;
      if (dplace_s < 0 || dp.cpu_s < dplace_s) dplace_s = dp.cpu_s;
      if (base_s < 0 || base.cpu_s < base_s) base_s = base.cpu_s;
    }
    const double detail_s = dplace_s - base_s;
    const double rate = ok && detail_s > 0 ? static_cast<double>(trials) / detail_s : 0;
    rates.push_back(rate);
    const double ratio = p.placed_length > 0 && p.global_length > 0 ? p.placed_length / p.global_length : 0;
    std::printf("BENCH device %d seconds=%.2f gplace_seconds=%.2f detail_seconds=%.3f trials=%lld trials_per_s=%.0f "
                "length_ratio=%.4f legal=%s status=%s gplace_status=%s\n",
                devices, p.cpu_s, g.cpu_s, detail_s, trials, rate, ratio, p.legal ? "yes" : "no",
                outcome_word(p.state), outcome_word(g.state));
    if (ok && !o.keep) fs::remove_all(dir);
    all_ok = all_ok && ok;
  }
  if (rates.size() > 1)
    std::printf("BENCH device speed ratio=%.3f target=0.5\n", rates.front() > 0 ? rates.back() / rates.front() : 0);
  std::error_code ec;
  // Kept when a run failed: its folder holds what it wrote.
  if (!o.keep && all_ok) fs::remove_all(scratch, ec);
  return 0;
}
