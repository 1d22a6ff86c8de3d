// The global route on the real boards of the designs folder, as a user
// starts it: "cb_groute" routes each board and writes its failure file and
// its estimated lengths beside the design, whatever folder the program was
// started in; the folder it was started in gets nothing.  The routes it
// leaves on the connections run between their pins, and the detail route
// after it follows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/net.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/global/groute_model.h"
#include "route/global/groute_output.h"
#include "route/global/groute_search.h"
#include "runtime/paths.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The boards of the corpus table: dac2020, the unrouted pcbench boards and
// the kicad demos.
std::vector<fs::path> groute_corpus_boards() {
  std::vector<fs::path> files;
  const fs::path root = fs::path(KV_DESIGNS_DIR);
  auto take = [&](const fs::path& dir, auto keep) {
    if (!fs::is_directory(dir)) return;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file() && keep(e.path())) files.push_back(e.path());
  };
  auto dsn = [](const fs::path& p) { return p.extension() == ".dsn"; };
  take(root / "dac2020", dsn);
  take(root / "kicad_demos", dsn);
  take(root / "pcbench", [](const fs::path& p) { return p.filename() == "unrouted.dsn"; });
  std::sort(files.begin(), files.end());
  return files;
}


// How far the box lies from the nearest shape of the terminal (0 when they
// meet), in design units; the terminal's point when it has no shape.
int64_t gap_to_terminal(const box_typ& b, const term_typ* t) {
  auto gap = [&](int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    const int64_t dx = std::max<int64_t>({0, int64_t{b.xlo} - xhi, int64_t{xlo} - b.xhi});
    const int64_t dy = std::max<int64_t>({0, int64_t{b.ylo} - yhi, int64_t{ylo} - b.yhi});
    return dx + dy;
  };
  if (!t->shape) return gap(t->x, t->y, t->x, t->y);
  int64_t best = INT64_MAX;
  for (const shape_typ* s = t->shape; s; s = s->next) best = std::min(best, gap(s->xlo, s->ylo, s->xhi, s->yhi));
  return best;
}

// What the run leaves on the connections of the nets it routes (supply and
// fixed nets are left to other routers): every connection it handed a
// global route carries the mark, and a route between terminals at least five
// tiles apart (both on the board) has its chain start at the from
// terminal and end at the to terminal, so that the detail router enters
// and leaves the corridor at the pins.  Every open connection left without
// a route is one the failure file names.
void expect_routes_join_their_terminals() {
  const int64_t T = groute.tile_size;
  // Components placed off the board have pins the grid does not cover.
  const design_box board = pcb_boundary_box();
  auto on_grid = [&](const term_typ* t) {
    return t->shape && t->x >= board.xlo && t->x <= board.xhi && t->y >= board.ylo && t->y <= board.yhi;
  };
  int handed = 0, open_without = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->isPower() || n->fixed()) continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      const term_typ* from = w->termFrom();
      const term_typ* to = w->termTo();
      if (w->state() == WIRE_DELETED || !from || !to) continue;
      if (!(w->route_marks & wire_attempt_bits::kGlobalRoute)) {
        open_without += !w->shape && !w->gpaths && groute_wire_routable(w);
        continue;
      }
      ++handed;
      const gpath_typ* first = w->gpaths;
      const int64_t apart = std::abs(int64_t{from->x} - to->x) + std::abs(int64_t{from->y} - to->y);
      if (!first || apart < 5 * T - 10 || !on_grid(from) || !on_grid(to)) continue;
      const gpath_typ* last = first;
      while (last->nextGPath()) last = last->nextGPath();
      SCOPED_TRACE(std::string(n->name ? n->name : "") + " from (" + std::to_string(from->x) + " " +
                   std::to_string(from->y) + ") to (" + std::to_string(to->x) + " " + std::to_string(to->y) + ")");
      EXPECT_EQ(gap_to_terminal(*first, from), 0)
          << "the chain starts at [" << first->xlo << " " << first->ylo << " " << first->xhi << " " << first->yhi << "]";
      EXPECT_EQ(gap_to_terminal(*last, to), 0)
          << "the chain ends at [" << last->xlo << " " << last->ylo << " " << last->xhi << " " << last->yhi << "]";
    }
  }
  EXPECT_EQ(handed, last_groute_output().succeeded);
  EXPECT_EQ(open_without, last_groute_output().failed);
}

