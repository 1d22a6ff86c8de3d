/*
 * Runs the registered benchmarks and prints a BENCH summary that sets each "/ours" case beside its
 * "/peer". The reporter passes every run on to the console table and keeps time, unit and counters
 * under the cleaned name. Pairs are matched by name after the whole run, so the two sides may
 * finish in either order.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runtime/config_sources.h"
#include "runtime/messages.h"
#include "shell/floor_hooks.h"

namespace {

// A benchmark that fixes its iteration count or times itself carries that
// in its name ("/iterations:5", "/manual_time"); its BENCH line does not.
std::string without_run_settings(std::string name) {
  // Both tags can occur in one name: "and_1000/ours/iterations:1/manual_time" becomes
  // "and_1000/ours".
  for (const char* tag : {"/manual_time", "/iterations:"}) {
    const size_t at = name.find(tag);
    if (at == std::string::npos) continue;
    size_t end = at + std::strlen(tag);
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    name.erase(at, end - at);
  }
  return name;
}

// Collects the time per iteration of every run and prints the paired lines.
class pairing_reporter : public benchmark::ConsoleReporter {
 public:
  pairing_reporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Aggregates such as means, and runs that ended in an error, get no BENCH line.
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      std::string name = without_run_settings(r.benchmark_name());
      times_[name] = r.GetAdjustedRealTime();
      unit_[name] = benchmark::GetTimeUnitString(r.time_unit);
      // User counters (rates and totals) follow the time on the BENCH line.
      std::string extra;
      for (const auto& c : r.counters) {
        char text[96];
        std::snprintf(text, sizeof text, " %s=%.4g", c.first.c_str(), static_cast<double>(c.second.value));
        extra += text;
      }
      counters_[name] = extra;
      order_.push_back(name);
    }
  }

  void print_pairs() const {
    for (const std::string& name : order_) {
      size_t slash = name.find("/ours");
      if (slash == std::string::npos) continue;
      std::string base = name.substr(0, slash);
      // Skips the five characters of "/ours" and keeps any argument: "breakup_one_net/ours/500"
      // looks for "breakup_one_net/peer/500".
      std::string rest = name.substr(slash + 5);
      std::string peer = base + "/peer" + rest;
      double ours = times_.at(name);
      auto it = times_.find(peer);
      // The peer may be filtered out or have failed; ours is then printed alone, with its
      // counters.
      if (it == times_.end()) {
        std::printf("BENCH %s%s ours=%.4g%s%s\n", base.c_str(), rest.c_str(), ours, unit_.at(name).c_str(),
                    counters_.at(name).c_str());
        continue;
      }
      // The ratio divides the bare numbers, so both sides must be registered with the same time
      // unit. Below 1 means ours is faster.
      std::printf("BENCH %s%s ours=%.4g%s peer=%.4g%s ratio=%.3f\n", base.c_str(), rest.c_str(), ours,
                  unit_.at(name).c_str(), it->second, unit_.at(peer).c_str(), ours / it->second);
    }
    // Unpaired names come last; a peer without its "/ours" run gets no line.
    for (const std::string& name : order_) {
      if (name.find("/ours") != std::string::npos || name.find("/peer") != std::string::npos) continue;
      std::printf("BENCH %s ours=%.4g%s%s\n", name.c_str(), times_.at(name), unit_.at(name).c_str(),
                  counters_.at(name).c_str());
    }
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, std::string> unit_;
  std::map<std::string, std::string> counters_;
  std::vector<std::string> order_;
};

}  // namespace

int main(int argc, char** argv) {
  install_floor_hooks();
  register_builtin_definition("msg_txt", builtin_message_catalogue);
  load_message_file();
  benchmark::Initialize(&argc, argv);
  pairing_reporter reporter;  // plain text: the BENCH lines must start their own lines
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_pairs();
  benchmark::Shutdown();
  return 0;
}
