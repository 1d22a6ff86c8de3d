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
#include "database/figures/keepout_simplify.h"
#include "geometry/shape.h"
#include "gui/shell/layer_panel.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/interactive/ie_state.h"
#include "database/interactive/move_tool.h"
#include "database/interactive/irt_state.h"
#include "selection/ports.h"
#include "selection/user_mode.h"
#include "undo/command_brackets.h"
#include "undo/edit_state_undo.h"
#include "undo/irt_state_undo.h"
#include "database/zones/zone.h"
#include "runtime/ptrset.h"
#include "support/design_builder.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"
#include "undo/undo_stack.h"

namespace {

// Writes the geometry, layers, object kind and end extensions of one shape, so a change to any of
// these alters the line that holds it.
std::string shape_text(const shape_typ* s) {
  char b[160];
  std::snprintf(b, sizeof b, "[%d %d,%d %d,%d d%d z%d-%d o%d ext%d/%d]", s->shapeKind(), s->xpt, s->ypt, s->xsize,
                s->ysize, s->diameter, s->zlo, s->zhi, s->objKind(), s->leadExt(), s->trailExt());
  return b;
}

// A missing terminal becomes a dash. Each shape on the list is appended in order, with "!owner"
// when its back pointer names something other than this terminal, so a shape relinked without its
// owner fails the comparison.
std::string term_text(const term_typ* t) {
  if (!t) return "-";
  char b[160];
  std::snprintf(b, sizeof b, "%d@%d,%d,%d-%d%s", t->node(), t->x, t->y, t->zlo, t->zhi, t->isSelected() ? "s" : "");
  std::string s = b;
  for (const shape_typ* sh = t->shape; sh; sh = sh->next) s += shape_text(sh) + (sh->p_object == t ? "" : "!owner");
  return s;
}

// An object by its undo id, which an object deleted and made again keeps.
std::string ref(const void* p) { return p ? std::to_string(ptr_to_undo_id(p)) : "-"; }

// The interactive state that undo restores: the edit states reachable from
// the globals, the settings, the bus arrays, rulers, pull area, the editing
// object, copy and move modes, the graphics mode, layer switches, user mode
// and ports.
void interactive_lines(std::vector<std::string>& lines) {
  const irt_global_state& g = irt_globals();
  char b[400];
  // Every state is written with undo ids instead of addresses, because an object made again by
  // undo may lie elsewhere in memory. The text is copied out of the shared buffer before the next
  // use overwrites it.
  auto state_text = [&](const irt_edit_state* e) {
    std::snprintf(b, sizeof b, "S %s next=%s pw=%s pew=%s pt=%s apt=%s gw=%s tw=%s dw=%s ps=%s ct=%s pp=%s st=%u gp=%d via=%d r=%d xy=%d,%d w=%d/%d sp=%d i=%d z=%d",
                  ref(e).c_str(), ref(e->next).c_str(), ref(e->pick_wire).c_str(), ref(e->pick_extend_wire).c_str(),
                  ref(e->pick_term).c_str(), ref(e->actual_pick_term).c_str(), ref(e->guide_wire).c_str(),
                  ref(e->template_wire).c_str(), ref(e->draw_wire).c_str(), ref(e->pick_shape).c_str(),
                  ref(e->current_term).c_str(), ref(e->pick_place).c_str(), e->wire_status, e->guide_was_picked,
                  e->pick_term_was_via, e->via_site_radius, e->cur_x, e->cur_y, e->edit_width, e->edit_width_source,
                  e->spacing, e->index, e->layer);
    return std::string(b);
  };
  // The lines are sorted later, but the order of the chain is not lost: each line names its
  // successor in next=.
  for (const irt_edit_state* e = g.edit_state; e; e = e->next) lines.push_back(state_text(e));
  // These pointers may name a state that is no longer on the chain, or the same state several
  // times, so their targets are written in full under a mark of their own.
  for (const irt_edit_state* e : {g.mouse_pick, g.first, g.last, irt_state_p})
    if (e) lines.push_back("R " + state_text(e));
  std::snprintf(b, sizeof b, "G live=%d cur=%s pos=%d rules=%d chain=%s mp=%s fl=%s,%s bus=%d d=%d,%d drop=%d z=%d,%d gw=%d pitch=%d,%d ovr=%d,%d vp=%d br=%d bc=%d bvs=%d afn=%d rt=%d av=%d uld=%d ss=%d ash=%d aal=%d mc=%d tan=%d sr=%d snap=%d drag=%d,%d,%d cut=%d sbt=%d or=%d pbw=%d",
                irt_live_state_count(), ref(irt_state_p).c_str(), irt_state_pos, irt_state_set_rules,
                ref(g.edit_state).c_str(), ref(g.mouse_pick).c_str(), ref(g.first).c_str(), ref(g.last).c_str(),
                g.num_bus_wires, g.dx, g.dy, g.dropped_wires, g.z1, g.z2, g.gather_wires, g.bus_pitch_to_use,
                g.bus_pitch_other_clr, g.bus_override, g.override_clr, g.via_pattern, g.br_mode, g.bus_control,
                g.bus_via_search, g.allow_floating_net, g.route_type, g.auto_via, g.use_layer_dir, g.seg_style,
                g.auto_shield, g.auto_adjust_length, g.multi_connect, g.allow_tandem, g.shield_required, g.snap_angle,
                g.drag_clearance, g.drag_colour, g.drag_pattern, g.bus_cut_status, g.selecting_bus_target,
                g.bus_cursor_orientation, g.picked_bus_wire);
  lines.push_back(b);
  // For the bus arrays only the allocation flag and the size are compared.
  std::snprintf(b, sizeof b, "B %d %zu", bus_arrays_allocated(), bus_arrays().size());
  lines.push_back(b);
  for (const ruler_typ* r = first_ruler(); r; r = r->next) {
    std::snprintf(b, sizeof b, "U %d %d %d,%d %d,%d", r->id, r->hidden, r->x1, r->y1, r->x2, r->y2);
    lines.push_back(b);
  }
  const ruler_state_typ& rs = ruler_state();
  const pull_area_typ& pa = pull_area();
  const ie_state_typ& ie = ie_state();
  const edit_copy_state& cp = edit_copy();
  const move_tool_state& mt = move_tool();
  // Seventeen significant digits identify a double exactly, so the rotation values must come back
  // bit for bit equal in value and not merely close.
  std::snprintf(b, sizeof b, "E rs=%d %d,%d,%d,%d pull=%d,%d,%d,%d/%d ie=%d %.17g %.17g %.17g %d %d %d lock=%d dup=%d%d copy=%d %d %d %s move=%d %d,%d %d gm=%d/%d mode=%d sf=%d",
                rs.seen_first_click, rs.x1, rs.y1, rs.x2, rs.y2, pa.x1, pa.y1, pa.x2, pa.y2, pa.state, ie.mode,
                ie.rotate, ie.rotate_default, ie.rotate_increment, ie.mirror, ie.mirror_default, ie.mirror_increment,
                ie.lock_direction, ie.dup_poly_pending, ie.dup_wire_pending, cp.mirror, cp.power, cp.pick_copy_mode,
                ref(cp.base_term).c_str(), mt.cmd_state, mt.ax, mt.ay, mt.active_move_mode, undo_graphics_mode,
                graphics_mode_depth(), user_mode(), ie_select_finish);
  lines.push_back(b);
  // The move shapes share a single line, so their order counts, unlike that of objects with a line
  // each.
  std::string shapes = "M";
  for (const link_typ* l = mt.shapes; l; l = l->next) shapes += " " + ref(l->item);
  lines.push_back(shapes);
  // Layers are numbered from 1, up to and including design_layer_count.
  for (int z = 1; z <= design_layer_count; ++z)
    lines.push_back("L " + std::to_string(z) + (layer_enabled(layer_record(z)) ? " on" : " off"));
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const port_typ* p = net_ports(n); p; p = p->next) {
      std::snprintf(b, sizeof b, "O %s %s %d,%d %d-%d %d", n->name, p->name, p->x, p->y, p->zlo, p->zhi,
                    net_has_ports(n));
      lines.push_back(b);
    }
}