TEST(groute_corpus, EveryBoardsRunFilesGoBesideItsDesign) {
  const std::vector<fs::path> boards = groute_corpus_boards();
  if (boards.empty()) GTEST_SKIP() << "no designs folder";
  const char* only = std::getenv("KV_CORPUS_BOARD");
  // The program runs in a folder of its own, as a user's shell may start it
  // anywhere.
  const temp_folder started_in("kv_groute_cwd_");
  const fs::path here = fs::current_path();
  int routed_boards = 0;
  for (const fs::path& board : boards) {
    if (only && board.string().find(only) == std::string::npos) continue;
    SCOPED_TRACE(board.string());
    design_builder fresh{0};
    // The board is loaded from a scratch copy: its folder is the design's.
    if (!load_design_file_quietly(board)) continue;
    const fs::path folder = output_directory();
    fs::remove(folder / "groute.fail");
    fs::remove(folder / "groute.length");
    fs::current_path(started_in.path());
    const std::string out = run_command_line("cb_groute");
    fs::current_path(here);
    if (out.find("success rate in finding global paths") == std::string::npos) continue;
    ++routed_boards;
    EXPECT_TRUE(fs::exists(folder / "groute.fail")) << out.substr(0, 2000);
    EXPECT_TRUE(fs::exists(folder / "groute.length"));
    EXPECT_TRUE(fs::is_empty(started_in.path())) << "the run wrote into the folder it was started in";
    // The failure file holds one line per failed connection.
    int lines = 0;
    if (FILE* f = std::fopen((folder / "groute.fail").c_str(), "r")) {
      for (int c; (c = std::fgetc(f)) != EOF;) lines += c == '\n';
      std::fclose(f);
    }
    EXPECT_EQ(lines, last_groute_output().failed);
    expect_routes_join_their_terminals();
    fs::remove(folder / "groute.fail");
    fs::remove(folder / "groute.length");
  }
  if (!only) {
    EXPECT_GT(routed_boards, 10);
  }
}

// The detail route after a global route follows the global paths: the
// wiring differs from the route of the board as loaded, and it leaves no
// more connections open.  On a small board of the behaviour cases and on a
// small corpus board.
struct guided_board {
  const char* name;
  fs::path design;
  const char* passes;  // the route command
};

struct routed_result {
  std::string wiring;  // the wires file written after the route
  int unrouted = -1;
  int connections_with_gpaths = 0;  // before the route
};

std::string file_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

routed_result route_board(const guided_board& b, bool guided, const fs::path& out) {
  routed_result r;
  design_builder fresh{0};
  if (!load_design_file_quietly(b.design)) return r;
  reset_global_router();
  if (guided) {
    const std::string said = run_command_line("cb_groute 2");
    EXPECT_NE(said.find("success rate in finding global paths"), std::string::npos) << said.substr(0, 2000);
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) r.connections_with_gpaths += w->gpaths != nullptr;
  }
  run_command_line(b.passes);
  const fs::path wires = out / (guided ? "guided.w" : "plain.w");
  run_command_line(("write wires " + wires.string()).c_str());
  r.wiring = file_text(wires);
  r.unrouted = compute_summary();
  reset_global_router();
  return r;
}

TEST(guided_route, TheGlobalPathsChangeTheDetailRouteAndLeaveNoMoreOpen) {
  const guided_board boards[] = {
      {"small board of the cases", fs::path(KV_SOURCE_DIR) / "tests" / "behaviour" / "designs" / "board.dsn", "route 1"},
      {"DAC2020_bm02", fs::path(KV_DESIGNS_DIR) / "dac2020" / "DAC2020_bm02.dsn", "route 3"},
  };
  for (const guided_board& b : boards) {
    SCOPED_TRACE(b.name);
    if (!fs::exists(b.design)) continue;
    const temp_folder out("kv_guided_");
    const routed_result plain = route_board(b, false, out.path());
    const routed_result guided = route_board(b, true, out.path());
    ASSERT_GE(plain.unrouted, 0);
    ASSERT_GE(guided.unrouted, 0);
    EXPECT_FALSE(plain.wiring.empty());
    EXPECT_GT(guided.connections_with_gpaths, 0) << "the global route hands its paths to the connections";
    EXPECT_NE(guided.wiring, plain.wiring) << "the detail route ignored the global paths";
    EXPECT_LE(guided.unrouted, plain.unrouted);
  }
}

}  // namespace
