// The placement record types: every placement step and setting comes back
// exactly on undo and goes again on redo, and the dump lines show what the
// step recorded.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "gui/draw/view_draw.h"
#include "place/commands/place_ops.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "undo/undo.h"
#include "undo_round_trip.h"
#include "undo/undo_ids.h"
#include "place/commands/undo_place.h"
#include "undo/undo_stack.h"

namespace {

// Puts a shape's kind, box, layers, point, size and zoned state into one string, so two snapshots
// differ as soon as one of these does. The shape's address is left out on purpose: an object
// re-made by undo may live elsewhere and must still compare equal.
std::string shape_text(const shape_typ* s) {
  char b[160];
  std::snprintf(b, sizeof b, "[k%d %d,%d-%d,%d L%d-%d pt%d,%d sz%d,%d z%d]", s->shapeKind(), s->xlo, s->ylo, s->xhi,
                s->yhi, s->zlo, s->zhi, s->xpt, s->ypt, s->xsize, s->ysize, s->zoned() ? 1 : 0);
  return b;
}

// Two placed components share one image and are joined by net A through their pins "1". The tests
// either compare snapshot() around an edit, through round_trip(), or read the text of the record
// an edit made, through dump_of().
struct UndoPlace : ::testing::Test {
  design_builder db{4};
  place_typ* u1 = nullptr;
  place_typ* u2 = nullptr;
  net_typ* n = nullptr;

  void SetUp() override {
    init_undo_record_types();
    clear_undo_history();
    padstack_typ* pad = db.through_pad("via", 10);
    padstack_typ* smd = db.smd_pad("smd", 8);
    image_typ* img = db.image("R");
    db.image_pin(img, "1", -50, 0, pad);
    db.image_pin(img, "2", 50, 20, smd);
    u1 = db.component("U1", img, 1000, 1000);
    // The 90 degrees matter beyond variety: the "whole rotation" dump case expects this old angle
    // as r=90.
    u2 = db.component("U2", img, 3000, 1000, 90.0);
    n = db.net("A");
    db.connect(n, u1, "1");
    db.connect(n, u2, "1");
    // Placing zones the pins, so the fixture starts zoned as a loaded design.
    zone_component_shapes(u1, false);
    zone_component_shapes(u2, false);
    // The placement settings are globals and outlive a fixture. Without this reset a test would
    // start from values an earlier one left, and the dump cases that expect defaults, such as
    // "picked=false x=0 y=0", would depend on test order.
    plc_settings = plc_settings_typ{};
    plc_orient_base = plc_orient_base_typ{};
    plc_current_component = nullptr;
  }
  void TearDown() override {
    // Goes before the deletions below, so that no record is left referring to a line that is about
    // to disappear.
    clear_undo_history();
    // The list of alignment lines is global too. The head is fetched anew each time because the
    // deletion has just taken the previous one away; the loop ends when the list is empty.
    while (shape_typ* s = plc_align_lines()) {
      // With recording off the clean-up puts nothing on the emptied undo stack. It must be on
      // again afterwards, since the next test relies on its steps being recorded.
      ZORUndo_recording_active = false;
      plc_undoable_delete_align_line(s, 0);
      ZORUndo_recording_active = true;
    }
    plc_current_component = nullptr;
  }

  // Everything the placement steps may change.
  std::string snapshot() const {
    std::string t;
    char b[200];
    // Pins and their pad shapes are included because placing a component moves them as well; an
    // undo that restored only x, y and rotation would still be caught.
    for (place_typ* c : {u1, u2}) {
      std::snprintf(b, sizeof b, "C%s %d,%d r%d s%d m%d lock%x info%d;", c->name(), c->x, c->y, c->rotation, c->side,
                    c->mirror, c->lock, c->place_info);
      t += b;
      for (term_typ* p = c->pins; p; p = p->next_in_list) {
        std::snprintf(b, sizeof b, " P%d,%d L%d-%d", p->x, p->y, p->zlo, p->zhi);
        t += b;
        for (shape_typ* s = p->shape; s; s = s->next) t += shape_text(s);
      }
      t += "\n";
    }
    std::snprintf(b, sizeof b, "S io%d snap%d mw%d base%d way%d type%d rel%d,%d,%d base%d,%d,%d,%d,%.2f cur%s\n",
                  plc_settings.io_port_active, plc_settings.snap, plc_settings.move_wires, plc_settings.pick_base,
                  plc_settings.align_way, plc_settings.align_type, plc_settings.relocate_picked, plc_settings.relocate_x,
                  plc_settings.relocate_y, plc_orient_base.x, plc_orient_base.y, plc_orient_base.side,
                  plc_orient_base.mirror, plc_orient_base.rotation,
                  plc_current_component ? plc_current_component->name() : "-");
    t += b;
    // The undo id is part of the text, so a line that comes back with the right geometry but under
    // a new id counts as a difference.
    for (shape_typ* s = plc_align_lines(); s; s = s->next) t += "A" + shape_text(s) + std::to_string(ptr_to_undo_id(s));
    return t;
  }

