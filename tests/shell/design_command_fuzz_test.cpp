// Random command lines built from the keywords of every design command
// (rules, properties, definitions, settings, selection, forgetting,
// protection, deletion, fixing, ordering, grids, circuits, pin and supply
// assignment, costs, undo and redo, summary and synchronize) run on a small
// routed design with classes, groups, a region and a keepout.  None may
// crash, hang or upset the sanitizers, and undoing everything brings the
// wires, the session file, the rules and the settings back to what they
// were after the last command that could not be undone.
//
// Every seed starts from a freshly loaded design, so one seed repeats on
// its own: KV_FUZZ_SEEDS=<first>:<count> and KV_FUZZ_LINES=<lines per
// seed> choose the run (a long run for minutes: many seeds, more lines);
// KV_FUZZ_ECHO=1 prints each line before it runs, to find the one that
// crashed; KV_FUZZ_REPLAY=<file> runs the file's lines in place of the
// first seed's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "selection/selection.h"
#include "support/command_line.h"
#include "support/command_words.h"
#include "support/design_builder.h"
#include "support/design_rules_keeper.h"
#include "support/design_text.h"
#include "runtime/termination.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_stack.h"

namespace {

namespace fs = std::filesystem;

// Two layers, four components, five nets with wires and a via, two classes
// and a class pair, a group and a group set, a plain region, a class-pair
// region and a keepout.
const std::string kDesign = R"((pcb fuzz.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 2000 1500))
    (keepout KO (rect TOP 1600 1200 1800 1400))
    (via via30)
    (rule (width 10) (clearance 8))
    (region PLAIN (rect TOP 0 0 400 400) (rule (width 12)))
    (region PAIRS (rect BOTTOM 1000 0 1500 400)
      (region_class_class (classes FAST SLOW) (rule (clearance 20))))
  )
)" + small_board_parts("via30") + R"(
  (network
    (net VCC (pins J1-1 R1-1 U1-8))
    (net GND (pins J1-2 R2-2 U1-4))
    (net SIG1 (pins R1-2 U1-2))
    (net SIG2 (pins R2-1 U1-3))
    (net SIG3 (pins U1-5 U1-6 U1-7))
    (class FAST SIG1 SIG2 (rule (width 8)))
    (class SLOW VCC GND)
    (group G1 (fromto U1-5 U1-6))
    (group G2 (fromto U1-6 U1-7))
    (group_set GS G1 G2)
  )
  (wiring
    (wire (path TOP 10 460 500 300 500 300 700 200 700 200 700) (net VCC))
    (wire (path BOTTOM 10 540 500 1150 500 1150 775) (net SIG1))
    (wire (path TOP 10 500 960 500 800 1150 800 1150 725) (net SIG2) (type fix))
    (wire (path TOP 10 1600 200 1800 200) (net SIG1))
    (wire (path TOP 10 1450 675 1500 675 1500 725 1450 725) (net SIG3) (type protect))
    (via via30 300 700 (net VCC))
  )
))";

// Names of the design's objects, numbers, parentheses and stray words.
const std::vector<const char*> kShared = {
    "(", "(", ")", ")", "TOP", "BOTTOM", "VCC", "GND", "SIG1", "SIG2", "SIG3", "SIG*", "nosuch", "FAST", "SLOW",
    "G1", "G2", "GS", "U1", "R1", "R2", "J1", "U1-2", "R1-2", "SOIC8", "via30", "smd_pad", "PLAIN", "PAIRS",
    "on", "off", "0", "1", "-1", "5", "2.5", "100", "99999999", "-99999999", "\"\"", "all", "selected", "net",
    "layer", "type", "property", "p"};

struct observation {
  std::string wires, session, rules, settings;
};

std::string file_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The session file without its creation times, which differ from write
// to write.
std::string without_times(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line))
    if (line.find("created_time") == std::string::npos) out += line + "\n";
  return out;
}

