// The routing history table, its conflict reductions and the routing
// status written as report, status file and summary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "checks/routing_history.h"
#include "checks/routing_status.h"
#include "database/layers.h"
#include "database/shapes/shape_report.h"
#include "database/session/switches.h"
#include "runtime/controls.h"
#include "database/routing/router_state.h"
#include "runtime/paths.h"
#include "runtime/work_files.h"
#include "shell/start.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "support/temp_folder.h"

namespace {

// A history of passes made for one test and taken away after it.
class History : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_folder("kvstatus").string();
    set_output_directory(dir.c_str());
  }
  void TearDown() override {
    first_pass_record = current_pass_record = last_pass_record = nullptr;
    set_ctrl_value("follow_troute", -1);
    status_file_name.clear();
    pause_mode = false;
    set_output_directory(".");
    std::filesystem::remove_all(dir);
  }
  // A pass of the kind with its crossing and clearance conflicts (each
  // pair of objects meeting in one piece) and its CPU seconds.
  route_pass_record& pass(int kind, int cross, int clear, long seconds = 0) {
    records.emplace_back(std::make_unique<route_pass_record>());
    route_pass_record& r = *records.back();
    r.pass_kind = kind;
    r.crossovers = r.reported_crossovers = cross;
    r.clearances = r.reported_clearances = clear;
    r.start_time = elapsed;
    r.end_time = elapsed += seconds;
    if (last_pass_record) last_pass_record->next = &r;
    else first_pass_record = &r;
    last_pass_record = current_pass_record = &r;
    return r;
  }
  std::string table(bool violations = false) {
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    print_routing_history(f, "|", false, violations);
    std::fclose(f);
    std::string out(text, size);
    std::free(text);
    return out;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
    return out;
  }
  static bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

  design_builder db{2};
  std::string dir;
  std::vector<std::unique_ptr<route_pass_record>> records;
  long elapsed = 0;
};

}  // namespace

TEST_F(History, ReductionsCountOnlyRoutingPassesAndNeverGoNegative) {
  route_pass_record& first = pass(0, 40, 60);
  route_pass_record& untangle = pass(6, 0, 5);   // no routing pass: ignored
  route_pass_record& better = pass(0, 20, 40);   // 60 after 100
  route_pass_record& worse = pass(2, 30, 50);    // 80 after 60
  route_pass_record& same = pass(0, 30, 50);     // 80 after 80
  route_pass_record& clean = pass(0, 0, 0);      // 0 after 80
  route_pass_record& after_zero = pass(2, 0, 3);  // after a pass with none
  untangle.conflict_reduction = 77;
  EXPECT_EQ(compute_pass_reductions(), 0);
  EXPECT_EQ(first.conflict_reduction, 0);
  EXPECT_EQ(untangle.conflict_reduction, 77);
  EXPECT_EQ(better.conflict_reduction, 40);
  EXPECT_EQ(worse.conflict_reduction, 0);
  EXPECT_EQ(same.conflict_reduction, 0);
  EXPECT_EQ(clean.conflict_reduction, 100);
  EXPECT_EQ(after_zero.conflict_reduction, 0);
}

