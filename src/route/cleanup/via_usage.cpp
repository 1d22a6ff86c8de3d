#include "route/cleanup/via_usage.h"

#include <vector>

#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/pour_copper.h"
#include "database/power.h"
#include "geometry/shape.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/routing/net_wiring.h"
#include "reader/wiring_section.h"
#include "database/wiring_marks.h"
#include "route/cleanup/wiring_predicates.h"
#include "route/control/route_words.h"
#include "route/fanout/existing_escapes.h"
#include "database/rule_record.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

using namespace cleanup;

namespace {

bool pair_via_check_active = false;

// Stand-in until terminals keep the via marks of fanout and seed-via
// placement (keep, layer-strict, escape, standalone) and the stacked partner
// of a via: no via carries them.
bool keep_mark(const term_typ*) { return false; }
bool layer_strict_mark(const term_typ*) { return false; }
bool escape_mark(const term_typ*) { return false; }
bool standalone_mark(const term_typ*) { return false; }
bool fanout_command_has_run() { return route_words.fanout_pass_count > 0; }

// How many pair partners a via of the net can have in a row: one per net of
// its pair group, two when the net belongs to none.
int pair_partner_limit(const net_typ* net) {
  dp_group_iter it;
  int nets = 0;
  for (net_typ* n = dp_first_group_net(net, &it); n; n = dp_next_group_net(&it)) ++nets;
  return nets > 0 ? nets : 2;
}

}  // namespace

bool via_has_fanout_attribute(const term_typ* via) {
  return via && (terminal_wiring_marks(via).attributes & wiring_attr::kFanout) != 0;
}

namespace {
// check_via_usage, which the database reaches through its hook.  With
// open_passed, connections not yet routed (wires without a layer) are passed
// over as in the wiring edit mode: a pour's via that its routed wires meet on
// one layer joins nothing on another, whatever is still to be routed to it.
int examine_via_usage(term_typ* via, int strictness, int stub_flag, bool open_passed = false) {
  (void)stub_flag;
  if (!via) return 1;
  const bool virtual_pin = via->isVirtualMember();
  if (!virtual_pin && !via->isVia()) return 1;  // a junction point is no via
  const int count = live_wire_count(via);
  // 1. Virtual pins, wire counts and fixed vias.
  if (virtual_pin) {
    if (count == 2) return 1;
  } else {
    if (!wiring_edit_mode && count < 2) return 1;
    if (via->fixed()) return 1;
  }
  // 2.-4. Attributes and nets.
  if (!wiring_edit_mode && test_tie_or_diode(via)) return 1;
  if (keep_mark(via)) return 1;
  const bool strict_mark = layer_strict_mark(via);
  if (strict_mark && strictness == 1) return 1;
  net_typ* net = via->net();
  if (!net) return 1;
  // 5. The common layer of the wires.
  int common = -1;
  int routed = 0;  // the wires counted below (with open_passed, those with a layer)
  bool paired = false;
  for (link_typ* l = via->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w->state() == WIRE_DELETED) continue;
    // A wire thrown away keeps its layer but no longer its copper: it is as
    // open as a connection that never had a layer.
    if (w->layer == 0 || (open_passed && w->isUnrouted())) {
      if (strict_mark) return 1;
      if (wiring_edit_mode || open_passed) continue;
    }
    ++routed;
    if (common < 0) common = w->layer;
    else if (w->layer != common) return 1;
    if (!pair_via_check_active && dp_conn_paired(w)) paired = true;
  }
  if (common < 0) common = 0;
  // A via with one routed wire would leave that wire's end dangling.
  if (open_passed && routed < 2) return 1;
  // 6. The power-net stub of a standalone via in edit mode.
  if (strictness >= 0 && wiring_edit_mode && net->isPower() && standalone_mark(via) && common != 0) return 1;
  // 7.-8. Fanout and escape vias.
  if (!wiring_edit_mode && via_has_fanout_attribute(via) && fanout_command_has_run()) return 1;
  if (strictness == 1 && escape_mark(via) && common == 0) return 1;
  // 9. T-junction rules.
  if (virtual_pin || (!wiring_edit_mode && count > 2)) {
    if (net_tjunction_mode(net, !virtual_pin) == 2) return 1;
    const int term_only = net_junction_kind(net);
    if (term_only == 2 || term_only == 3) return 1;
  }
  // 10. A virtual pin is left to the database's conversion.
  if (virtual_pin) return 1;
  // A junction point needs a layer.  Outside the edit mode a via whose wires
  // have none stays; an edit that left it so makes it a point on layer 1,
  // as the conversion of a virtual pin does.
  if (common == 0) {
    if (!wiring_edit_mode) return 1;
    common = 1;
  }
  // 11. The vias of a pair group go together or not at all.
  if (paired && !wiring_edit_mode && !pair_via_check_active) {
    ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
    pair_via_check_active = true;
    bool partner_stays = false;
    int left = pair_partner_limit(net);
    for (term_typ* p = via->pair_partner; p && p != via && left > 0 && !partner_stays; p = p->pair_partner, --left)
      partner_stays = examine_via_usage(p, strictness, stub_flag) != 0;
    pair_via_check_active = false;
    if (partner_stays) {
      restore_checkpoint(checkpoint);
      return 1;
    }
    release_checkpoint(checkpoint);
  }
  // 12. The via becomes a junction point on its common layer; its wires
  // were fanout wires only because they led to it.
  if (via_has_fanout_attribute(via))
    for (link_typ* l = via->wireLinks(); l && l->item; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      irtu_SaveWireProtection(w);
      w->attributes &= static_cast<uint16_t>(~wire_attr::kFanout);
    }
  irtu_convert_via(via, common);
  return 0;
}
}  // namespace

