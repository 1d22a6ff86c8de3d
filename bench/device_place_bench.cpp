// The device table: generated IC cells of 1,000 and 10,000 devices placed
// by the kestrove program as a user places them, once by global placement
// alone ("device_gplace") and once whole ("device_place"), each run timed
// by its own CPU time.
//
//   kv_device_table [--jobs N] [--timeout S] [--only DEVICES] [--keep] [--program PATH]
//
// One line per cell:
//   BENCH device <devices> seconds=<place cpu s> gplace_seconds=<cpu s>
//       trials=<annealing trials> trials_per_s=<trials / detailed placement s>
//       length_ratio=<placed wire length / global placement's> legal=<yes when the conflict report finds none> status=...
// then "BENCH device speed ratio=<rate at the largest / rate at the smallest>
// target=0.5". The detailed placement's time is the whole run's less the
// run of global placement alone, on the same cell from the same start.
// The exit status says only whether the table could be made.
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
  options() { jobs = 2, timeout_s = 3600, program = KV_PROGRAM; }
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

std::string do_text(const cell_shape& s, bool whole) {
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
    << "dlp_set dp_annealing_seed 1\n"
    // The wire-length trace measures the placement after each stage.
    << "dlp_set verbose_level 1\n"
    << (whole ? "device_place\nreport dlp_violations violations.rpt\n" : "device_gplace\n");
  return o.str();
}

struct run {
  outcome state = outcome::pending;
  double cpu_s = 0;
  long long trials = -1;
  double global_length = -1, placed_length = -1;  // half perimeters from the trace
  bool legal = false;
};

struct job {
  size_t index = 0;
  fs::path dir;
  pid_t pid = -1;
  steady::time_point started;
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
      std::fprintf(stderr, "usage: %s [--jobs N] [--timeout S] [--only DEVICES] [--keep] [--program PATH]\n", argv[0]);
      return false;
    }
  }
  if (o.jobs <= 0) o.jobs = 2;
  return true;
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
  // Two runs a cell: global placement alone (even), the whole placement (odd).
  std::vector<run> runs(2 * sizes.size());
  std::vector<job> running;
  size_t next = 0;
  while (next < runs.size() || !running.empty()) {
    while (next < runs.size() && static_cast<int>(running.size()) < o.jobs) {
      const cell_shape s = shape_of(sizes[next / 2]);
      job j;
      j.index = next;
      j.dir = scratch / (std::to_string(sizes[next / 2]) + (next % 2 ? ".place" : ".gplace"));
      fs::create_directories(j.dir);
      std::ofstream(j.dir / "cell.dsn") << design_text(s, 1);
      std::ofstream(j.dir / "run.do") << do_text(s, next % 2 == 1);
      j.pid = start_program(j.dir, {o.program, "-nograph", "cell.dsn", "-nodid", "-ic", "-do", "run.do", "-quit"},
                            j.dir / "run.out");
      j.started = steady::now();
      if (j.pid <= 0) runs[next].state = outcome::failed;
      else running.push_back(j);
      ++next;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (size_t i = 0; i < running.size();) {
      job& j = running[i];
      run& r = runs[j.index];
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
      read_run(j.dir / "run.out", r);
      if (j.index % 2) r.legal = report_says_legal(j.dir / "violations.rpt");
      std::fprintf(stderr, "# %d devices %s: %s, %.1f s of CPU\n", sizes[j.index / 2],
                   j.index % 2 ? "device_place" : "device_gplace", outcome_word(r.state), r.cpu_s);
      if (!o.keep && r.state == outcome::ok) fs::remove_all(j.dir);
      running.erase(running.begin() + static_cast<long>(i));
    }
  }
  std::vector<double> rates;
  for (size_t c = 0; c < sizes.size(); ++c) {
    const run& g = runs[2 * c];
    const run& p = runs[2 * c + 1];
    const double detail_s = p.cpu_s - g.cpu_s;
    const double rate = p.trials > 0 && detail_s > 0 ? static_cast<double>(p.trials) / detail_s : 0;
    rates.push_back(rate);
    const double ratio = p.placed_length > 0 && g.global_length > 0 ? p.placed_length / g.global_length : 0;
    std::printf("BENCH device %d seconds=%.2f gplace_seconds=%.2f trials=%lld trials_per_s=%.0f length_ratio=%.4f "
                "legal=%s status=%s gplace_status=%s\n",
                sizes[c], p.cpu_s, g.cpu_s, p.trials, rate, ratio, p.legal ? "yes" : "no",
                outcome_word(p.state), outcome_word(g.state));
  }
  if (rates.size() > 1)
    std::printf("BENCH device speed ratio=%.3f target=0.5\n", rates.front() > 0 ? rates.back() / rates.front() : 0);
  std::error_code ec;
  // Kept when a run failed: its folder holds what it wrote.
  if (!o.keep) fs::remove(scratch, ec);
  return 0;
}