  // The edit as one command: undo gives back the snapshot before, redo the
  // one after, a second undo the one before again.
  void round_trip(const char* name, const std::function<void()>& edit, bool must_change = true) {
    SCOPED_TRACE(name);
    expect_undo_round_trip([&] { return snapshot(); }, edit, must_change);
  }

  // Walks from the newest stack entry past those with code 0 to the first real record, then uses
  // that code as the index into the record type table to find the print function. With no such
  // record the answer is an empty string.
  static std::string newest_dump() {
    void* r = undo_stack_first();
    while (r && undo_record_code(r) == 0) r = undo_stack_next(r);
    if (!r) return "";
    const undo_record_type& t = undo_record_types()[undo_record_code(r)];
    // Has to exist before print() is called, as the printer writes to stdout and the text is read
    // back from this capture.
    output_capture out;
    t.print(stdout, r);
    return out.out();
  }
  // Records the step alone and answers the dump line of its record.
  static std::string dump_of(const std::function<void()>& edit) {
    // An empty history guarantees that the record found belongs to this edit and not to an earlier
    // one. If the edit makes several records, only the last one is dumped.
    clear_undo_history();
    begin_undoable_command(nullptr);
    edit();
    // Read while the command is still open. The command is then finished and stays on the stack,
    // so a caller can go on to undo it, as the locking test does.
    std::string d = newest_dump();
    finish_undoable_command();
    return d;
  }
};

TEST_F(UndoPlace, EveryStepRoundTrips) {
  struct step {
    const char* name;
    std::function<void()> edit;
  };
  // Looked up once for all steps. They alter the terminal's fields but do not replace it, so the
  // pointer stays good throughout.
  term_typ* pin2 = db.pin(u1, "2");
  const std::vector<step> steps = {
      {"full placing", [&] { plc_undoable_place_comp(u1, 1500, 800, 270.0, 1, 2); }},
      {"placing at a fractional angle", [&] { plc_undoable_place_comp(u2, 3100, 900, 45.5, 0, 1); }},
      {"move", [&] { plc_undoable_move_comp(u1, 10, 20); }},
      {"two moves and a placing", [&] {
         // Relative and absolute steps are mixed so that undo must run strictly backwards. U1 goes
         // from 1000,1000 to 700,1000, is placed at 10,10 and ends at 15,15; adding 300 back
         // before the placing is undone would give a wrong position.
         plc_undoable_move_comp(u1, -300, 0);
         plc_undoable_place_comp(u1, 10, 10, 180.0, 0, 3);
         plc_undoable_move_comp(u1, 5, 5);
       }},
      {"lock", [&] { plc_undoable_lock_comp(u1, 1, place_lock::kPosition | place_lock::kPin | place_lock::kFixed); }},
      {"place info", [&] { plc_undoable_set_place_info(u1, 4); }},
      {"next component twice", [&] {
         // Undo has to pass back through U1 to the starting state, where no component is current
         // and the snapshot prints "cur-".
         plc_undoable_next_comp(u1);
         plc_undoable_next_comp(u2);
       }},
      {"interactive move turned first and mirrored",
       [&] { irtu_MoveComponent(u1, 100, -40, 90.0, 1, true, 900, 950); }},
      {"interactive move mirrored first", [&] { irtu_MoveComponent(u2, -7, 3, 270.0, 2, false, 3000, 1000); }},
      {"interactive move mirrored both ways", [&] { irtu_MoveComponent(u2, 0, 50, 90.0, 3, true, 0, 0); }},
      {"orient a pad shape turned and mirrored", [&] { plc_undoable_orient_shape(pin2->shape, 5, 7, 90.0, 1, 1); }},
      {"orient a terminal", [&] { plc_undoable_orient_term(pin2, -20, 30, 270.0, 1, 2); }},
      {"orientation base", [&] { plc_undoable_set_orient_base(5, 6, 1, 2, 90.0); }},
      {"alignment lines added and one removed", [&] {
         plc_undoable_add_align_line(0, 0, 100, 0, 0);
         // The middle line is kept by pointer and removed in the same command. Undo must therefore
         // re-make it before it takes back its creation, and redo must find it again although it
         // is a new object by then.
         shape_typ* second = plc_undoable_add_align_line(0, 50, 0, 150, 0);
         plc_undoable_add_align_line(10, 10, 20, 20, 0);
         plc_undoable_delete_align_line(second, 0);
       }},
      {"settings", [&] {
         plc_undoable_set_io_port_active(false);
         plc_undoable_set_snap(3);
         plc_undoable_set_move_wires(2);
         plc_undoable_set_pick_base(1);
         plc_undoable_set_align_way(2);
         plc_undoable_set_align_type(1);
         plc_undoable_set_relocate_state(true, -5, 99);
       }},
      {"align frame around a move", [&] {
         // The frame's start and finish are records of their own around the move, so undo meets
         // the finish first and the start last. Both take the same number.
         plc_cmd_frame_start(0);
         plc_undoable_move_comp(u2, 0, -100);
         plc_cmd_frame_finish(0);
       }},
  };
  // The steps share one fixture. That works because each round trip ends with an undo, which
  // leaves the next step the original state.
  for (const step& s : steps) round_trip(s.name, s.edit);
}

TEST_F(UndoPlace, AlignmentLineComesBackUnderItsId) {
  shape_typ* line = nullptr;
  begin_undoable_command(nullptr);
  line = plc_undoable_add_align_line(0, 0, 100, 0, 0);
  finish_undoable_command();
  // Taken while the line exists; after the deletion below the pointer must not be used, and the id
  // is the only way to recognise the line.
  const uint32_t id = ptr_to_undo_id(line);
  begin_undoable_command(nullptr);
  plc_undoable_delete_align_line(line, 0);
  // A second record on top of the deletion, so undoing the command has to work through more than
  // the newest record.
  plc_undoable_move_comp(u1, 1, 1);
  finish_undoable_command();
  ASSERT_EQ(plc_align_lines(), nullptr);
  ASSERT_EQ(undo_last_command(), 0);
  // A fatal check, because the next line asks for the id of this very object.
  ASSERT_NE(plc_align_lines(), nullptr);
  EXPECT_EQ(ptr_to_undo_id(plc_align_lines()), id);
  // The creation record, older, still reaches the re-made line.
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(plc_align_lines(), nullptr);
}

TEST_F(UndoPlace, LockingWhatIsLockedRecordsAnEmptyMaskAndUndoKeepsTheLock) {
  // Written directly and not through a step, so this lock is the starting state and no undo can
  // take it away.
  u1->lock = place_lock::kPosition;
  // The flag tells what undo does: 0 unlocks what the command locked.
  EXPECT_NE(dump_of([&] { plc_undoable_lock_comp(u1, 1, place_lock::kPosition); }).find("lock_flag=0, lock_type=0\n"),
            std::string::npos);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(u1->lock, place_lock::kPosition);
  // Only the bits that really change are recorded, and bits outside the
  // lock kinds are never touched.
  u1->lock = place_lock::kPosition | place_lock::kFixed;
  begin_undoable_command(nullptr);
  // Three bits are asked for but two are already set, so only kGate is recorded. Undo then clears
  // kGate alone; clearing the whole requested mask would also drop the position and fixed locks.
  plc_undoable_lock_comp(u1, 1, place_lock::kPosition | place_lock::kGate | place_lock::kFixed);
  finish_undoable_command();
  EXPECT_EQ(u1->lock, place_lock::kPosition | place_lock::kGate | place_lock::kFixed);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(u1->lock, place_lock::kPosition | place_lock::kFixed);
  // The lock flag is checked: 5 is answered with code 4, where the calls above pass 1 to lock.
  EXPECT_EQ(plc_undoable_lock_comp(u1, 5, place_lock::kPosition), 4);
}

// A record holds what undo needs, so the expected texts show the old value or the inverse step,
// not the value just set.
TEST_F(UndoPlace, DumpLines) {
  struct dump_case {
    const char* name;
    std::function<void()> edit;
    std::string expected;
  };
  const std::vector<dump_case> cases = {
      {"move records the negated offset", [&] { plc_undoable_move_comp(u1, 10, 20); }, "dx=-10, dy=-20\n"},
      {"whole rotation", [&] { plc_undoable_place_comp(u2, 0, 0, 0.0, 0, 0); }, "z=0 r=90 m=0 update=true\n"},
      {"fractional rotation",
       [&] {
         // Sets up the old base by hand, since that is what the record will show. 45.5 comes out
         // as r=45.50, while a whole angle is printed without decimals, as r=90 above.
         plc_orient_base = {1, 2, 1, 0, 45.5};
         plc_undoable_set_orient_base(0, 0, 0, 0, 0.0);
       },
       "x=1, y=2, z=1 r=45.50 m=0\n"},
      {"snap", [&] { plc_undoable_set_snap(4); }, "snap=iplcAllAngle\n"},
      {"unknown wire mode", [&] { plc_undoable_set_move_wires(7); }, "move_wires=iplcNoWireMove\n"},
      // IO ports are picked with components until switched off.
      {"io port", [&] { plc_undoable_set_io_port_active(false); }, "io_port_active=on\n"},
      {"relocate", [&] { plc_undoable_set_relocate_state(true, 3, 4); }, "relocate state: picked=false x=0 y=0\n"},
      {"frame", [&] { plc_cmd_frame_start(2); }, "Start Push\n"},
      {"dummy", [&] { plc_record_dummy_undo(); }, "dummy\n"},
      {"place info", [&] { plc_undoable_set_place_info(u1, 9); }, "oldinfo=0\n"},
      {"interactive move", [&] { irtu_MoveComponent(u1, 1, 2, 90.0, 1, true, 3, 4); },
       ", _dx=1, _dy=2, _rotate=90.000000, _mirror=0x1, _ref=(3,4), _rotate1st=1\n"},
  };
  // The cases run one after another without being undone, so each expected old value must be one
  // that no earlier case has changed. The frame case leaves its frame open; the loop at the end of
  // the test closes it.
  for (const dump_case& c : cases) {
    const std::string d = dump_of(c.edit);
    EXPECT_NE(d.find(c.expected), std::string::npos) << c.name << ": " << d;
  }
  // Here 7 is the old value and gets dumped as unknown. In the table 7 was the new value, so the
  // dump named the mode before it.
  plc_settings.move_wires = 7;
  EXPECT_NE(dump_of([&] { plc_undoable_set_move_wires(0); }).find("move_wires=unknown[7]\n"), std::string::npos);
  while (plc_cmd_frame_depth() > 0) plc_cmd_frame_finish(2);
}

TEST_F(UndoPlace, DirectionBoundStepsActOnlyWhenUndone) {
  term_typ* p1 = db.pin(u1, "1");
  term_typ* p2 = db.pin(u2, "1");
  wire_typ* w = db.connection(n, p1, p2);
  // This mark is what makes fixed() true, and so gives the step something to remove.
  w->marks |= wire_marks::kProtected;
  begin_undoable_command(nullptr);
  plc_undoable_unfix_dummy_wires_on_undo(u1);
  finish_undoable_command();
  EXPECT_TRUE(w->fixed()) << "the OnUndo step only records";
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_FALSE(w->fixed()) << "undoing it unfixes the place-holder wire";
  // Fixed again by hand, because undo has just cleared the mark; otherwise a redo that wrongly
  // unfixed the wire would go unnoticed.
  w->marks |= wire_marks::kProtected;
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_TRUE(w->fixed()) << "redo only records again";

  // Compared after the command: an equal count means that recording the step drew nothing.
  const long long draws = view_draw_count();
  begin_undoable_command(nullptr);
  plc_undoable_show_window_on_undo();
  finish_undoable_command();
  EXPECT_EQ(view_draw_count(), draws);
}

TEST_F(UndoPlace, CommandFramesStayBalanced) {
  // Later depths are compared with this one and not with 0, so the test holds whatever nesting it
  // starts in. A frame record that opened or closed without its counterpart, in either direction,
  // would leave the depth off by one.
  const int depth = batch_undraw_depth();
  begin_undoable_command(nullptr);
  plc_cmd_frame_start(3);
  plc_undoable_move_comp(u1, 1, 0);
  plc_cmd_frame_finish(3);
  finish_undoable_command();
  EXPECT_EQ(batch_undraw_depth(), depth);
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(batch_undraw_depth(), depth);
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_EQ(batch_undraw_depth(), depth);
}

TEST_F(UndoPlace, FirstOtherWireOfNetSkipsTheWireAndDeletedOnes) {
  term_typ* p1 = db.pin(u1, "1");
  term_typ* p2 = db.pin(u2, "1");
  wire_typ* a = db.connection(n, p1, p2);
  wire_typ* b = db.connection(n, p2, p1);
  EXPECT_EQ(first_other_wire_of_net(nullptr, a), nullptr);
  // Which of the two wires heads the net's list depends on how they were linked, so the test asks
  // the net and derives the other one from the answer.
  wire_typ* first = n->first_wire;
  wire_typ* other = first == a ? b : a;
  EXPECT_EQ(first_other_wire_of_net(n, first), other);
  // The state is a field of several bits inside kind, so the old state is masked out before
  // WIRE_DELETED goes in; the remaining flags keep their values.
  other->kind = (other->kind & ~wire_flags::kStateMask) | WIRE_DELETED;
  EXPECT_EQ(first_other_wire_of_net(n, first), nullptr);
  // The wire was only marked by hand and never really deleted, so the mark is taken off before the
  // design is torn down.
  other->kind &= ~wire_flags::kStateMask;
}

}  // namespace