// Everything the edits of the test may change, as a sorted list of lines.
std::vector<std::string> snapshot() {
  std::vector<std::string> lines;
  interactive_lines(lines);
  // Ordinary and special nets hang on separate lists, and edits may create or delete special ones,
  // so both are walked.
  for (net_typ* lists : {net_typ::firstNet(), first_special_net()})
    for (net_typ* n = lists; n; n = n->next) {
      char b[200];
      // The flags are masked to the bits the edits are meant to restore; a change in any other bit
      // does not count as a difference.
      std::snprintf(b, sizeof b, "N %s %x %x pins=%d", n->name ? n->name : "",
                    n->flags & (net_flags::kSelected | net_flags::kSpecial),
                    n->flags2 & net_flags::kIrtHighlight, n->pin_count);
      lines.push_back(b);
      // Properties are compared by name, which shows one lost or added.
      for (user_property_typ* p = n->properties; p; p = p->next)
        lines.push_back(std::string("P ") + n->name + " " + p->name);
      for (term_typ* t = n->first_term; t; t = t->pterm) lines.push_back(std::string("T ") + n->name + " " + term_text(t));
      // A wire's line joins both end terminals in full, its own attributes and its shapes. Moving
      // a terminal therefore changes the line of each wire that ends there as well as the
      // terminal's.
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        std::snprintf(b, sizeof b, " fix%d sh%d sel%d L%d W%d a%x", w->fixed(), w->shieldKind(), w->isSelected(), w->layer,
                      w->width, w->attributes);
        std::string s = std::string("W ") + n->name + " " + term_text(w->from) + ">" + term_text(w->to) + b;
        for (const shape_typ* sh = w->shape; sh; sh = sh->next) s += shape_text(sh) + (sh->p_object == w ? "" : "!owner");
        // Shield partners by id; the order of the list is no state.
        std::vector<std::string> partners;
        for (const link_typ* l = w->shield_list; l; l = l->next) partners.push_back(ref(l->item));
        std::sort(partners.begin(), partners.end());
        for (const std::string& p : partners) s += " shield " + p;
        lines.push_back(s);
      }
    }
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    lines.push_back(std::string("C ") + c->name() + (c->isSelected() ? " sel" : ""));
    // The keepouts (the terminal that holds them stays once made).
    if (c->keepoutTerm() && c->keepoutTerm()->shape) lines.push_back(std::string("K ") + term_text(c->keepoutTerm()));
  }
  // Sorting makes the order of the design's lists irrelevant, since an object put back by undo may
  // be linked in at another place. The set_difference calls in difference() also rely on it.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The lines only one of two snapshots has, for a readable failure.
