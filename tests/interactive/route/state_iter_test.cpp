// The walk over the edit states of a bus by wire status: the states the
// mask takes, in chain order, each made current when asked; past the end
// the mouse-pick state is current again, or none without one.
#include <gtest/gtest.h>

#include <vector>

#include "database/interactive/irt_state.h"
#include "interactive/route/irt_command.h"
#include "undo/irt_state_undo.h"
#include "undo/undo.h"
#include "undo/undo_stack.h"

namespace {

struct StateWalk : ::testing::Test {
  std::vector<irt_edit_state*> chain;  // head first
  void SetUp() override {
    init_undo_record_types();
    clear_undo_history();
    reset_irt_state();
    // Statuses in chain order: active, finished, active, dropped.
    const uint32_t statuses[] = {1, 2, 1, 4};
    irt_edit_state* next = nullptr;
    for (int i = 3; i >= 0; --i) {
      irt_edit_state* s = irt_new_edit_state(0);
      irt_set_state_ptr(s, i, false);
      irt_set_next_state(s, next);
      irt_set_state_index(i);
      irt_set_wire_status(statuses[i]);
      next = s;
      chain.insert(chain.begin(), s);
    }
    irt_set_edit_state(chain[0]);
    irt_set_state_ptr(nullptr, -1, false);
  }
  void TearDown() override {
    reset_irt_state();
    clear_undo_history();
  }
  std::vector<irt_edit_state*> walk(uint32_t mask, bool make_current) {
    std::vector<irt_edit_state*> seen;
    irt_state_iter it;
    for (irt_edit_state* s = irt_first_state(nullptr, mask, make_current, false, &it); s;
         s = irt_next_state(make_current, false, &it)) {
      if (make_current) EXPECT_EQ(irt_state_p, s);
      seen.push_back(s);
    }
    return seen;
  }
};

TEST_F(StateWalk, TakesTheStatesOfTheMaskInChainOrder) {
  struct mask_case {
    uint32_t mask;
    std::vector<int> want;  // positions in the chain
  } cases[] = {{7, {0, 1, 2, 3}}, {1, {0, 2}}, {2, {1}}, {4, {3}}, {6, {1, 3}}, {0, {}}};
  for (const mask_case& c : cases) {
    std::vector<irt_edit_state*> want;
    for (int i : c.want) want.push_back(chain[i]);
    EXPECT_EQ(walk(c.mask, false), want) << "mask " << c.mask;
  }
}

TEST_F(StateWalk, PastTheEndTheMousePickStateIsCurrentAgain) {
  walk(1, true);
  EXPECT_EQ(irt_state_p, nullptr);
  EXPECT_EQ(irt_state_pos, -1);
  irt_set_mouse_pick(chain[2]);
  walk(1, true);
  EXPECT_EQ(irt_state_p, chain[2]);
  EXPECT_EQ(irt_state_pos, 2);
}

TEST_F(StateWalk, AStartInTheChainWalksOnFromThere) {
  irt_state_iter it;
  EXPECT_EQ(irt_first_state(chain[1], 1, false, false, &it), chain[2]);
  EXPECT_EQ(irt_next_state(false, false, &it), nullptr);
}

}  // namespace