// The rules report without the layers' selection: selecting layers sets
// the router's layers, which undo leaves alone.
std::string without_layer_selection(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line)) {
    for (const char* word : {" Unselected", " Selected"}) {
      const size_t at = line.rfind(word);
      if (at != std::string::npos && at + std::strlen(word) == line.size()) line.erase(at);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

// Written under the same names each time: the session names its own file.
observation observe(const fs::path& dir) {
  observation o;
  const fs::path wires = dir / "observed.w";
  const fs::path session = dir / "observed.ses";
  const fs::path rules = dir / "observed_rules.rpt";
  fs::remove(wires);
  fs::remove(session);
  fs::remove(rules);
  EXPECT_EQ(run_line("write wire " + wires.string()), 0);
  EXPECT_EQ(run_line("write session -wire " + session.string()), 0);
  EXPECT_EQ(run_line("report rules " + rules.string()), 0);
  run_line("set", &o.settings);
  o.wires = file_text(wires);
  o.session = without_times(file_text(session));
  o.rules = without_layer_selection(file_text(rules));
  return o;
}

std::string random_line(std::mt19937& rng) {
  auto below = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  const std::vector<command_words>& commands = design_command_words();
  const command_words& c = commands[below(commands.size())];
  std::string line = c.command;
  const size_t n = below(8);
  for (size_t i = 0; i < n; ++i) {
    const bool own = !c.words.empty() && below(3) != 0;
    line += " ";
    line += own ? c.words[below(c.words.size())] : kShared[below(kShared.size())];
  }
  return line;
}

long env_number(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// "first:count" or a single first seed.
void env_seeds(long* first, long* count) {
  const char* v = std::getenv("KV_FUZZ_SEEDS");
  if (!v || !*v) return;
  char* end = nullptr;
  *first = std::strtol(v, &end, 10);
  *count = *end == ':' ? std::strtol(end + 1, nullptr, 10) : 1;
}

void undo_everything() {
  for (int i = 0; i < 100000 && undo_last_command() == 0; ++i) {
  }
}

void redo_everything() {
  for (int i = 0; i < 100000 && redo_last_command() == 0; ++i) {
  }
}

void expect_same(const observation& after, const observation& before, const char* when) {
  EXPECT_EQ(after.wires, before.wires) << when << " brings the wires back";
  EXPECT_EQ(after.session, before.session) << when << " brings the session file back";
  EXPECT_EQ(after.rules, before.rules) << when << " brings the rules back";
  EXPECT_EQ(after.settings, before.settings) << when << " brings the settings back";
}

// Loads the design afresh, runs the lines that next_line gives, and checks
// that undoing everything, and again after redoing everything, brings the
// design back.  Answers how many lines ran.
long run_on_fresh_design(const std::function<bool(std::string*)>& next_line, bool echo) {
  clear_undo_history();
  // A design loads into an empty database, and is freed after the run: the
  // records the lines left must let it go whole.
  const design_builder fresh(0);
  fs::path dir;
  try {
    dir = load_design_text(kDesign, "kv_design_fuzz_", "MIL");
  } catch (const ZORTerminationReason& stop) {
    ADD_FAILURE() << "the design did not load: termination " << stop.code;
    return 0;
  }
  char here[4096];
  if (!getcwd(here, sizeof here) || chdir(dir.c_str()) != 0) {
    ADD_FAILURE() << "files the lines name are written in the design's folder";
    return 0;
  }
  companion_link_answering = true;  // every question is answered yes
  clear_undo_history();
  observation before = observe(dir);
  EXPECT_NE(before.wires.find("SIG3"), std::string::npos) << "the design loaded with its wiring";
  long ran = 0;
  std::string line;
  while (next_line(&line)) {
    if (echo) std::fprintf(stderr, "%s\n", line.c_str());
    int result = -9;
    run_command_line(line.c_str(), &result);
    EXPECT_GE(result, -1) << line;
    ++ran;
    // A command that cannot be undone ends the history: undo reaches back
    // only to the design as it was then.
    if (undo_stack_empty()) before = observe(dir);
  }
  undo_everything();
  expect_same(observe(dir), before, "undoing everything");
  redo_everything();
  undo_everything();
  expect_same(observe(dir), before, "redoing and undoing everything");

  companion_link_answering = false;
  clear_undo_history();
  EXPECT_EQ(chdir(here), 0);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return ran;
}

TEST(DesignCommandFuzz, RandomLinesEndCleanlyAndUndoBringsTheDesignBack) {
  design_rules_keeper keeper;
  init_undo_record_types();
  long first = 1, count = 6;
  env_seeds(&first, &count);
  const long lines = env_number("KV_FUZZ_LINES", 400);
  const bool echo = env_number("KV_FUZZ_ECHO", 0) != 0;
  // The lines of a file in place of the first seed's, to narrow a failure
  // down.
  const char* replay_file = std::getenv("KV_FUZZ_REPLAY");
  long ran = 0;
  for (long seed = first; seed < first + count && !HasFailure(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " (repeat with KV_FUZZ_SEEDS=" + std::to_string(seed) + ")");
    std::fprintf(stderr, "fuzz seed %ld\n", seed);
    std::mt19937 rng(static_cast<unsigned>(seed));
    long given = 0;
    if (replay_file && seed == first) {
      std::ifstream replay(replay_file);
      ran += run_on_fresh_design([&](std::string* line) { return static_cast<bool>(std::getline(replay, *line)); },
                                 echo);
    } else {
      ran += run_on_fresh_design(
          [&](std::string* line) {
            if (given++ == lines) return false;
            *line = random_line(rng);
            return true;
          },
          echo);
    }
  }
  std::fprintf(stderr, "fuzz ran %ld lines\n", ran);
}

// The lines that found faults, each run on its own on a fresh design.
TEST(DesignCommandFuzz, TheLinesThatFoundFaults) {
  design_rules_keeper keeper;
  init_undo_record_types();
  const std::vector<std::vector<std::string>> cases = {
      // Redo deleted the via while a connection still ended at it.
      {"delete net VCC", "undo", "redo"},
      // Redoing the definition put back a group member whose guide the
      // breakups of the order had freed.
      {"order daisy", "define (group G3 (fromto R1-2 U1-2))", "undo", "undo", "redo", "redo"},
      // Undoing the supply freed the copper it made while the rezone after
      // the deletion held it in the zone index.
      {"assign_supply VCC", "delete all_nets"},
      // Undoing the forgotten keepout left its polygon naming the freed
      // border piece, which freeing the design reached.
      {"forget keepout KO"},
      // A supply command that failed before it reached a net broke every
      // net up as it took itself back, and the via left alone by the
      // deletion went without a record.
      {"protect all vias poly_wires", "delete all_wires", "order GND GS type (", "unprotect all_wires",
       "unassign_supply (layer TOP)"},
      // The failed order took itself back by breaking every net up, and
      // the via left alone by the deletion went without a record.
      {"protect all vias poly_wires", "delete all_wires", "order GND GS type (",
       "unprotect all_wires vias class layer_wires VCC", "delete region poly_wires all incomplete_wires (net SIG1)"},
  };
  for (const std::vector<std::string>& lines : cases) {
    SCOPED_TRACE(lines.front());
    size_t next = 0;
    run_on_fresh_design(
        [&](std::string* line) {
          if (next == lines.size()) return false;
          *line = lines[next++];
          return true;
        },
        false);
  }
}

}  // namespace
