// Edits through the undoable primitives on a small design: random command
// sequences undone and redone against snapshots of the database, tentative
// edits rolled back to checkpoints, and vias coming back under their ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/keepout_simplify.h"
#include "geometry/shape.h"
#include "geometry/zone.h"
#include "runtime/ptrset.h"
#include "support/design_builder.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"
#include "undo/undo_stack.h"

namespace {

std::string shape_text(const shape_typ* s) {
  char b[160];
  std::snprintf(b, sizeof b, "[%d %d,%d %d,%d d%d z%d-%d o%d ext%d/%d]", s->shapeKind(), s->xpt, s->ypt, s->xsize,
                s->ysize, s->diameter, s->zlo, s->zhi, s->objKind(), s->leadExt(), s->trailExt());
  return b;
}

std::string term_text(const term_typ* t) {
  if (!t) return "-";
  char b[160];
  std::snprintf(b, sizeof b, "%d@%d,%d,%d-%d%s", t->node(), t->x, t->y, t->zlo, t->zhi, t->isSelected() ? "s" : "");
  std::string s = b;
  for (const shape_typ* sh = t->shape; sh; sh = sh->next) s += shape_text(sh) + (sh->p_object == t ? "" : "!owner");
  return s;
}

// Everything the edits of the test may change, as a sorted list of lines.
std::vector<std::string> snapshot() {
  std::vector<std::string> lines;
  for (net_typ* lists : {net_typ::firstNet(), first_special_net()})
    for (net_typ* n = lists; n; n = n->next) {
      char b[200];
      std::snprintf(b, sizeof b, "N %s %x pins=%d", n->name ? n->name : "", n->flags & (net_flags::kSelected | net_flags::kSpecial),
                    n->pin_count);
      lines.push_back(b);
      for (user_property_typ* p = n->properties; p; p = p->next)
        lines.push_back(std::string("P ") + n->name + " " + p->name);
      for (term_typ* t = n->first_term; t; t = t->pterm) lines.push_back(std::string("T ") + n->name + " " + term_text(t));
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        std::snprintf(b, sizeof b, " fix%d sh%d sel%d L%d W%d a%x", w->fixed(), w->shieldKind(), w->isSelected(), w->layer,
                      w->width, w->attributes);
        std::string s = std::string("W ") + n->name + " " + term_text(w->from) + ">" + term_text(w->to) + b;
        for (const shape_typ* sh = w->shape; sh; sh = sh->next) s += shape_text(sh) + (sh->p_object == w ? "" : "!owner");
        lines.push_back(s);
      }
    }
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    lines.push_back(std::string("C ") + c->name() + (c->isSelected() ? " sel" : ""));
    // The keepouts (the terminal that holds them stays once made).
    if (c->keepoutTerm() && c->keepoutTerm()->shape) lines.push_back(std::string("K ") + term_text(c->keepoutTerm()));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The lines only one of two snapshots has, for a readable failure.
std::string difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> only_a, only_b;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only_a));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only_b));
  std::string text;
  for (auto& l : only_a) text += "- " + l + "\n";
  for (auto& l : only_b) text += "+ " + l + "\n";
  return text;
}

struct UndoEdits : ::testing::Test {
  design_builder db{4};
  std::vector<net_typ*> nets;
  place_typ* u1 = nullptr;

  void SetUp() override {
    init_undo_record_types();
    clear_undo_history();
    // Replaced keepouts are zoned: the indexes cover the board of the edits.
    if (!route_zone_index()->built()) {
      design_bounds = design_box{0, 0, 100000, 100000};
      pseudo_inch = 40960;
      zone_first_use();
    }
    padstack_typ* pad = db.through_pad("via", 10);
    image_typ* img = db.image("R");
    db.image_pin(img, "1", -50, 0, pad);
    db.image_pin(img, "2", 50, 0, pad);
    u1 = db.component("U1", img, 1000, 1000);
    db.component("U2", img, 3000, 1000);
    nets = {db.net("A"), db.net("B")};
    db.connect(nets[0], u1, "1");
    db.connect(nets[1], u1, "2");
    prop_value v;
    v.text = "kept";
    set_object_property_value(nets[0], PROP_NET, "note", v, prop_kind::kText, false);
  }
  void TearDown() override {
    clear_undo_history();
    for (net_typ* n : nets) {
      free_property_list(n->properties);
      n->properties = nullptr;
    }
  }

