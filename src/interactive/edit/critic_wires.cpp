#include "interactive/edit/critic_wires.h"

#include <algorithm>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/wire_shapes.h"
#include "database/interactive/irt_state.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "interactive/edit/delete_wires.h"
#include "interactive/edit/edit_options.h"
#include "interactive/route/pick_object.h"
#include "route/control/length_limits.h"
#include "route/control/routing_params.h"
#include "route/optimize/criticize.h"
#include "route/push/notch_removal.h"
#include "route/push/unbend.h"
#include "rules/elongation.h"
#include "runtime/display_hooks.h"
#include "undo/command_brackets.h"
#include "undo/edit_cleanup.h"
#include "undo/edit_state_undo.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"

namespace {

// The number of times the clean-ups go over every wire of the box: one
// clean-up often opens the way for another.
constexpr int kCriticismRounds = 5;

// Runs one clean-up of the wire under a checkpoint and keeps it only when
// it changed the wire and left it in conflict with nothing it was not in
// conflict with before.
template <typename Operation>
bool guarded_clean_up(wire_typ* w, Operation&& operation) {
  const uint32_t id = ptr_to_undo_id(w);
  set_rules_for_wire(w);
  const bool conflicted = owner_has_conflict(w);
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  const bool changed = operation(w);
  wire_typ* after = undo_object<wire_typ>(id);
  const bool worse = after && after->state() != WIRE_DELETED && after->shape && !conflicted && owner_has_conflict(after);
  if (!changed || worse) {
    restore_checkpoint(checkpoint);
    return false;
  }
  release_checkpoint(checkpoint);
  return true;
}

bool critic_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED && w->shape; }

// A protected wire, a wire of a net left out of such passes, and, while
// the router's passes run (paused), a wire the pass has already tried are
// left as they are.  Outside the passes that mark tells nothing: every
// wire an edit makes carries it.
bool criticisable(const wire_typ* w) {
  if (!critic_live(w) || w->fixed() || (w->net() && (w->net()->flags & net_flags::kSkip))) return false;
  return !(route_passes_running && w->state() == WIRE_ATTEMPTED);
}

}  // namespace

bool criticize_wire(wire_typ* wire) {
  const uint32_t id = ptr_to_undo_id(wire);
  bool changed = false;
  const bool keep_lengths = design_has_length_constraints();
  auto again = [id] { return undo_object<wire_typ>(id); };
  if (wire_typ* w = again(); critic_live(w))
    changed |= guarded_clean_up(w, [](wire_typ* x) {
      // A run split by a point that has gone is made one segment first, so
      // that a notch across the point is seen.
      unspike_zoned_wires(x->shape);
      return remove_notches_unbudgeted(x, true, false) > 0;
    });
  if (wire_typ* w = again(); critic_live(w))
    changed |= guarded_clean_up(w, [](wire_typ* x) { return remove_wire_v_notches(x, true, 0) > 0; });
  if (wire_typ* w = again(); critic_live(w))
    changed |= guarded_clean_up(w, [keep_lengths](wire_typ* x) { return unbend_wire(x, true, keep_lengths) > 0; });
  // With automatic length adjustment on, a wire under length rules is
  // lengthened to its window too, on its own: the link that may chain it
  // into someone else's list is set aside meanwhile.
  if (wire_typ* w = again(); irt_globals().auto_adjust_length && critic_live(w) && carries_length_rules(w)) {
    wire_typ* const link = w->list_link;
    w->list_link = nullptr;
    changed |= elongate(w);
    if (wire_typ* after = again()) after->list_link = link;
  }
  return changed;
}

namespace {

// The criticism of the box inside the open command: the net it tidied
// last, or none.
net_typ* criticise_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  irtu_RedrawOnUndo(xlo, ylo, xhi, yhi);
  irtu_SetGraphicsMode(0);
  // Pseudo pins in the box that only join two alike wires, or nothing, go
  // first, so that the clean-ups see each run as one wire.  Each net's
  // links are rebuilt once, before its first pseudo pin.
  // A bare point may have no copper of its own to pick: the ends of the
  // wires in the box are asked too.
  std::vector<uint32_t> pseudo;
  std::vector<const net_typ*> rebuilt;
  auto note_pseudo = [&](const term_typ* t) {
    if (!t || t->node() != XYZ || t->x < xlo || t->x > xhi || t->y < ylo || t->y > yhi) return;
    const uint32_t tid = ptr_to_undo_id(t);
    if (std::find(pseudo.begin(), pseudo.end(), tid) == pseudo.end()) pseudo.push_back(tid);
  };
  for (shape_typ* s : pick_shapes(xlo, ylo, xhi, yhi, OBJ_TERM, false)) note_pseudo(s->term());
  for (shape_typ* s : pick_shapes(xlo, ylo, xhi, yhi, OBJ_WIRE, false))
    if (critic_live(s->wire())) note_pseudo(s->wire()->from), note_pseudo(s->wire()->to);
  for (uint32_t tid : pseudo) {
    term_typ* t = undo_object<term_typ>(tid);
    if (!t || t->node() != XYZ || !t->net()) continue;
    if (std::find(rebuilt.begin(), rebuilt.end(), t->net()) == rebuilt.end()) {
      t->net()->rebuildTermLinks();
      rebuilt.push_back(t->net());
    }
    cleanup_term_after_edit(t, false, true, false);
  }
  // The wires are kept by identity: a clean-up may split, join or remake
  // them.
  std::vector<uint32_t> wires;
  for (shape_typ* s : pick_shapes(xlo, ylo, xhi, yhi, OBJ_WIRE, false)) {
    if (!critic_live(s->wire())) continue;
    const uint32_t wid = ptr_to_undo_id(s->wire());
    if (std::find(wires.begin(), wires.end(), wid) == wires.end()) wires.push_back(wid);
  }
  // The lengthening reads each wire's place in the length constraints,
  // which are there only once the length rules are set up after the last
  // load or change of rules.
  if (irt_globals().auto_adjust_length && elongation_length_rules()) setup_length_rules();
  std::vector<uint32_t> nets;
  for (uint32_t wid : wires)
    if (wire_typ* w = undo_object<wire_typ>(wid); w && w->net()) {
      const uint32_t nid = ptr_to_undo_id(w->net());
      if (std::find(nets.begin(), nets.end(), nid) == nets.end()) nets.push_back(nid);
    }
  for (int round = 0; round < kCriticismRounds; ++round)
    for (uint32_t wid : wires)
      if (wire_typ* w = undo_object<wire_typ>(wid); criticisable(w)) criticize_wire(w);
  net_typ* last = nullptr;
  for (uint32_t nid : nets)
    if (net_typ* n = undo_object<net_typ>(nid)) {
      irt_clean_net(n, 0, false);
      last = n;
    }
  return last;
}

}  // namespace

int critic_wires(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ghost_clear(nullptr);
  const int32_t xlo = std::min(x1, x2), ylo = std::min(y1, y2), xhi = std::max(x1, x2), yhi = std::max(y1, y2);
  begin_simple_command("edit_critic_wire");
  // A chip's fill pins would go stale under wires the criticism changes:
  // a user who keeps them keeps the wiring as it is.
  net_typ* last = confirm_remove_fill_pins() == 0 ? criticise_box(xlo, ylo, xhi, yhi) : nullptr;
  irtu_SetGraphicsMode(2);
  irtu_RedrawNow(xlo, ylo, xhi, yhi);
  finish_simple_command(last);
  return 0;
}