std::string difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Both inputs must be sorted. Repeated lines are matched one for one: a line found twice in a
  // and once in b is reported once, with a minus.
  std::vector<std::string> only_a, only_b;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only_a));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only_b));
  std::string text;
  for (auto& l : only_a) text += "- " + l + "\n";
  for (auto& l : only_b) text += "+ " + l + "\n";
  return text;
}

// A small board with two nets for the random edits and a third that they leave alone. Component
// pins give each edited net a terminal from the start, while vias, pseudo pins and wires come only
// from the edits.
struct UndoEdits : ::testing::Test {
  design_builder db{4};
  std::vector<net_typ*> nets;
  place_typ* u1 = nullptr;
  wire_typ* kept_wire = nullptr;

  void SetUp() override {
    init_undo_record_types();
    clear_undo_history();
    // Replaced keepouts are zoned.
    design_builder::zone_test_board();
    padstack_typ* pad = db.through_pad("via", 10);
    image_typ* img = db.image("R");
    db.image_pin(img, "1", -50, 0, pad);
    db.image_pin(img, "2", 50, 0, pad);
    u1 = db.component("U1", img, 1000, 1000);
    db.component("U2", img, 3000, 1000);
    // The order matters to the tests: nets[0] is A with pin 1 of U1, nets[1] is B with pin 2.
    nets = {db.net("A"), db.net("B")};
    db.connect(nets[0], u1, "1");
    db.connect(nets[1], u1, "2");
    // A net the random edits leave alone, with a wire the picks may name.
    net_typ* kept = db.net("K");
    kept_wire = db.connection(kept, db.connect(kept, db.component("U3", img, 5000, 1000), "1"),
                              db.connect(kept, db.component("U4", img, 6000, 1000), "1"));
    // The property is set outside any command, so it belongs to the baseline and each snapshot
    // should show it.
    prop_value v;
    v.text = "kept";
    set_object_property_value(nets[0], PROP_NET, "note", v, prop_kind::kText, false);
  }
  void TearDown() override {
    // The history goes first, then the state that random edits may leave behind: pushed graphics
    // modes, the current mode and the user mode, none of which belongs to the fixture's design.
    clear_undo_history();
    while (graphics_mode_depth() > 0) irtu_PopGraphicsMode();
    undo_graphics_mode = 0;
    switch_select_mode(0);
    for (net_typ* n : nets) {
      // The property lists are freed by hand, and the pointer is cleared so that nothing reaches
      // the freed list afterwards.
      free_property_list(n->properties);
      n->properties = nullptr;
    }
  }