  static std::vector<term_typ*> terms(net_typ* n, bool only_loose) {
    std::vector<term_typ*> v;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (!only_loose || t->node() == VIA || t->node() == XYZ) v.push_back(t);
    return v;
  }
  static std::vector<wire_typ*> wires(net_typ* n) {
    std::vector<wire_typ*> v;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) v.push_back(w);
    return v;
  }

  // Deletion records keep what a deleting command leaves of a wire: its
  // ends, fixed flag and shield kind; the rest is reset undoably first.
  static void delete_wire_as_commands_do(wire_typ* w) {
    irtu_UnselectWire(w, false);
    irtu_WireResetLenerr(w, false);
    irtu_remove_wire_shapes(w, nullptr);
    irtu_ChangeWireLayer(w, 0, 0);
    irtu_delete_wire(w, nullptr, true, true, 0);
  }

  // One random edit through the primitives.
  void random_edit(randomizer& rnd) {
    net_typ* n = nets[static_cast<size_t>(rnd.next_in(0, 1))];
    const int32_t x = rnd.next_in(0, 40) * 100, y = rnd.next_in(0, 40) * 100;
    auto pick = [&rnd](auto& v) { return v[static_cast<size_t>(rnd.next_in(0, static_cast<int>(v.size()) - 1))]; };
    switch (rnd.next_in(0, 14)) {
      case 0: {
        term_typ* v = irtu_create_terminal(n, x, y, 1, 4, nullptr, nullptr, 0, 0, true, 0);
        irtu_InsertShpAsFirstOfTerm(v, irtu_create_shape_copy(x, y, 20, 1, 4, false, 0));
        break;
      }
      case 1: {
        term_typ* p = new_pseudo_term(x, y, 2, n, 0);
        irtu_InsertShpAsFirstOfTerm(p, irtu_create_shape_copy(x, y, 2, 2, 2, false, 0));
        break;
      }
      case 2: {
        auto v = terms(n, true);
        if (v.empty()) break;
        // Callers take the wires off a terminal before they delete it.
        term_typ* t = pick(v);
        for (wire_typ* w : wires(n))
          if (w->from == t || w->to == t) delete_wire_as_commands_do(w);
        // Deletion records keep what a deleting command leaves: an
        // unselected terminal, a pseudo pin on one layer.
        irtu_UnselectTerm(t, false);
        if (t->node() == XYZ) irtu_SetTermZBounds(t, t->zlo, t->zlo);
        irtu_delete_terminal(t, 0);
        break;
      }
      case 3: {
        auto v = terms(n, false);
        if (v.size() >= 2) irtu_create_wire(pick(v), pick(v), nullptr, true, 0);
        break;
      }
      case 4: {
        auto v = wires(n);
        if (!v.empty()) delete_wire_as_commands_do(pick(v));
        break;
      }
      case 5: {
        auto v = wires(n);
        if (v.empty()) break;
        wire_typ* w = pick(v);
        irtu_InsertShpAsFirstOfWire(w, irtu_CreateShape(x, y, x + 100, y, 8, false, 1, 0, 0));
        break;
      }
      case 6: {
        auto v = wires(n);
        if (!v.empty()) irtu_remove_wire_shapes(pick(v), nullptr);
        break;
      }
      case 7: {
        auto v = wires(n);
        if (v.empty()) break;
        wire_typ* w = pick(v);
        irtu_WireSetFixed(w, !w->fixed());
        irtu_WireInvert(w);
        w->isSelected() ? irtu_UnselectWire(w, true) : irtu_SelectWire(w, false);
        irtu_SetShieldFrom(w, rnd.next_in(0, 3));
        irtu_WireSetLenerr(w, false);
        break;
      }
      case 8: {
        auto v = terms(n, true);
        if (!v.empty()) irtu_MoveTerm(pick(v), 10, -20);
        break;
      }
      case 9:
        (n->flags & net_flags::kSelected) ? irtu_UnselectNet(n) : irtu_SelectNet(n);
        u1->isSelected() ? irtu_UnselectComponent(u1) : irtu_SelectComponent(u1);
        break;
      case 10: {
        auto v = wires(n);
        if (!v.empty()) irtu_ChangeWireLayer(pick(v), rnd.next_in(1, 4), rnd.next_in(1, 9) * 2);
        break;
      }
      case 11: {
        auto v = terms(n, true);
        if (!v.empty()) {
          term_typ* t = pick(v);
          t->isSelected() ? irtu_UnselectTerm(t, false) : irtu_SelectTerm(t, true);
          irtu_SetTermZBounds(t, 1, rnd.next_in(1, 4));
        }
        break;
      }
      case 12: {
        if (first_special_net() && rnd.next_in(0, 1)) irtu_DeleteSpecialNet(first_special_net(), 0);
        else irtu_CreateSpecialNet(nullptr, false, false, 0);
        break;
      }
      case 14: {
        // The component's keepouts replaced as "simplify keepouts" replaces
        // them: new rectangles, or the detailed merge of those it has.
        if (u1->keepoutTerm() && u1->keepoutTerm()->shape && rnd.next_in(0, 1)) {
          simplify_settings merge(4);
          for (int z = 1; z <= 4; ++z) merge.modes[static_cast<size_t>(z)] = SIMPLIFY_DETAILED;
          merge.values[1] = rnd.next_in(0, 3) * 10;
          simplify_keepouts_run(u1, merge);
          break;
        }
        shape_typ* chain = nullptr;
        for (int k = rnd.next_in(1, 3); k > 0; --k) {
          shape_typ* s = new_shape();
          s->setShapeKind(RECTANGLE);
          s->set(x + 50 * k, y, x + 50 * k + 120, y + 80);
          s->setCentreFromBox();
          s->setLayer(rnd.next_in(1, 4));
          s->setObjKind(OBJ_KEEPOUT);
          s->next = chain;
          chain = s;
        }
        replace_component_keepouts(u1, chain);
        break;
      }
      default: {
        auto v = wires(n);
        if (v.empty()) break;
        wire_typ* w = pick(v);
        if (w->shape) {
          shape_typ* s = w->shape;
          irtu_ModifyWireShape(s, s->xpt, s->ypt, s->xsize + 50, s->ysize, 0);
          s->setStartExtension(-2, false);
        }
        break;
      }
    }
  }
};