namespace {

// A power net's via joins its planes, which the wires do not show; but where
// every plane of the net is a pour, a via whose wires share one layer and
// that no pour's refill carries on to more of the net on another layer
// joins nothing there.  Connections still open to it (no layer yet) do not
// make it join more.
bool joins_only_wires_of_one_layer(const term_typ* via, net_pour_ties& pours) {
  int common = -1;
  for (link_typ* l = via->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w->state() == WIRE_DELETED || w->layer == 0) continue;
    if (common < 0) common = w->layer;
    else if (w->layer != common) return false;
  }
  return common > 0 && !pours.joins_across(via, common);
}

}  // namespace

void check_net_via_usage(net_typ* net, int strictness, bool open_passed) {
  if (!net || (net->flags & net_flags::kSkip)) return;
  std::vector<term_typ*> pours;
  if (net->isPower()) {
    pours = pour_only_planes(net);
    if (pours.empty()) return;
  }
  net->rebuildTermLinks();
  net_pour_ties ties(net);
  for (term_typ* t = net->first_term; t;) {
    term_typ* next = t->pterm;
    if (pours.empty()) {
      if (t->isVia()) examine_via_usage(t, strictness, 0, open_passed);
    } else if (t->isVia() && joins_only_wires_of_one_layer(t, ties)) {
      // The via turned into a point no longer anchors the pours.
      if (examine_via_usage(t, strictness, 0, true) == 0) ties.wiring_changed();
    }
    t = next;
  }
}

namespace {

// The layer an escape via's routing left it joined on, or 0: every wire at
// it routed (a connection still open there may yet leave on another layer)
// and two or more of them, all on that one layer.
// With routing_done the open connections at it no longer count: no later
// pass is to take them off on another layer.
int escape_via_single_layer(const term_typ* via, bool routing_done) {
  int common = 0, routed = 0;
  for (link_typ* l = via->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED) continue;
    if (w->layer == 0 || !w->shape) {
      if (routing_done) continue;
      return 0;
    }
    if (common == 0) common = w->layer;
    else if (w->layer != common) return 0;
    ++routed;
  }
  return routed >= 2 ? common : 0;
}

// The one wire of an escape via that carries nothing else, routed, when
// the via has no other wire; none otherwise.
wire_typ* escape_via_dead_end(const term_typ* via) {
  wire_typ* only = nullptr;
  for (link_typ* l = via->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED) continue;
    if (only || w->layer == 0 || !w->shape || w->fixed()) return nullptr;
    only = w;
  }
  return only;
}

}  // namespace

int release_escape_vias_on_one_layer(net_typ* net, bool routing_done) {
  if (!net || (net->flags & net_flags::kSkip)) return 0;
  // A via of a net with plane layers joins the plane, which no wire shows;
  // one of a net of pours joins what the pours' refill carries on.
  std::vector<term_typ*> pours;
  if (net->isPower()) {
    pours = pour_only_planes(net);
    if (pours.empty() && !power_net_without_plane(net)) return 0;
  }
  // A supply net with no plane layer is routed as a signal; but the
  // dangling-wire removal leaves its vias alone, so an escape the routing
  // left leading to nothing (nor to a pour on another layer) goes here,
  // with its via.
  net->rebuildTermLinks();
  net_pour_ties ties(net);
  int released = 0;
  for (term_typ* t = net->first_term; t;) {
    term_typ* next = t->pterm;
    if (net->isPower() && t->isVia() && !t->fixed() && via_has_fanout_attribute(t)) {
      wire_typ* only = escape_via_dead_end(t);
      if (only && (pours.empty() || !ties.joins_across(t, only->layer))) {
        // The via may come next in the net's list: go on from the start.
        remove_wire_and_orphans_undoable(only);
        ++released;
        ties.wiring_changed();
        net->rebuildTermLinks();
        t = net->first_term;
        continue;
      }
    }
    const int layer = t->isVia() && !t->fixed() && via_has_fanout_attribute(t) ? escape_via_single_layer(t, routing_done) : 0;
    if (layer > 0 && (pours.empty() || !ties.joins_across(t, layer))) {
      std::vector<wire_typ*> wires;
      for (link_typ* l = t->wireLinks(); l && l->item; l = l->next) wires.push_back(static_cast<wire_typ*>(l->item));
      set_fanout_via(t, false);
      if (examine_via_usage(t, 0, 0, routing_done) == 0) {
        // Its wires were fanout wires only because they led to it.
        for (wire_typ* w : wires) {
          irtu_SaveWireProtection(w);
          w->attributes &= static_cast<uint16_t>(~wire_attr::kFanout);
        }
        ++released;
        ties.wiring_changed();
      } else {
        // Kept for another reason (a test point, its pair, a T-junction
        // rule): it stays the escape it was.
        set_fanout_via(t, true);
      }
    }
    t = next;
  }
  return released;
}

void check_all_via_usage(int strictness) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) check_net_via_usage(n, strictness);
}

namespace {

int check_via_usage_hook(term_typ* via, int strictness, int stub_flag) {
  return examine_via_usage(via, strictness, stub_flag);
}

}  // namespace

void install_via_usage_hook() { set_via_usage_checker(check_via_usage_hook); }
