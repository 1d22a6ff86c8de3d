// Real boards routed and cleaned keep no debris in the wiring itself, not
// only in the files written from it (the writers leave pieces of no length
// out): no live wire of no length from a terminal to itself, and no via or
// junction point of a signal net that fewer than two wires reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/wiring_predicates.h"
#include "database/session/switches.h"
#include "database/rules.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

bool no_length(const wire_typ* w) {
  const shape_typ* first = w->shape;
  for (const shape_typ* s = first; s; s = s->next)
    if (s->xpt != first->xpt || s->ypt != first->ypt || s->xsize != first->xpt || s->ysize != first->ypt) return false;
  return true;
}

std::vector<std::string> debris_of_wiring() {
  std::vector<std::string> found;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    n->rebuildTermLinks();
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->shape && !w->fixed() && w->from && w->from == w->to && no_length(w))
        found.push_back("wire of no length from a terminal to itself: net " + std::string(n->name) + " at " +
                        std::to_string(w->shape->xpt) + " " + std::to_string(w->shape->ypt));
    if (n->isPower()) continue;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (cleanup::via_or_point(t) && !t->isVirtualMember() && !t->fixed() && cleanup::live_wire_count(t) < 2)
        found.push_back("dangling " + std::string(t->isVia() ? "via" : "point") + ": net " + n->name + " at " +
                        std::to_string(t->x) + " " + std::to_string(t->y));
  }
  return found;
}

TEST(corpus_debris, RoutedAndCleanedBoardsKeepNoDebrisInTheirWiring) {
  // pic_programmer: re-routed rings closing on one junction point came back
  // as wires of no length from the point to itself.
  const fs::path root = fs::path(KV_DESIGNS_DIR) / "kicad_demos";
  const fs::path boards[] = {root / "pic_programmer.dsn"};
  if (!fs::is_directory(root)) GTEST_SKIP() << "no designs folder";
  for (const fs::path& board : boards) {
    SCOPED_TRACE(board.string());
    design_builder fresh{0};
    ASSERT_TRUE(load_design_file_quietly(board));
    const fs::path here = fs::current_path();
    const temp_folder work("kv_corpus_debris_");
    // The commands leave their status report where they run.
    fs::current_path(work.path());
    run_command_line("route 25");
    run_command_line("clean 2");
    fs::current_path(here);
    std::string list;
    for (const std::string& d : debris_of_wiring()) list += d + "\n";
    EXPECT_TRUE(list.empty()) << list;
  }
  reset_units();
  reset_startup_settings();
  design_default_rule() = rule_typ();
}

}  // namespace