  // Returns a copy of the list, so callers may create or delete terminals while they go through
  // it. With only_loose set, just vias and pseudo pins are returned, which keeps component pins
  // out of moves and deletions.
  static std::vector<term_typ*> terms(net_typ* n, bool only_loose) {
    std::vector<term_typ*> v;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (!only_loose || t->node() == VIA || t->node() == XYZ) v.push_back(t);
    return v;
  }
  // A copy as well: deleting a wire while walking next_in_net would follow a link of the deleted
  // wire.
  static std::vector<wire_typ*> wires(net_typ* n) {
    std::vector<wire_typ*> v;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) v.push_back(w);
    return v;
  }

  // Deletion records keep what a deleting command leaves of a wire: its
  // ends, fixed flag and shield kind; the rest is reset undoably first.
  static void delete_wire_as_commands_do(wire_typ* w) {
    // Each step leaves a record of its own, and the deletion comes last. Undo runs backwards, so
    // the wire exists again before its layer, shapes, selection and shields are put back on it.
    irtu_detach_shields_from_wire(w);
    irtu_UnselectWire(w, false);
    irtu_WireResetLenerr(w, false);
    irtu_remove_wire_shapes(w, nullptr);
    irtu_ChangeWireLayer(w, 0, 0);
    irtu_delete_wire(w, nullptr, true, true, 0);
  }

  // The chain of edit states: a new state appended, a state reset, or the
  // fields of the current state changed.  Wire references are kept to the
  // template wire, which deleting the wire clears.
  void interactive_state_edit(randomizer& rnd, net_typ* n) {
    irt_global_state& g = irt_globals();
    // The chain is copied before the edit, so its size stays that of the chain as it was found.
    std::vector<irt_edit_state*> chain;
    for (irt_edit_state* e = g.edit_state; e; e = e->next) chain.push_back(e);
    // Needs a chain that is not empty; with no states the range would run from 0 to -1. The cases
    // that use it break off first.
    auto pick_state = [&]() { return chain[static_cast<size_t>(rnd.next_in(0, static_cast<int>(chain.size()) - 1))]; };
    switch (rnd.next_in(0, 2)) {
      case 0: {
        irt_edit_state* s = irt_new_edit_state(0);
        if (chain.empty()) irt_set_edit_state(s);
        else irt_set_next_state(chain.back(), s);
        irt_set_mouse_pick(s);
        // The size was taken before the new state was appended, so it is that state's position
        // counted from zero: with two states on the chain, the third gets 2.
        irt_set_state_ptr(s, static_cast<int32_t>(chain.size()), rnd.next_in(0, 1) != 0);
        // By now the head is set even when the chain was empty, so first and last both name the
        // new state in that case.
        irt_set_first_last_states(g.edit_state, s);
        break;
      }
      case 1: {
        if (chain.empty()) break;
        // Unlinking has two forms: the head is replaced by its successor, while any other state is
        // bridged by the one before it.
        irt_edit_state* s = pick_state();
        // Unlink it from the chain first, as the commands that drop a wire do.
        if (s == g.edit_state) irt_set_edit_state(s->next);
        else
          for (irt_edit_state* e : chain)
            if (e->next == s) irt_set_next_state(e, s->next);
        // The range must not go on naming a state that is about to be reset, so both ends are
        // cleared if either is that state.
        if (g.first == s || g.last == s) irt_set_first_last_states(nullptr, nullptr);
        irt_reset_state(s, 0);
        break;
      }
      default: {
        if (chain.empty()) break;
        // The following setters take no state, so the current one is chosen first. The position is
        // random, from -1 to 3, and need not match the state's place in the chain.
        irt_set_state_ptr(pick_state(), rnd.next_in(-1, 3), rnd.next_in(0, 1) != 0);
        term_typ* pin = db.pin(u1, rnd.next_in(0, 1) ? "1" : "2");
        // Two draws in three name the pin and the third clears the pick, so undo has to restore
        // both a reference and its absence.
        irt_pick_term(rnd.next_in(0, 2) ? pin : nullptr);
        irt_set_current_term(pin, rnd.next_in(0, 1) != 0);
        irt_set_pick_shape(rnd.next_in(0, 1) ? pin->shape : nullptr);
        irt_set_pick_place(rnd.next_in(0, 1) ? u1 : nullptr);
        // The net may have no wires at this point; the template is then cleared instead of picking
        // from an empty list.
        auto v = wires(n);
        irt_set_template_wire(v.empty() ? nullptr : v[static_cast<size_t>(rnd.next_in(0, static_cast<int>(v.size()) - 1))]);
        // The picks name the wire no edit deletes.
        irt_set_pick_wire(rnd.next_in(0, 1) ? kept_wire : nullptr, rnd.next_in(0, 1) != 0);
        irt_set_pick_extend_wire(rnd.next_in(0, 1) ? kept_wire : nullptr);
        irt_exchange_pick_extend_wire();
        irt_set_draw_wire(rnd.next_in(0, 1) ? kept_wire : nullptr);
        irt_set_guide_wire(rnd.next_in(0, 1) ? kept_wire : nullptr);
        irt_set_cur_xy(rnd.next_in(0, 9) * 10, rnd.next_in(0, 9) * 10);
        irt_set_edit_width(rnd.next_in(-2, 20), rnd.next_in(0, 6));
        irt_set_state_layer(rnd.next_in(0, 4));
        irt_set_state_index(rnd.next_in(0, 3));
        irt_set_spacing(rnd.next_in(0, 3) * 5);
        irt_set_wire_status(rnd.next_in(0, 1) ? 1u : 2u);
        irt_set_guide_was_picked(rnd.next_in(0, 1) != 0);
        irt_set_via_site_radius(rnd.next_in(0, 3));
        irt_set_hl_net(n, rnd.next_in(0, 1) != 0, true);
        break;
      }
    }
  }

  // The options of interactive routing, the bus, rulers and pull-tight.
  void interactive_option_edit(randomizer& rnd, net_typ*) {
    // Nearly all setters are called with small random ranges, so a call often repeats the value
    // already held. Undo has to come out right for such repeats as well as for real changes.
    irt_set_current_layer(rnd.next_in(1, 4), rnd.next_in(1, 4), true);
    irt_set_snap_angle(rnd.next_in(0, 2));
    irt_set_route_mode(rnd.next_in(0, 2));
    irt_set_route_type(rnd.next_in(0, 2));
    irt_set_seg_style(rnd.next_in(0, 1));
    irt_set_auto_via(rnd.next_in(0, 1) != 0);
    irt_set_use_layer_dir(rnd.next_in(0, 1) != 0);
    irt_set_multi_connect(rnd.next_in(0, 1) != 0);
    irt_set_auto_shield(rnd.next_in(0, 1) != 0);
    irt_set_auto_adjust_length(rnd.next_in(0, 1) != 0);
    irt_set_allow_floating_net(rnd.next_in(0, 1) != 0);
    irt_set_allow_tandem(rnd.next_in(0, 1) != 0);
    irt_set_shield_required(rnd.next_in(0, 1) != 0);
    irt_set_via_pattern(rnd.next_in(0, 7));
    irt_set_drag_attr(rnd.next_in(0, 3), rnd.next_in(0, 3), rnd.next_in(0, 3));
    irt_set_num_bus_wires(rnd.next_in(0, 4));
    set_bus_cursor_orientation(rnd.next_in(0, 4));
    irt_set_global_deltas(rnd.next_in(-1, 1), rnd.next_in(-1, 1));
    // Without arrays they are allocated. With arrays, one draw in two frees them, passing their
    // present size, and the other reverses them.
    if (bus_arrays_allocated() && rnd.next_in(0, 1)) free_bus_data(static_cast<int32_t>(bus_arrays().size()));
    else if (!bus_arrays_allocated()) alloc_bus_data(rnd.next_in(1, 4));
    else reverse_bus_data();
    set_bus_cut_status(rnd.next_in(0, 2));
    set_selecting_bus_target(rnd.next_in(0, 1) != 0);
    irt_set_bus_control(rnd.next_in(0, 2));
    irt_set_bus_pitch(rnd.next_in(1, 4), rnd.next_in(-1, 9));
    irt_set_gather_wires(rnd.next_in(0, 1) != 0);
    irt_set_dropped_wires(rnd.next_in(0, 2));
    irt_set_bus_override(rnd.next_in(1, 3), rnd.next_in(-1, 9));
    irt_set_bus_via_search(rnd.next_in(0, 1) != 0);
    set_picked_bus_wire(rnd.next_in(0, 1) != 0);
    // A ruler is deleted only when one exists, and then only half the time, so the list grows and
    // shrinks over a run.
    if (first_ruler() && rnd.next_in(0, 1)) delete_ruler(first_ruler()->id);
    else insert_ruler(rnd.next_in(0, 9), 1, 2, rnd.next_in(0, 9), rnd.next_in(0, 1) != 0, nullptr, 0, true);
    set_ruler_state(rnd.next_in(0, 1) != 0, rnd.next_in(0, 9), 0, 0, rnd.next_in(0, 9));
    set_pull_area(rnd.next_in(0, 3), 0, rnd.next_in(4, 9), 9);
    set_pull_state(rnd.next_in(0, 2));
  }

  // The interactive-edit object, copy and move modes, the graphics mode,
  // the layers' enable switches and the select-finish flag.
  void editing_state_edit(randomizer& rnd) {
    // These settings sit in several separate objects, all of which the snapshot writes on its E
    // line or beside it.
    ie_set_mode(rnd.next_in(0, 3));
    ie_set_lock_direction(rnd.next_in(0, 2));
    // Half the turns are by 0.0, which leaves the angle alone. The other step, 12.25, is exact in
    // binary, so adding it brings no rounding of its own.
    ie_rotate_by(rnd.next_in(0, 1) ? 0.0 : 12.25);
    ie_set_rotate_default(rnd.next_in(0, 3) * 45.5);
    ie_set_rotate_increment(rnd.next_in(1, 3) * 30.0);
    ie_set_mirror(rnd.next_in(0, 3));
    ie_set_mirror_default(rnd.next_in(0, 3));
    ie_set_mirror_increment(rnd.next_in(0, 3));
    ie_set_dup_poly_pending(rnd.next_in(0, 1) != 0);
    ie_set_dup_wire_pending(rnd.next_in(0, 1) != 0);
    set_edit_copy_mirror(rnd.next_in(0, 3));
    set_edit_copy_power(rnd.next_in(0, 1) != 0);
    set_pick_copy_mode(rnd.next_in(0, 2));
    set_edit_copy_base_term(rnd.next_in(0, 1) ? db.pin(u1, "1") : nullptr);
    set_move_cmd_state(rnd.next_in(0, 1));
    set_move_anchor(rnd.next_in(0, 9), rnd.next_in(0, 9));
    set_active_move_mode(rnd.next_in(0, 2));
    shape_typ* pad = db.pin(u1, rnd.next_in(0, 1) ? "1" : "2")->shape;
    // Takes the first shape off the list or adds a pad; with an empty list only adding is
    // possible. The same pad may be drawn again while it is already listed.
    if (link_typ* l = move_tool().shapes; l && rnd.next_in(0, 1)) remove_move_shape(static_cast<shape_typ*>(l->item));
    else add_move_shape(pad);
    // A pop needs something on the stack, so it is tried only at a depth above 0. Pushes may
    // outnumber pops; TearDown unwinds the rest.
    if (graphics_mode_depth() > 0 && rnd.next_in(0, 1)) irtu_PopGraphicsMode();
    else irtu_PushGraphicsMode(rnd.next_in(0, 4));
    irtu_SetGraphicsMode(rnd.next_in(0, 4));
    const int z = rnd.next_in(1, 4);
    // The layer is switched to the opposite of what it is now, so this call is a real change each
    // time.
    layer_enabled(layer_record(z)) ? irtu_DisableLayer(z) : irtu_EnableLayer(z);
    ie_select_finish ? unset_select_finish() : set_select_finish();
  }

  // One random edit through the primitives.
  void random_edit(randomizer& rnd) {
    // One of the two edited nets and a point on a grid of 100 units, from 0 to 4000 each way. The
    // values are drawn even when the chosen edit does not use them.
    net_typ* n = nets[static_cast<size_t>(rnd.next_in(0, 1))];
    const int32_t x = rnd.next_in(0, 40) * 100, y = rnd.next_in(0, 40) * 100;
    // The list must hold at least one entry, so callers test it before they pick.
    auto pick = [&rnd](auto& v) { return v[static_cast<size_t>(rnd.next_in(0, static_cast<int>(v.size()) - 1))]; };
    switch (rnd.next_in(0, 20)) {
      case 0: {
        // The via and its shape share the point and the layer span 1 to 4; the shape is a record
        // of its own after the one that creates the terminal.
        term_typ* v = irtu_create_terminal(n, x, y, 1, 4, nullptr, nullptr, 0, 0, true, 0);
        irtu_InsertShpAsFirstOfTerm(v, irtu_create_shape_copy(x, y, 20, 1, 4, false, 0));
        break;
      }
      case 1: {
        // The pseudo pin and its shape both start on layer 2 alone. The later change of layer
        // bounds can widen the pin.
        term_typ* p = new_pseudo_term(x, y, 2, n, 0);
        irtu_InsertShpAsFirstOfTerm(p, irtu_create_shape_copy(x, y, 2, 2, 2, false, 0));
        break;
      }
      case 2: {
        auto v = terms(n, true);
        if (v.empty()) break;
        // Callers take the wires off a terminal before they delete it.
        term_typ* t = pick(v);
        // wires(n) is a copy, so deleting inside the loop does not disturb it. A wire that starts
        // and ends on this terminal is met once.
        for (wire_typ* w : wires(n))
          if (w->from == t || w->to == t) delete_wire_as_commands_do(w);
        // Deletion records keep what a deleting command leaves: an
        // unselected terminal, a pseudo pin on one layer.
        irtu_UnselectTerm(t, false);
        // Brings the span down to its lowest layer with a record of its own: a pin on layers 1 to
        // 3 becomes 1 to 1 before it is deleted, and undo widens it again afterwards.
        if (t->node() == XYZ) irtu_SetTermZBounds(t, t->zlo, t->zlo);
        irtu_delete_terminal(t, 0);
        break;
      }
      case 3: {
        auto v = terms(n, false);
        // Both ends are drawn from the same list, so a wire may start and end on one terminal.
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
        // A wire's shapes share its layer and width (a layer change records
        // only the wire's).
        const bool routed = w->shape != nullptr;
        // A first shape gets width 8 on layer 1, and further ones take the wire's own values, so
        // all shapes of a wire agree.
        irtu_InsertShpAsFirstOfWire(
            w, irtu_CreateShape(x, y, x + 100, y, routed ? w->width : 8, false, routed ? w->layer : 1, 0, 0));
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
        // Flag, direction, selection and shield kind change one after the other on the same wire,
        // so undo has to take several records of one object back in reverse order.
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
        // The width is always even, between 2 and 18, and the layer may be the one the wire
        // already has.
        if (!v.empty()) irtu_ChangeWireLayer(pick(v), rnd.next_in(1, 4), rnd.next_in(1, 9) * 2);
        break;
      }
      case 11: {
        auto v = terms(n, true);
        if (!v.empty()) {
          term_typ* t = pick(v);
          t->isSelected() ? irtu_UnselectTerm(t, false) : irtu_SelectTerm(t, true);
          // The lower layer stays at 1 and the upper one is drawn from 1 to 4, so the bounds are
          // never the wrong way round.
          irtu_SetTermZBounds(t, 1, rnd.next_in(1, 4));
        }
        break;
      }
      case 12: {
        // With no special net the test falls through to creating one; otherwise deletion and
        // creation are equally likely, so several can exist at once.
        if (first_special_net() && rnd.next_in(0, 1)) irtu_DeleteSpecialNet(first_special_net(), 0);
        else irtu_CreateSpecialNet(nullptr, false, false, 0);
        break;
      }
      case 13: {
        // Shield relations: a pair tied or untied, or a wire's partners
        // handed to a wire that has none.
        auto t = terms(n, false);
        // Tops the net up to three wires so that a pair can be found: a net with one wire gets two
        // more. With fewer than two terminals nothing is added.
        for (size_t k = wires(n).size(); k < 3 && t.size() >= 2; ++k) irtu_create_wire(pick(t), pick(t), nullptr, true, 0);
        auto v = wires(n);
        if (v.size() < 2) break;
        for (int k = rnd.next_in(1, 3); k > 0; --k) {
          wire_typ* a = pick(v);
          wire_typ* b = pick(v);
          // Drawing the same wire twice uses up one of the tries, since a wire is not tied to
          // itself.
          if (a == b) continue;
          bool tied = false;
          // Only the list of a is searched, since a tie is expected to be entered on both wires.
          for (link_typ* l = a->shield_list; l; l = l->next) tied |= l->item == b;
          if (tied) irtu_DetachShield(a, b);
          else if (a->shield_list && !b->shield_list && rnd.next_in(0, 1)) irtu_ShiftShieldPointers(a, b);
          else irtu_AttachShield(a, b);
        }
        break;
      }
      case 15:
        interactive_state_edit(rnd, n);
        break;
      case 16:
        interactive_option_edit(rnd, n);
        break;
      case 17:
        editing_state_edit(rnd);
        break;
      case 18: {
        // A port on the net, or the deletion of one.
        port_typ* p = net_ports(n);
        // The deletion names the port by its position and layers, taken from the port itself. A
        // net without ports always gets a new one.
        if (p && rnd.next_in(0, 1)) delete_port_at(p->x, p->y, p->zlo, p->zhi);
        else define_port("P", x, y, 1, rnd.next_in(1, 2), n, 2, false);
        break;
      }
      case 19: {
        // The command frames inside the command.
        if (rnd.next_in(0, 1)) {
          // A frame opens and closes within the command that is already open, so undo must take
          // the frame's records and the edits around it back as one command.
          simple_cmd_start();
          irtu_SelectNet(n);
          simple_cmd_finish(n);
        } else {
          delete_cmd_start(n);
          irtu_UnselectNet(n);
          delete_cmd_finish();
        }
        break;
      }
      case 20: {
        // The other frames, each around an edit of its own.
        switch (rnd.next_in(0, 4)) {
          // Each frame is closed by its matching finish before the edit ends, so the next random
          // edit starts outside it.
          case 0:
            irt_cmd_start(true);
            switch_select_mode(rnd.next_in(0, 110));
            irt_cmd_finish(true);
            break;
          case 1:
            igr_cmd_start();
            irtu_SelectNet(n);
            igr_cmd_finish();
            break;
          case 2:
            move_cmd_start(rnd.next_in(0, 1) != 0);
            set_move_anchor(x, y);
            move_cmd_finish();
            break;
          case 3:
            copy_route_cmd_start();
            set_edit_copy_mirror(rnd.next_in(0, 3));
            copy_route_cmd_finish();
            break;
          default:
            ie_cmd_start(&ie_state());
            ie_set_mode(rnd.next_in(0, 3));
            ie_cmd_finish(&ie_state());
            break;
        }
        break;
      }
      case 14: {
        // The component's keepouts replaced as "simplify keepouts" replaces
        // them: new rectangles, or the detailed merge of those it has.
        if (u1->keepoutTerm() && u1->keepoutTerm()->shape && rnd.next_in(0, 1)) {
          // The settings are sized for four layers and the modes are indexed by layer number, from
          // 1 to 4. The value drawn is 0, 10, 20 or 30.
          simplify_settings merge(4);
          for (int z = 1; z <= 4; ++z) merge.modes[static_cast<size_t>(z)] = SIMPLIFY_DETAILED;
          merge.values[1] = rnd.next_in(0, 3) * 10;
          simplify_keepouts_run(u1, merge);
          break;
        }
        shape_typ* chain = nullptr;
        // One to three boxes, each 120 wide and 50 apart: with k at 2 and 1 they span x+100 to
        // x+220 and x+50 to x+170. Neighbours overlap by 70, which gives a later merge something
        // to join when their layers agree.
        for (int k = rnd.next_in(1, 3); k > 0; --k) {
          shape_typ* s = new_shape();
          s->setShapeKind(RECTANGLE);
          s->set(x + 50 * k, y, x + 50 * k + 120, y + 80);
          // The centre is worked out from the box, so the box has to be set first.
          s->setCentreFromBox();
          s->setLayer(rnd.next_in(1, 4));
          s->setObjKind(OBJ_KEEPOUT);
          // Each shape goes in front, so the chain ends up with the last box made at its head, and
          // the first one ends it with a null link.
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

// Undoes a whole history to its start and redoes it to its end, comparing complete snapshots at
// both extremes. The seeds are fixed, so a failing sequence can be repeated, and the trace names
// the seed.
TEST_F(UndoEdits, RandomCommandsUndoToTheStartAndRedoToTheEnd) {
  for (int32_t seed : {1, 7, 42, 1234}) {
    SCOPED_TRACE(seed);
    randomizer rnd(seed);
    // Only the history is cleared between seeds. Each later run therefore starts on the design the
    // one before it left in its redone state.
    const auto start = snapshot();
    int commands = 0;  // those that recorded something
    for (int c = 0; c < 60; ++c) {
      // Some edits find nothing to work on, and a command made only of those leaves no records. It
      // is not counted, because undo has nothing to take back for it.
      const int before = undo_stack_record_count();
      begin_undoable_command(nullptr);
      for (int k = rnd.next_in(1, 4); k > 0; --k) random_edit(rnd);
      finish_undoable_command();
      if (undo_stack_record_count() > before) ++commands;
    }
    // Guards against a run that passes because hardly anything was recorded: more than 40 of the
    // 60 commands must have left records.
    EXPECT_GT(commands, 40);
    const auto end = snapshot();
    int undone = 0;
    while (undo_last_command() == 0) ++undone;
    // Undo must stop after exactly the commands that recorded something, neither splitting one nor
    // running two together.
    EXPECT_EQ(undone, commands);
    EXPECT_EQ(difference(snapshot(), start), "");
    for (int r = 0; r < commands; ++r) ASSERT_EQ(redo_last_command(), 0);
    // A redo with nothing left to redo returns 1 and, as the comparison after it shows, changes
    // nothing.
    EXPECT_EQ(redo_last_command(), 1);
    EXPECT_EQ(difference(snapshot(), end), "");
    clear_undo_history();
  }
}

TEST_F(UndoEdits, CheckpointRolledBackLeavesNoTrace) {
  randomizer rnd(99);
  begin_undoable_command(nullptr);
  // These edits stay in the open command, so each checkpoint is set in the middle of a command
  // with earlier records below it.
  for (int k = 0; k < 20; ++k) random_edit(rnd);
  const auto before = snapshot();
  const int records = undo_stack_record_count();
  for (int round = 0; round < 20; ++round) {
    // The generator runs on from round to round, so the rollbacks meet different edits, while the
    // state they must return to stays the same.
    ZORUndoCheckpointRecord* cp = create_checkpoint();
    for (int k = 0; k < 8; ++k) random_edit(rnd);
    restore_checkpoint(cp);
    // The snapshot shows an edit that was not taken back, and the record count shows one that was
    // taken back but left its record on the stack.
    ASSERT_EQ(snapshot(), before);
    ASSERT_EQ(undo_stack_record_count(), records);
  }
  finish_undoable_command();
  // The command itself still undoes as a whole.
  ASSERT_EQ(undo_last_command(), 0);
  // The nets began with component pins alone, so no via or pseudo pin may remain once the command
  // is undone.
  EXPECT_EQ(terms(nets[0], true).size() + terms(nets[1], true).size(), 0u);
}

// The power breakup leaves a terminal pointing at its nearest plane
// terminal: deleting that one clears the reference with a record of its
// own, which undo, once it has made the terminal again, puts back.
TEST_F(UndoEdits, ADeletedNearestTerminalIsPointedAtAgainAfterUndo) {
  term_typ* pin = nets[0]->first_term;
  ASSERT_NE(pin, nullptr);
  ASSERT_NE(pin->nearSlot(true), nullptr);
  begin_undoable_command(nullptr);
  term_typ* via = irtu_create_terminal(nets[0], 500, 500, 1, 4, nullptr, nullptr, 0x1000, 2, true, 0);
  finish_undoable_command();
  *pin->nearSlot(true) = via;
  // The id is read while the via still exists; after the deletion the pointer can no longer be
  // used. The near reference was written directly just before, so no record on the stack accounts
  // for it.
  const uint32_t id = ptr_to_undo_id(via);
  begin_undoable_command(nullptr);
  irtu_delete_terminal(via, 0);
  finish_undoable_command();
  // Deleting the via must clear the pin's reference, or the pin would go on pointing at a terminal
  // that is gone.
  EXPECT_EQ(pin->near(), nullptr);
  ASSERT_EQ(undo_last_command(), 0);
  ASSERT_NE(undo_object<term_typ>(id), nullptr);
  // The terminal is looked up by id, since the one made again need not have the address held in
  // via.
  EXPECT_EQ(pin->near(), undo_object<term_typ>(id));
}

TEST_F(UndoEdits, DeletedViaComesBackUnderTheSameId) {
  begin_undoable_command(nullptr);
  // Terminal type and pin type are given values other than 0, so the checks after undo can tell
  // restored fields from ones left at zero.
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
  // While the via is deleted its id leads to no object, so an older record cannot reach a stale
  // pointer through it.
  EXPECT_EQ(undo_id_to_ptr(id), nullptr);
  ASSERT_EQ(undo_last_command(), 0);  // the deletion
  auto* back = undo_object<term_typ>(id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ttype, 0x1000);
  EXPECT_EQ(back->pin_type, 2);
  EXPECT_EQ(back->pnet, nets[0]);
  // The text was taken before the move. It matches only if this undo acts on the new via and also
  // finds its shape there.
  ASSERT_EQ(undo_last_command(), 0);  // the move finds the re-created via
  EXPECT_EQ(term_text(back), before);
}

// The undo of a move records its inverse under the id its own record holds:
// after the via was deleted and brought back under that id, the redo of the
// undone move must find the via that came back.
TEST_F(UndoEdits, TheRedoOfAnUndoneMoveFindsTheViaBroughtBackUnderItsId) {
  begin_undoable_command(nullptr);
  term_typ* via = irtu_create_terminal(nets[0], 500, 500, 1, 4, nullptr, nullptr, 0, 0, false, 0);
  irtu_InsertShpAsFirstOfTerm(via, irtu_create_shape_copy(500, 500, 30, 1, 4, false, 0));
  finish_undoable_command();
  const uint32_t id = ptr_to_undo_id(via);
  begin_undoable_command(nullptr);
  irtu_MoveTerm(via, 5, 7);
  finish_undoable_command();
  // The text with the via at 505,507 is the result that the redo must reproduce on the via brought
  // back.
  const std::string moved = term_text(via);
  begin_undoable_command(nullptr);
  irtu_delete_terminal(via, 0);
  finish_undoable_command();
  ASSERT_EQ(undo_last_command(), 0);  // the deletion
  ASSERT_EQ(undo_last_command(), 0);  // the move
  term_typ* back = undo_object<term_typ>(id);
  ASSERT_NE(back, nullptr);
  // Two undos have run, the deletion's and the move's, so the via is back at the point where it
  // was created.
  EXPECT_EQ(back->x, 500);
  EXPECT_EQ(back->y, 500);
  // Redoes the move alone; the deletion is still undone, so back remains valid for the checks that
  // follow.
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_EQ(term_text(back), moved);
  ASSERT_EQ(undo_last_command(), 0);  // and the redo's own inverse
  EXPECT_EQ(back->x, 500);
  EXPECT_EQ(back->y, 500);
}

TEST_F(UndoEdits, PinsSmdsAndFixedViasAreNotDeleted) {
  begin_undoable_command(nullptr);
  term_typ* pin = db.pin(u1, "1");
  const int records = undo_stack_record_count();
  irtu_delete_terminal(pin, 0);
  term_typ* via = irtu_create_terminal(nets[0], 10, 10, 1, 4, nullptr, nullptr, 0, 0, false, 0);
  // The flag is set directly and not through an undoable primitive, so it adds no record to the
  // count checked at the end.
  via->setFixedFlag(true);
  irtu_delete_terminal(via, 0);
  finish_undoable_command();
  // A terminal that was not deleted still belongs to its net, which is what both checks look at.
  EXPECT_EQ(pin->pnet, nets[0]);
  EXPECT_EQ(via->pnet, nets[0]);
  EXPECT_EQ(undo_stack_record_count(), records + 1);  // only the via's creation
}

}  // namespace