TEST_F(History, TableRowsNumberPassesAndNameTrackRoutes) {
  const std::string empty = table();
  ASSERT_EQ(lines(empty).size(), 4u) << empty;
  EXPECT_EQ(lines(empty)[0],
            "| ROUTING HISTORY ================================================================");
  EXPECT_EQ(lines(empty)[3], "|----------+---+------+------+----+-----+-----+-----+----+---+---------+---------|");

  pass(0, 3, 7, 3725).total_vias = 12;
  pass(11, 0, 0, 4);  // Miter: no number, no reduction
  pass(1, 0, 1, 1);
  pass(2, 1, 1, 0).conflict_reduction = 80;
  last_pass_record->polygon_conflicts = 4;
  first_pass_record->conflict_reduction = 0;
  std::vector<std::string> rows = lines(table());
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[4], "| Route    |  1|     3|     7|   0|    0|   12|    0|   0|  0|  1:02:05|  1:02:05|");
  EXPECT_EQ(rows[5], "| Miter    |  1|     0|     0|   0|    0|    0|    0|   0|   |  0:00:04|  1:02:09|");
  EXPECT_EQ(rows[6], "| Clean    |  2|     0|     1|   0|    0|    0|    0|   0|   |  0:00:01|  1:02:10|");
  EXPECT_EQ(rows[7], "| Filter   |  3|     1|     1|   0|    0|    0|    0|   0| 80|  0:00:00|  1:02:10|");
  EXPECT_EQ(rows[8], "| Conflicts between polygon wires and fixed objects:   4");

  // Where objects meet in several pieces (a wire against a pad on both
  // layers) the row shows the pairs of objects, as the check and the pass's
  // log line print them, not the pieces the router weighs.
  last_pass_record->crossovers = 3;
  last_pass_record->clearances = 6;
  EXPECT_EQ(lines(table())[7], "| Filter   |  3|     1|     1|   0|    0|    0|    0|   0| 80|  0:00:00|  1:02:10|");

  // Following a track route, the first two clean passes are track routes
  // and keep the pass number.
  set_ctrl_value("follow_troute", 1);
  rows = lines(table());
  EXPECT_EQ(rows[6].substr(0, 16), "| Troute   |  1|");
  EXPECT_EQ(rows[7].substr(0, 16), "| Filter   |  2|");
}

TEST_F(History, ViolationLinesCloseTheTable) {
  pass(0, 0, 0);
  const std::string text = table(true);
  for (const char* line : {"| Stub Violations:   0\n", "| Net Order Violations:   0\n",
                           "| Diffpair Uncoupled Length Violations:   0\n",
                           "| Diffpair Phase Tolerance  Violations:   0\n", "| Total layerset violations:   0\n",
                           "| Total layerset violations (exclude Fanout/Stagger):   0\n"})
    EXPECT_TRUE(has(text, line)) << line;
  EXPECT_FALSE(has(table(false), "Stub Violations"));
}

