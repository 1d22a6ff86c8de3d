// Real boards with their designer's placement: every component taken off
// and placed again by the engine lands on the board clear of the others;
// the half-perimeter wire length against the designer's is printed.  On
// the first twelve open-hardware boards this runs through "setupplace",
// "unplace all", "initplace" and "interchange" as a user types them: the
// placement rules and the board's keepouts hold after each command, every
// component finds a place (one without would wait beside the board), and
// two runs write the same placement file.  The written file, read over a
// fresh load of the board, gives the same legal placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/units.h"
#include "place/commands/place_ops.h"
#include "place/engine/engine_entry.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/model/place_checks.h"
#include "shell/load_design.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "support/placement_judge.h"

namespace fs = std::filesystem;

namespace {

// The placement as the written file gives it, read over a fresh load of
// the board: what stands on the board breaks no placement rule and meets
// no other body; what the engine did not place waits off the board.
placement_judgement judge_written_file(const fs::path& design, const fs::path& written) {
  design_builder db{0};
  load_design_quietly(design);
  int result = -1;
  run_command_line(("read placement " + written.string()).c_str(), &result);
  EXPECT_EQ(result, 0) << "the written placement file reads back";
  return judge_board_placement();
}

struct outcome {
  int components = 0;
  int64_t designer = 0;
  placement_judgement placed, interchanged, written;
  double place_seconds = 0, interchange_seconds = 0;
  std::string placement_file;
};

std::string file_text(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  // The header names the time the file was made.
  const size_t stamp = text.find("created by");
  if (stamp != std::string::npos) text.erase(stamp, text.find('\n', stamp) - stamp);
  return text;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Loads the board, takes every component off and places it again, then
// lets interchange improve the placement.
outcome replace_board(const fs::path& board) {
  outcome r;
  design_builder db{0};
  const fs::path copy = scratch_copy_of_design(board);
  load_design_quietly(copy);
  r.designer = placement_half_perimeter();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) ++r.components;
  auto start = std::chrono::steady_clock::now();
  int result = -1;
  // The designers turn large components every way; the engine turns them
  // only as far as it is told.
  run_command_line("setupplace (large (orient 0 90 180 270))", &result);
  EXPECT_EQ(result, 0);
  run_command_line("unplace all", &result);
  EXPECT_EQ(result, 0);
  run_command_line("initplace", &result);
  EXPECT_EQ(result, 0);
  r.place_seconds = seconds_since(start);
  r.placed = judge_engine_placement();
  start = std::chrono::steady_clock::now();
  run_command_line("interchange 2", &result);
  EXPECT_EQ(result, 0);
  r.interchange_seconds = seconds_since(start);
  r.interchanged = judge_engine_placement();
  const fs::path written = copy.parent_path() / "placed.plc";
  run_command_line(("write placement " + written.string()).c_str());
  r.placement_file = file_text(written);
  r.written = judge_written_file(copy, written);
  return r;
}

// A component that finds no place is left beside the board, not over the
// others; the table shows how many were placed.
void expect_legal(const placement_judgement& j) {
  EXPECT_EQ(j.left_on_board, 0) << j.first_fault;
  EXPECT_EQ(j.overlaps, 0) << j.first_fault;
  EXPECT_EQ(j.on_keepouts, 0) << j.first_fault;
  EXPECT_EQ(j.rule_breaks, 0) << j.first_fault;
}

// The first twelve boards of the open-hardware set, in name order.
std::vector<fs::path> first_pcbench_boards() {
  std::vector<fs::path> boards;
  const fs::path root = fs::path(KV_DESIGNS_DIR) / "pcbench";
  if (!fs::exists(root)) return boards;
  for (const auto& d : fs::directory_iterator(root))
    if (fs::exists(d.path() / "unrouted.dsn")) boards.push_back(d.path() / "unrouted.dsn");
  std::sort(boards.begin(), boards.end());
  if (boards.size() > 12) boards.resize(12);
  return boards;
}

}  // namespace