TEST_F(UndoEdits, RandomCommandsUndoToTheStartAndRedoToTheEnd) {
  for (int32_t seed : {1, 7, 42, 1234}) {
    SCOPED_TRACE(seed);
    randomizer rnd(seed);
    const auto start = snapshot();
    int commands = 0;  // those that recorded something
    for (int c = 0; c < 60; ++c) {
      const int before = undo_stack_record_count();
      begin_undoable_command(nullptr);
      for (int k = rnd.next_in(1, 4); k > 0; --k) random_edit(rnd);
      finish_undoable_command();
      if (undo_stack_record_count() > before) ++commands;
    }
    EXPECT_GT(commands, 40);
    const auto end = snapshot();
    int undone = 0;
    while (undo_last_command() == 0) ++undone;
    EXPECT_EQ(undone, commands);
    EXPECT_EQ(difference(snapshot(), start), "");
    for (int r = 0; r < commands; ++r) ASSERT_EQ(redo_last_command(), 0);
    EXPECT_EQ(redo_last_command(), 1);
    EXPECT_EQ(difference(snapshot(), end), "");
    clear_undo_history();
  }
}

TEST_F(UndoEdits, CheckpointRolledBackLeavesNoTrace) {
  randomizer rnd(99);
  begin_undoable_command(nullptr);
  for (int k = 0; k < 20; ++k) random_edit(rnd);
  const auto before = snapshot();
  const int records = undo_stack_record_count();
  for (int round = 0; round < 20; ++round) {
    ZORUndoCheckpointRecord* cp = create_checkpoint();
    for (int k = 0; k < 8; ++k) random_edit(rnd);
    restore_checkpoint(cp);
    ASSERT_EQ(snapshot(), before);
    ASSERT_EQ(undo_stack_record_count(), records);
  }
  finish_undoable_command();
  // The command itself still undoes as a whole.
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(terms(nets[0], true).size() + terms(nets[1], true).size(), 0u);
}

TEST_F(UndoEdits, DeletedViaComesBackUnderTheSameId) {
  begin_undoable_command(nullptr);
  term_typ* via = irtu_create_terminal(nets[0], 500, 500, 1, 4, nullptr, nullptr, 0x1000, 2, true, 0);
  irtu_InsertShpAsFirstOfTerm(via, irtu_create_shape_copy(500, 500, 30, 1, 4, false, 0));
  finish_undoable_command();
  const uint32_t id = ptr_to_undo_id(via);
  const std::string before = term_text(via);
  begin_undoable_command(nullptr);
  irtu_MoveTerm(via, 5, 5);  // an older record that names the via
  finish_undoable_command();
  begin_undoable_command(nullptr);
  irtu_delete_terminal(via, 0);
  finish_undoable_command();
  EXPECT_EQ(undo_id_to_ptr(id), nullptr);
  ASSERT_EQ(undo_last_command(), 0);  // the deletion
  auto* back = undo_object<term_typ>(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ttype, 0x1000);
  EXPECT_EQ(back->pin_type, 2);
  EXPECT_EQ(back->pnet, nets[0]);
  ASSERT_EQ(undo_last_command(), 0);  // the move finds the re-created via
  EXPECT_EQ(term_text(back), before);
}

TEST_F(UndoEdits, PinsSmdsAndFixedViasAreNotDeleted) {
  begin_undoable_command(nullptr);
  term_typ* pin = db.pin(u1, "1");
  const int records = undo_stack_record_count();
  irtu_delete_terminal(pin, 0);
  term_typ* via = irtu_create_terminal(nets[0], 10, 10, 1, 4, nullptr, nullptr, 0, 0, false, 0);
  via->setFixedFlag(true);
  irtu_delete_terminal(via, 0);
  finish_undoable_command();
  EXPECT_EQ(pin->pnet, nets[0]);
  EXPECT_EQ(via->pnet, nets[0]);
  EXPECT_EQ(undo_stack_record_count(), records + 1);  // only the via's creation
}

}  // namespace