TEST_F(History, StatusFileReportAndSummary) {
  int h, m, s;
  split_hms(100, 100 + 3725, &h, &m, &s);
  EXPECT_EQ(h * 10000 + m * 100 + s, 10205);

  pass(0, 1, 2, 3725);
  // The status file: the block without times, rewritten each time.
  status_file_name = dir + "/monitor.sts";
  {
    output_capture quiet;
    write_status_file();
    write_status_file();
  }
  const std::string status = read(dir + "/monitor.sts");
  EXPECT_EQ(status.rfind("#initializing\n#Host ", 0), 0u) << status;
  EXPECT_TRUE(has(status, "Nets         = "));
  EXPECT_TRUE(has(status, "| Route    |  1|     1|     2|"));
  EXPECT_FALSE(has(status, "Overall Routing Time"));
  EXPECT_EQ(std::filesystem::status(dir + "/monitor.sts").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // The report carries the overall time and, outside pause mode, the
  // wiring statistics.
  {
    output_capture capture;
    EXPECT_EQ(report_status(nullptr), 0);
    EXPECT_TRUE(has(capture.out(), "status.rpt"));
  }
  std::string report = read(dir + "/status.rpt");
  EXPECT_TRUE(has(report, "# Overall Routing Time:  1:02:05\n")) << report;
  EXPECT_TRUE(has(report, "#WIRING STATISTICS"));
  pause_mode = true;
  {
    output_capture quiet;
    report_status(nullptr);
  }
  report = read(dir + "/status.rpt");
  EXPECT_TRUE(has(report, "# Overall Routing Time:"));
  EXPECT_FALSE(has(report, "#WIRING STATISTICS"));
  pause_mode = false;

  // The summary appended keeps what the file held.
  std::ofstream(dir + "/summary.sts") << "earlier\n";
  {
    output_capture quiet;
    EXPECT_EQ(open_summary_update((dir + "/summary.sts").c_str(), true, false, "a", ""), 0);
  }
  EXPECT_EQ(read(dir + "/summary.sts").rfind("earlier\n", 0), 0u);
  {
    output_capture capture;
    EXPECT_EQ(open_summary_update((dir + "/no/such/dir/x.sts").c_str(), false, true, "", ""), 1);
    EXPECT_TRUE(has(capture.err(), "Can not open")) << capture.err();
  }

  // The end-of-run message.
  {
    output_capture capture;
    report_all_route_time();
    EXPECT_TRUE(has(capture.err() + capture.out(), "Overall Routing Time: 1:02:05")) << capture.err();
  }
}

// The level the router picks its passes by is refreshed from the wiring as
// it stands when the status is reported or summarised, but a pause keeps
// the level of the pass that was interrupted.
TEST_F(History, StatusReportAndSummaryRefreshTheAttackLevelOutsideAPause) {
  net_typ* n = db.net("N1");
  term_typ* a = design_builder::round_pin(n, 0, 0, 20, 1);
  term_typ* b = design_builder::round_pin(n, 500, 0, 20, 1);
  term_typ* c = design_builder::round_pin(n, 900, 0, 20, 1);
  db.wire(n, a, b, 1, 10, {{0, 0}, {500, 0}});
  db.connection(n, b, c);  // one of two connections open: level 50
  struct step {
    const char* what;
    bool paused;
    int (*run)(const std::string& dir);
    int level;
  };
  const step steps[] = {
      {"report", false, [](const std::string&) { return report_status(nullptr); }, 50},
      {"summary", false, [](const std::string& d) { return open_summary_update((d + "/s.sts").c_str(), false, true, "", ""); }, 50},
      {"report in a pause", true, [](const std::string&) { return report_status(nullptr); }, 7},
      {"summary in a pause", true, [](const std::string& d) { return open_summary_update((d + "/s.sts").c_str(), false, true, "", ""); }, 7},
  };
  for (const step& s : steps) {
    route_attempt.attack_level = 7;
    pause_mode = s.paused;
    {
      output_capture quiet;
      EXPECT_EQ(s.run(dir), 0) << s.what;
    }
    EXPECT_EQ(route_attempt.attack_level, s.level) << s.what;
  }
  pause_mode = false;
}

TEST_F(History, EcoReportNamesTheMissingDesignAndRunsNothing) {
  std::ofstream(dir + "/old.dsn") << "(pcb old)\n";
  output_capture capture;
  EXPECT_EQ(report_eco(nullptr, (dir + "/old.dsn").c_str(), (dir + "/new.dsn").c_str()), 1);
  const std::string err = capture.err();
  EXPECT_TRUE(has(err, "Design file Not Found : " + dir + "/new.dsn")) << err;
  EXPECT_FALSE(has(err, "ecoreport.exe"));
}

// The rules shown at the end of a run give each layer's type as the
// structure declares it, and "Off " for a layer closed to routing.
TEST(DesignRulesShown, EachLayerWithItsTypeAndRoutingSwitch) {
  namespace fs = std::filesystem;
  auto fresh = std::make_unique<design_builder>(0);
  const fs::path folder = load_design_text(R"((pcb layers.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer MID (type mixed))
    (layer BOT (type jumper) (direction vertical))
    (boundary (rect pcb 0 0 1000 1000))
    (rule (width 10) (clearance 8))
  )
  (placement)
  (library)
  (network)
))",
                                           "kv_rules_shown");
  find_layer("MID")->routable = false;
  output_capture capture;
  show_design_rules();
  const std::string out = capture.out() + capture.err();
  for (const char* line : {"Layer TOP Signal Horz", "Layer MID Mixed  Off ", "Layer BOT Jumper Vert"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  fresh.reset();
  fs::remove_all(folder);
}