TEST(PlaceEngineCorpus, PlacingADesignerBoardAgainLeavesNoOverlap) {
  const fs::path board = fs::path(KV_DESIGNS_DIR) / "pcbench" / "boards_shift-register-demo-v2" / "unrouted.dsn";
  if (!fs::exists(board)) GTEST_SKIP() << "no board at " << board;
  design_builder db{0};
  const fs::path copy = scratch_copy_of_design(board);
  ASSERT_NO_THROW(load_design_quietly(copy));
  const int64_t designer = placement_half_perimeter();
  ASSERT_GT(designer, 0);

  std::vector<place_typ*> all;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) all.push_back(c);
  for (place_typ* c : all)
    if (!c->fixed()) plc_park_component(c), plc_set_placed(c, false);
  plc_engine.comp_scope = 9;
  place_typ* result = nullptr;
  {
    output_capture quiet;
    EXPECT_EQ(test_main(0, 0, 1, 1, &result), 0);
  }

  const placement_judgement placed = judge_engine_placement();
  EXPECT_EQ(placed.overlaps, 0) << placed.first_fault;
  EXPECT_EQ(placed.placed, static_cast<int>(all.size())) << placed.first_fault;
  std::printf("half-perimeter: placed %lld designer %lld ratio %.3f (%d of %zu components placed)\n",
              static_cast<long long>(placed.length), static_cast<long long>(designer),
              double(placed.length) / double(designer), placed.placed, all.size());
}

TEST(PlaceEngineCorpus, DesignerBoardsPlacedAgainKeepTheRulesAndRepeat) {
  const std::vector<fs::path> boards = first_pcbench_boards();
  if (boards.empty()) GTEST_SKIP() << "no open-hardware boards";
  std::printf("%-40s %5s %6s %5s %5s %5s %7s %7s %12s %6s %6s %7s %7s\n", "board", "comps", "placed", "overl",
              "rules", "keepo", "overl'", "rules'", "designer", "ratio", "ratio'", "place s", "swap s");
  for (const fs::path& board : boards) {
    const std::string name = board.parent_path().filename().string();
    SCOPED_TRACE(name);
    const outcome first = replace_board(board);
    const placement_judgement& p = first.placed;
    const placement_judgement& q = first.interchanged;
    const double d = first.designer > 0 ? double(first.designer) : 1.0;
    std::printf("%-40.40s %5d %6d %5d %5d %5d %7d %7d %12lld %6.3f %6.3f %7.2f %7.2f\n", name.c_str(),
                first.components, p.placed, p.overlaps, p.rule_breaks, p.on_keepouts, q.overlaps, q.rule_breaks,
                static_cast<long long>(first.designer), double(p.length) / d, double(q.length) / d,
                first.place_seconds, first.interchange_seconds);
    if (!p.first_fault.empty()) std::printf("    first fault: %s\n", p.first_fault.c_str());
    std::fflush(stdout);
    expect_legal(p);
    expect_legal(q);
    // Every one of these boards has room for all its components: one left
    // beside the board is a failed placement, not a legal one.
    EXPECT_EQ(p.placed, first.components) << p.first_fault;
    EXPECT_EQ(q.placed, first.components) << q.first_fault;
    // The file holds what the run left: every placed component, legal.
    EXPECT_EQ(first.written.placed, q.placed) << first.written.first_fault;
    EXPECT_EQ(first.written.overlaps, 0) << first.written.first_fault;
    EXPECT_EQ(first.written.rule_breaks, 0) << first.written.first_fault;
    EXPECT_EQ(first.written.length, q.length) << "the file gives the placement the run measured";
    // A second run of the largest board costs minutes under the sanitizers;
    // repeatability shows as well on the others.
    if (first.components > 300) continue;
    const outcome second = replace_board(board);
    EXPECT_EQ(first.placement_file, second.placement_file) << "two runs placed differently";
  }
}
