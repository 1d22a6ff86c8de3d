// The frames of interactive commands and the undoable interactive state:
// what the setters record, how the frames repaint when undone, and the
// record types whose undo is more than a plain old-value store.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "gui/draw/view_draw.h"
#include "database/interactive/ie_state.h"
#include "database/interactive/move_tool.h"
#include "database/interactive/irt_state.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "gui/shell/layer_panel.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "undo/command_brackets.h"
#include "undo/edit_state_undo.h"
#include "undo/irt_state_undo.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"
#include "undo/undo_stack.h"

namespace {

// Unlike published_var, this looks only at the entry for flag 1 and gives "" when that is null,
// without trying flag 0.
std::string variable(const char* name) {
  char* v = gui_get_variable_string(name, 1);
  std::string s = v ? v : "";
  free_string(v);
  return s;
}

// Provides one placed component whose two pins are joined by net N, so that picks and current
// terminals have real terminals to point at. It creates no edit state; a test that needs one calls
// current_state().
struct InteractiveState : ::testing::Test {
  design_builder db{4};
  net_typ* net = nullptr;
  term_typ* p1 = nullptr;
  term_typ* p2 = nullptr;

  void SetUp() override {
    // The record types must be set up before anything is recorded, and newest_dump() looks up its
    // print function in the same table.
    init_undo_record_types();
    clear_undo_history();
    padstack_typ* pad = db.through_pad("pad", 10);
    image_typ* img = db.image("R");
    db.image_pin(img, "1", -50, 0, pad);
    db.image_pin(img, "2", 50, 0, pad);
    place_typ* u1 = db.component("U1", img, 1000, 1000);
    net = db.net("N");
    p1 = db.connect(net, u1, "1");
    p2 = db.connect(net, u1, "2");
  }
  void TearDown() override { clear_undo_history(); }

  // A current edit state, made outside any command.
  irt_edit_state* current_state() {
    irt_edit_state* s = irt_new_edit_state(0);
    // The state is entered in all three places, because setters without a state argument, such as
    // irt_set_current_term, work on the one irt_state_p points at. As no command is open, undoing
    // a test's command leads back to this state and does not remove it.
    irt_set_edit_state(s);
    irt_set_state_ptr(s, 0, false);
    irt_set_mouse_pick(s);
    return s;
  }

