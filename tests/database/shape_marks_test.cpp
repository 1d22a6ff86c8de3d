// Dangling chains: from a terminal along single wires, marking each
// terminal and wire, stopping at a pin, a branch or a terminal met before.
#include <gtest/gtest.h>

#include "database/net.h"
#include "database/shape_marks.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "support/pin_board.h"

namespace {

bool marked(const shape_typ* first) {
  bool all = first != nullptr;
  for (const shape_typ* s = first; s; s = s->next) all = all && s->stateBit(shape_state::kSelectMark);
  return all;
}
bool any_marked(const shape_typ* first) {
  for (const shape_typ* s = first; s; s = s->next)
    if (s->stateBit(shape_state::kSelectMark)) return true;
  return false;
}

struct AntennaChain : ::testing::Test, pin_board {
  term_flag_client visits;
  void SetUp() override { visits.acquire(__FILE__, __LINE__); }
  void TearDown() override { visits.release(); }
};

TEST_F(AntennaChain, AViaWithOneWireMarksItUpToThePin) {
  net_typ* n = b.net("N");
  term_typ* pin = pin_at(n, 0, 0);
  term_typ* via = via_at(n, 100, 0);
  wire_typ* w = routed(n, pin, via);
  EXPECT_TRUE(mark_antenna_chain(via, nullptr));
  EXPECT_TRUE(marked(via->shape));
  EXPECT_TRUE(marked(w->shape));
  EXPECT_FALSE(any_marked(pin->shape)) << "the chain ends at the pin";
  clear_net_shapes(n);
  EXPECT_FALSE(any_marked(via->shape) || any_marked(w->shape));
}

TEST_F(AntennaChain, AViaWithTwoWiresIsNoChainEnd) {
  net_typ* n = b.net("N");
  term_typ* via = via_at(n, 100, 0);
  wire_typ* left = routed(n, pin_at(n, 0, 0), via);
  wire_typ* right = routed(n, via, pin_at(n, 200, 0));
  EXPECT_FALSE(mark_antenna_chain(via, nullptr));
  EXPECT_FALSE(any_marked(via->shape) || any_marked(left->shape) || any_marked(right->shape));
}

// A ring of three vias entered over one of its wires: the walk goes round
// once and stops where it began.
TEST_F(AntennaChain, ALoopStopsAtTheFirstTerminalMetTwice) {
  net_typ* n = b.net("N");
  term_typ* a = via_at(n, 0, 0);
  term_typ* v = via_at(n, 100, 0);
  term_typ* c = via_at(n, 100, 100);
  wire_typ* ab = routed(n, a, v);
  wire_typ* bc = routed(n, v, c);
  wire_typ* ca = routed(n, c, a);
  EXPECT_TRUE(mark_antenna_chain(a, ca));
  for (const wire_typ* w : {ab, bc, ca}) EXPECT_TRUE(marked(w->shape));
  for (const term_typ* t : {a, v, c}) EXPECT_TRUE(marked(t->shape));
}

}  // namespace