  // Prints the record on top of the undo stack through the print function of its own type and
  // returns what reached stdout. An empty stack gives "", so a search for a dump line then fails.
  static std::string newest_dump() {
    void* r = undo_stack_first();
    if (!r) return "";
    output_capture out;
    undo_record_types()[undo_record_code(r)].print(stdout, r);
    return out.out();
  }
};

TEST_F(InteractiveState, SettersRecordOnlyAChange) {
  irt_edit_state* s = current_state();
  struct setter_case {
    const char* name;
    std::function<void()> set_same;
    bool records;  // the setters that record without comparing
  };
  // Each lambda reads the current value when it runs, not when the table is built, so a setter is
  // handed what is already set even after earlier rows have run.
  const std::vector<setter_case> cases = {
      {"pick terminal", [&] { irt_set_pick_term(s->pick_term); }, false},
      {"current terminal", [&] { irt_set_current_term(s->current_term, false); }, false},
      {"template wire", [&] { irt_set_template_wire(s->template_wire); }, false},
      {"layer", [&] { irt_set_state_layer(s->layer); }, false},
      {"wire status", [&] { irt_set_wire_status(s->wire_status); }, false},
      {"route type", [&] { irt_set_route_type(irt_globals().route_type); }, false},
      {"auto via", [&] { irt_set_auto_via(irt_globals().auto_via); }, false},
      {"bus pitch", [&] { irt_set_bus_pitch(irt_globals().bus_pitch_to_use, irt_globals().bus_pitch_other_clr); }, false},
      {"global deltas", [&] { irt_set_global_deltas(irt_globals().dx, irt_globals().dy); }, false},
      {"first and last", [&] { irt_set_first_last_states(irt_globals().first, irt_globals().last); }, false},
      {"state pointer", [&] { irt_set_state_ptr(irt_state_p, irt_state_pos, irt_state_set_rules); }, false},
      {"pull area", [&] { set_pull_area(pull_area().x1, pull_area().y1, pull_area().x2, pull_area().y2); }, false},
      {"copy power", [&] { set_edit_copy_power(edit_copy().power); }, false},
      {"move state", [&] { set_move_cmd_state(move_tool().cmd_state); }, false},
      {"current point", [&] { irt_set_cur_xy(s->cur_x, s->cur_y); }, true},
      {"edit width", [&] { irt_set_edit_width(s->edit_width, s->edit_width_source); }, true},
      {"next state", [&] { irt_set_next_state(s, s->next); }, true},
      {"edit state", [&] { irt_set_edit_state(irt_globals().edit_state); }, true},
      {"mouse pick", [&] { irt_set_mouse_pick(irt_globals().mouse_pick); }, true},
      {"snap angle", [&] { irt_set_snap_angle(irt_globals().snap_angle); }, true},
      {"drag attributes",
       [&] { irt_set_drag_attr(irt_globals().drag_clearance, irt_globals().drag_colour, irt_globals().drag_pattern); },
       true},
      {"move anchor", [&] { set_move_anchor(move_tool().ax, move_tool().ay); }, true},
      {"editing mode", [&] { ie_set_mode(ie_state().mode); }, true},
  };
  for (const setter_case& c : cases) {
    SCOPED_TRACE(c.name);
    begin_undoable_command(nullptr);
    // Counted after the command is opened and compared before it is finished, so only what the
    // setter itself records is measured.
    const int before = undo_stack_record_count();
    c.set_same();
    EXPECT_EQ(undo_stack_record_count() - before, c.records ? 1 : 0);
    finish_undoable_command();
  }
}

TEST_F(InteractiveState, UndoneRoutingCommandRepaintsOnceAndRestoresTheFrame) {
  current_state();
  begin_irt_command("edit_pick", false);
  irt_pick_term(p1);
  irt_set_current_term(p1, true);
  finish_irt_command();
  EXPECT_EQ(variable("current_net"), "N");
  EXPECT_FALSE(irt_globals().command_active);
  // A depth of 0 shows that whatever the command added to the counter was taken off again when it
  // finished.
  EXPECT_EQ(irt_same_net_check_depth(), 0);

  // Taken after the command has finished, so its own repaints do not count: undo must add exactly
  // one, and redo one more, which makes the total repaints + 2.
  const long long repaints = batch_repaint_count();
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(batch_repaint_count(), repaints + 1);
  EXPECT_EQ(batch_undraw_depth(), 0);
  EXPECT_FALSE(irt_globals().command_active);
  // The state was made before the command and without a current terminal, so undo empties the
  // field but keeps the state.
  EXPECT_EQ(irt_state_p->current_term, nullptr);
  EXPECT_EQ(variable("current_net"), "");
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_EQ(batch_repaint_count(), repaints + 2);
  EXPECT_EQ(irt_state_p->current_term, p1);
  EXPECT_EQ(variable("current_net"), "N");
}

TEST_F(InteractiveState, FramesOutsideACommandRecordNothing) {
  // No undoable command is open here, so the four start and finish pairs must leave this count
  // unchanged.
  const int records = undo_stack_record_count();
  irt_cmd_start(true);
  irt_cmd_finish(true);
  simple_cmd_start();
  simple_cmd_finish(net);
  delete_cmd_start(net);
  delete_cmd_finish();
  move_cmd_start(true);
  move_cmd_finish();
  EXPECT_EQ(undo_stack_record_count(), records);
  EXPECT_EQ(batch_undraw_depth(), 0);
  EXPECT_EQ(command_net, net);
  // The global still points at a net of this fixture's design, which is gone before the next test
  // starts.
  command_net = nullptr;
}

TEST_F(InteractiveState, UndoingAStateCreationDropsItAsMousePick) {
  begin_undoable_command(nullptr);
  irt_edit_state* s = irt_new_edit_state(0);
  // The id, not the pointer, names the state across undo and redo, since redo may build it at
  // another address.
  const uint32_t id = ptr_to_undo_id(s);
  irt_set_edit_state(s);
  irt_set_mouse_pick(s);
  irt_set_state_ptr(s, 0, false);
  irt_pick_term(p2);
  finish_undoable_command();
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(irt_globals().mouse_pick, nullptr);
  EXPECT_EQ(irt_state_p, nullptr);
  // The state was created inside the command, so undoing the command removes the object itself and
  // not only the references to it.
  EXPECT_EQ(irt_live_state_count(), 0);
  ASSERT_EQ(redo_last_command(), 0);
  // The state comes back under its id, with its fields.
  auto* back = undo_object<irt_edit_state>(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(irt_globals().mouse_pick, back);
  EXPECT_EQ(back->pick_term, p2);
  // Picking a pin also fills the companion fields: p2 is no via, so the actual pick is p2 itself.
  // Redo has to bring these back together with pick_term.
  EXPECT_TRUE(back->pick_term_was_via == false && back->actual_pick_term == p2);
}

TEST_F(InteractiveState, ResettingTheCurrentStateLeavesNone) {
  irt_edit_state* s = current_state();
  begin_undoable_command(nullptr);
  irt_set_current_term(p1, true);
  irt_reset_state(s, 0);
  finish_undoable_command();
  EXPECT_EQ(irt_state_p, nullptr);
  // A position of -1 goes with the null pointer and means that there is no current state.
  EXPECT_EQ(irt_state_pos, -1);
  EXPECT_EQ(irt_globals().mouse_pick, nullptr);
  ASSERT_EQ(undo_last_command(), 0);
  ASSERT_NE(irt_state_p, nullptr);
  // The command first set p1 and then reset the state. Undo takes back both steps, so the terminal
  // is the null from before the command and not p1.
  EXPECT_EQ(irt_state_p->current_term, nullptr);
  EXPECT_EQ(irt_globals().mouse_pick, irt_state_p);
}

TEST_F(InteractiveState, DeletingTheTemplateWireClearsItAndUndoRestoresIt) {
  irt_edit_state* s = current_state();
  wire_typ* w = db.connection(net, p1, p2);
  // Set before the command opens, so the undo below has to restore the reference as part of
  // undoing the deletion.
  irt_set_template_wire(w);
  const uint32_t id = ptr_to_undo_id(w);
  begin_undoable_command(nullptr);
  irtu_delete_wire(w, nullptr, true, true, 0);
  finish_undoable_command();
  EXPECT_EQ(s->template_wire, nullptr);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_NE(s->template_wire, nullptr);
  // Looked up by id because the restored wire need not lie at the old address; w must not be used
  // after the deletion.
  EXPECT_EQ(s->template_wire, undo_object<wire_typ>(id));
}

TEST_F(InteractiveState, DumpLines) {
  struct dump_case {
    const char* name;
    std::function<void()> edit;
    std::string line;
  };
  // The rows run in order and build on each other. The first puts 5 in directly and replaces it
  // with 1, and the dump shows the replaced 5; the second then replaces that 1, which prints as
  // irtOrtho.
  const std::vector<dump_case> cases = {
      {"snap angle outside the codes", [] { irt_globals().snap_angle = 5, irt_set_snap_angle(1); }, "snap=unknown[5]\n"},
      {"snap angle", [] { irt_set_snap_angle(2); }, "snap=irtOrtho\n"},
      {"route type", [] { irt_set_route_type(2); }, "route_type=OneSeg\n"},
      {"override", [] { irt_set_bus_override(3, 7); }, "bus_override=BusIgnoreOverride, override_clr=-1\n"},
      {"picked bus wire", [] { set_picked_bus_wire(true); }, "saving PickedBusWire FALSE\n"},
      {"move state", [] { set_move_cmd_state(1); }, "MOVE state\n"},
      {"rotation keeps its fraction", [] { ie_set_rotate(10.0); }, "=12.5\n"},
  };
  // Stored directly, without a record, so 12.5 is the old value that the last row's record must
  // show when the rotation changes to 10.
  ie_state().rotate = 12.5;
  for (const dump_case& c : cases) {
    SCOPED_TRACE(c.name);
    begin_undoable_command(nullptr);
    c.edit();
    // Read while the command is still open, when the record of the edit is the newest on the
    // stack.
    const std::string dump = newest_dump();
    finish_undoable_command();
    EXPECT_NE(dump.find(c.line), std::string::npos) << dump;
  }
}

TEST_F(InteractiveState, OrientationUndoneToZeroLeavesTheDeltas) {
  begin_undoable_command(nullptr);
  set_bus_cursor_orientation(3);
  finish_undoable_command();
  // Orientation 3 sets the deltas to 0,1 as a side effect and turns the automatic cursor mode off.
  EXPECT_EQ(irt_globals().dx, 0);
  EXPECT_EQ(irt_globals().dy, 1);
  EXPECT_EQ(variable("irt_auto_cursor_mode"), "off");
  begin_undoable_command(nullptr);
  irt_set_global_deltas(5, 6);
  finish_undoable_command();
  // Undo of the deltas, then of the orientation: back to 0 with the deltas
  // their own record restored.
  ASSERT_EQ(undo_last_command(), 0);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(irt_globals().bus_cursor_orientation, 0);
  EXPECT_EQ(variable("irt_auto_cursor_mode"), "on");
  // The deltas went to 0,1 with the orientation and then to 5,6 by their own command, so the two
  // undos lead back through 0,1 to 0,0.
  EXPECT_EQ(irt_globals().dx, 0);
  EXPECT_EQ(irt_globals().dy, 0);
}

TEST_F(InteractiveState, BadMirrorWordChangesAndRecordsNothing) {
  // A value other than 0 shows that the refused word leaves the setting alone rather than clearing
  // it.
  ie_state().mirror = 2;
  const int records = undo_stack_record_count();
  output_capture out;
  EXPECT_EQ(edit_mirror_command(0, "diagonal"), 1);
  // Both streams are searched, so the test does not depend on which of them carries the message.
  EXPECT_NE((out.err() + out.out()).find("Illegal mirror option diagonal (use off, x, y, or xy)."), std::string::npos);
  EXPECT_EQ(ie_state().mirror, 2);
  EXPECT_EQ(undo_stack_record_count(), records);
  EXPECT_EQ(edit_mirror_command(0, "xy"), 0);
  EXPECT_EQ(ie_state().mirror, 3);
  // The test opens no command of its own; edit_mirror_command makes its change undoable by itself,
  // and one undo brings back 2.
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(ie_state().mirror, 2);
}

TEST_F(InteractiveState, RotationUndoIsExactAndNormalised) {
  ie_state().rotate = 33.3333;
  ie_state().rotate_increment = 45.0;
  edit_rotate_command(0, -90.75);
  // The angle is set, not added, and brought into the range of one turn: -90.75 + 360 = 269.25.
  EXPECT_DOUBLE_EQ(ie_state().rotate, 269.25);
  begin_undoable_command("rotate");
  // An argument of 0 turns by rotate_increment: 269.25 + 45 = 314.25.
  ie_rotate_by(0.0);
  finish_undoable_command();
  EXPECT_DOUBLE_EQ(ie_state().rotate, 314.25);
  ASSERT_EQ(undo_last_command(), 0);
  ASSERT_EQ(undo_last_command(), 0);
  // Compared exactly, without a tolerance: undo has to put back the stored old value, since
  // turning back by calculation could leave a rounding error.
  EXPECT_EQ(ie_state().rotate, 33.3333);
}

TEST_F(InteractiveState, DeletedRulerComesBackUnderItsId) {
  begin_undoable_command(nullptr);
  ruler_typ* r = insert_ruler(0, 0, 100, 0, false, nullptr, 0, false);
  // Copied while the ruler exists, because r must not be read once the ruler is deleted.
  const int32_t id = r->id;
  finish_undoable_command();
  begin_undoable_command(nullptr);
  delete_ruler(id);
  finish_undoable_command();
  EXPECT_EQ(first_ruler(), nullptr);
  ASSERT_EQ(undo_last_command(), 0);
  ASSERT_NE(first_ruler(), nullptr);
  EXPECT_EQ(first_ruler()->id, id);
  EXPECT_EQ(first_ruler()->x2, 100);
  // The older insertion finds the ruler by that id.
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(first_ruler(), nullptr);
}

TEST_F(InteractiveState, FreshRulerIdentitiesCountUpFromOneHundred) {
  begin_undoable_command(nullptr);
  const int32_t first = insert_ruler(0, 0, 100, 0, false, nullptr, 0, false)->id;
  // Inserted in the same command as the first, so the single undo below has to remove both rulers.
  const int32_t second = insert_ruler(0, 0, 100, 100, false, nullptr, 0, false)->id;
  finish_undoable_command();
  // Only a lower bound is checked for the first id, so the test does not need the counter to be at
  // its start; the second must follow directly.
  EXPECT_GE(first, 100);
  EXPECT_EQ(second, first + 1);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(first_ruler(), nullptr);
}

TEST_F(InteractiveState, MoveStateAlternatesAcrossUndoAndRedo) {
  begin_undoable_command(nullptr);
  set_move_cmd_state(1);
  finish_undoable_command();
  // Undo, redo, undo: the last step shows that a redone change can be undone again.
  for (int expected : {0, 1, 0}) {
    if (expected == 1) ASSERT_EQ(redo_last_command(), 0);
    else ASSERT_EQ(undo_last_command(), 0);
    EXPECT_EQ(move_tool().cmd_state, expected);
  }
}

TEST_F(InteractiveState, GraphicsModeStackAndLayerSwitchesRoundTrip) {
  // Stored directly as a starting value other than 0, so the undo must return to 2 and not just
  // clear the mode.
  undo_graphics_mode = 2;
  begin_undoable_command(nullptr);
  irtu_PushGraphicsMode(4);
  irtu_PushGraphicsMode(1);
  irtu_PopGraphicsMode();
  irtu_DisableLayer(3);
  finish_undoable_command();
  // Pushing 4 saves 2, pushing 1 saves 4, and the pop brings back 4, so one saved mode is left on
  // the stack.
  EXPECT_EQ(undo_graphics_mode, 4);
  EXPECT_EQ(graphics_mode_depth(), 1);
  EXPECT_FALSE(layer_enabled(layer_record(3)));
  // A single undo takes back the pushes, the pop and the layer switch together, in reverse order.
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(undo_graphics_mode, 2);
  EXPECT_EQ(graphics_mode_depth(), 0);
  EXPECT_TRUE(layer_enabled(layer_record(3)));
  // The starting 2 was set without a record, so no undo removes it and the global is reset by hand
  // for later tests.
  undo_graphics_mode = 0;
}

}  // namespace
