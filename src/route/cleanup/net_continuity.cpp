#include "route/cleanup/net_continuity.h"

#include <unordered_set>
#include <vector>

#include "database/breakup.h"
#include "database/cliques.h"
#include "database/comp_order.h"
#include "database/guide.h"
#include "runtime/controls.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/power.h"
#include "database/rebuild.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/wire_runs.h"
#include "geometry/shape.h"
#include "database/routing/net_merge.h"
#include "database/shapes/shape_report.h"
#include "database/zones/zone.h"
#include "route/cleanup/wiring_predicates.h"
#include "database/routing/router_state.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/event_hooks.h"
#include "database/verify_nets.h"
#include "output/drill_list_file.h"

using namespace cleanup;

namespace {

int structure_errors = 0;
int two_power_removals = 0;

bool skipped(const net_typ* n) { return (n->flags & net_flags::kSkip) != 0; }
bool suspended(const net_typ* n) { return (n->flags & net_flags::kSuspended) != 0; }
bool pseudo_or_via(const term_typ* t) { return t->node() == XYZ || t->node() == VIA; }
bool power_source(term_typ* t) { return t && is_plane_terminal(t) != nullptr; }

// A finding of the check: printed (under the trace) only while fewer than
// five have been, the count going on.
struct findings {
  int printed = 0;
  void say(const char* label, const char* text) {
    if (++printed > 5 || !trace_output_on) return;
    out_printf("## %s%s", label, text);
  }
};

// A junction that a chain builder marked and that delete_wire_list would
// have removed: a deleted terminal still in the net.
bool deleted_not_removed(const term_typ* t) {
  return term_marked_for_deletion(t) && !real_end(t) && !protected_term(t);
}

// Deletes the wire as the removal of a wire from its guides does (its
// shapes released and unzoned).
void remove_wire(wire_typ* w) { unlink_wire_from_guides(w, 2); }

// Whether a and b are joined over wires that are neither hidden nor deleted.
bool joined_without_hidden(term_typ* a, term_typ* b) {
  if (a == b) return false;
  std::unordered_set<const term_typ*> seen{a};
  std::vector<term_typ*> todo{a};
  while (!todo.empty()) {
    term_typ* t = todo.back();
    todo.pop_back();
    for (link_typ* l = t->wireLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (w->state() == WIRE_HIDDEN || w->state() == WIRE_DELETED) continue;
      term_typ* far = w->otherEnd(t);
      if (far == b) return true;
      if (far && seen.insert(far).second) todo.push_back(far);
    }
  }
  return false;
}

// Whether the guide's path is still a chain of live wires of its net from
// one end of the guide to the other.
bool path_still_joins(const guide_typ* g) {
  const term_typ* at = g->from;
  for (const link_typ* l = g->path; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || w->isNoLink()) continue;
    if (w->state() == WIRE_DELETED || w->net() != g->owner || (w->from != at && w->to != at)) return false;
    at = w->from == at ? w->to : w->from;
  }
  return at == g->to;
}

void repair_net_ex(net_typ* net, bool say, int breakup_option) {
  if (!net) return;
  if (say && trace_output_on) out_printf("## Net  %s repaired\n", net->name ? net->name : "");
  std::vector<term_typ*> members;
  for (term_typ** p = &net->first_term; *p;) {
    term_typ* t = *p;
    if (t->net() == net) {
      members.push_back(t);
      p = &t->pterm;
      continue;
    }
    if (trace_output_on) out_printf("## term %p does not belong to net %s\n", static_cast<void*>(t), net->name);
    *p = t->pterm;
    t->pterm = nullptr;
  }
  auto member = [&members](const term_typ* t) {
    for (const term_typ* m : members)
      if (m == t) return true;
    return false;
  };
  std::vector<wire_typ*> doomed;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED) {
      doomed.push_back(w);
      continue;
    }
    const char* why = nullptr;
    if (w->net() != net) why = "## wire  %p does not belong to net %s\n";
    else if (!w->from) why = "## remove wire %p in net %s, NULL termfrom\n";
    else if (!member(w->from)) why = "## remove wire %p in net %s, orphan termfrom\n";
    else if (!w->to) why = "## remove wire %p in net %s, NULL termto\n";
    else if (!member(w->to)) why = "## remove wire %p in net %s, orphan termto\n";
    if (!why) continue;
    if (trace_output_on) out_printf(why, static_cast<void*>(w), net->name);
    doomed.push_back(w);
  }
  for (wire_typ* w : doomed) {
    // A wire of another net may also sit in that net's list: take it out of
    // this one only.
    if (w->net() != net) {
      for (wire_typ** p = &net->first_wire; *p; p = &(*p)->next_in_net)
        if (*p == w) {
          *p = w->next_in_net;
          w->next_in_net = nullptr;
          break;
        }
      continue;
    }
    delete_wire(w, false);
  }
  if (net->isPower()) return repair_power_net(net, say);

  net->rebuildTermLinks();
  // Wires the redundancy test must leave alone: protected ones, those that
  // realise a locked guide, and the runs already found to be needed.
  std::unordered_set<const wire_typ*> kept;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && protected_wire(w)) kept.insert(w);
  // A locked guide keeps the wiring that realises it, or takes the wiring
  // now joining its ends; one whose ends are gone or the same is no longer
  // locked.
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    if (!guide_is_locked(g)) continue;
    if (!g->from || g->from == g->to || !member(g->from) || !member(g->to)) {
      if (trace_output_on)
        out_printf(g->from && g->from == g->to ? "## locked guide contain same terms %s\n"
                                               : "## locked guide contain bad terms in net %s\n",
                   net->name ? net->name : "");
      g->flags &= ~(guide_flags::kComponentOrder | guide_flags::kPending);
      continue;
    }
    if (!g->path) continue;
    if (!path_still_joins(g)) {
      free_wire_list(g->path);
      g->path = wires_between_terms(g->from, g->to, false);
    }
    for (link_typ* l = g->path; l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w->isNoLink()) continue;
      w->guide = g;
      kept.insert(w);
    }
  }
  // A locked guide left without wiring gets its own connection back; a wire
  // that already joins its ends would close a loop with it and goes.
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    if (!guide_is_locked(g) || g->path || !g->from || g->from == g->to) continue;
    link_typ* joining = wires_between_terms(g->from, g->to, false);
    if (joining) {
      wire_typ* loose = nullptr;
      wire_typ* fallback = nullptr;
      for (link_typ* l = joining; l; l = l->next) {
        auto* w = static_cast<wire_typ*>(l->item);
        if (!w || w->isNoLink() || kept.count(w)) continue;
        if (!fallback) fallback = w;
        if (!loose && (w->from == g->from || w->from == g->to || w->to == g->from || w->to == g->to)) loose = w;
      }
      free_wire_list(joining);
      if (!loose) loose = fallback;
      if (!loose) {
        if (trace_output_on) out_printf("## can not remove loop for guide\n");
        continue;
      }
      remove_wire(loose);
    }
    kept.insert(add_guide_connection(g));
  }
  net->rebuildTermLinks();
  // Redundant wires: a wire whose ends stay joined while it is hidden goes;
  // a needed one keeps its whole run from being examined again.
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || kept.count(w) || !w->from || !w->to) continue;
    w->setType(WIRE_HIDDEN);
    if (joined_without_hidden(w->from, w->to)) {
      remove_wire(w);
      continue;
    }
    w->setType(WIRE_ATTEMPTED);
    for (wire_typ* r = collect_wire_run(w, 0); r; r = r->run_link) kept.insert(r);
  }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || (w->from && w->to)) continue;
    if (trace_output_on) out_printf("## wire %p in net %s has NULL terminal\n", static_cast<void*>(w), net->name);
    return;  // the net stays suspended
  }
  // The net was broken up before it broke; without its mark cleared the
  // breakup would keep the connections as they are, missing ones and all.
  net->flags &= ~breakup_flags::kBrokenUp;
  breakup_net(net, breakup_option, false);
  net->flags &= ~net_flags::kSuspended;
}

}  // namespace

int verify_net_continuity(const char* label, net_typ* net, int max_subnet) {
  if (!label) label = "";
  if (!net) net = find_net(label);
  if (!net || skipped(net)) return 0;
  if (net->isPower()) {
    verify_power_loops(net);
    return 0;
  }
  bool sound = true;
  findings f;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (protected_term(t)) continue;
    if (t->subnet < 0 || t->subnet > max_subnet) {
      if (sound && trace_output_on) out_printf("### net continuity incomplete\n");
      sound = false;
      break;
    }
  }
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->net() != net) {
      if (sound) f.say(label, " terminal net ptr mis-matches its net\n");
      sound = false;
    } else if (deleted_not_removed(t)) {
      if (sound) f.say(label, " deleted terminal not removed\n");
      sound = false;
    }
    for (shape_typ* s = t->shape; s; s = s->next) {
      if (s->objKind() == OBJ_TERM && s->term() == t) continue;
      f.say(label, " shape object ptr mis-matchs its terminal\n");
      s->setTerm(t);
      sound = false;
    }
  }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED) continue;
    if (w->shape && w->layer == 0) {
      if (trace_output_on) out_printf("## Wire on layer zero\n");
      sound = false;
    }
    if (w->net() != net) {
      if (sound) f.say(label, " wire net ptr mismatches its net\n");
      sound = false;
    }
    if (w->state() == WIRE_HIDDEN && max_subnet == 1) {
      if (trace_output_on) out_printf("## Wrong wire mark %d\n", w->state());
      sound = false;
    }
    for (shape_typ* s = w->shape; s; s = s->next) {
      if (s->objKind() == OBJ_WIRE && s->wire() == w) continue;
      f.say(label, " shape object ptr mis-matchs its wire\n");
      s->setWire(w);
    }
  }
  if (sound || suspended(net)) return 0;
  if (trace_output_on) {
    out_printf("### Net structure Error: %s\n", label);
    show_net(net, ++structure_errors <= 2 ? "Net Structure Error" : "brief");
    if (get_ctrl_value("inspect_net_structure") > 0) {
      out_printf("Now hit pause!!!\n");
      rtr_debug_pause();
      process_pending_events();
    }
  }
  suspend_net(net, true);
  return 1;
}

void suspend_net(net_typ* net, bool say) {
  if (!net) return;
  if (say && trace_output_on) out_printf("## Net suspended\n");
  net->flags |= net_flags::kSuspended;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED) w->setType(WIRE_ATTEMPTED);
}

void repair_net(net_typ* net, bool say) { repair_net_ex(net, say, 0); }
void repair_net_option(net_typ* net, bool say) { repair_net_ex(net, say, 1); }

void repair_power_net(net_typ* net, bool say) {
  if (!net) return;
  if (say && trace_output_on) out_printf("## Net  %s being repaired\n", net->name ? net->name : "");
  auto listed = [net](const term_typ* t) {
    for (const term_typ* m = net->first_term; m; m = m->pterm)
      if (m == t) return true;
    return false;
  };
  std::vector<wire_typ*> doomed;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !(listed(w->from) && listed(w->to))) doomed.push_back(w);
  for (wire_typ* w : doomed) remove_wire(w);
  check_net_continuity(net);
  net->flags &= ~breakup_flags::kBrokenUp;
  breakup_net(net, 1, false);
  if (verify_net_continuity("wiring, net repair", net, 1) == 0) net->flags &= ~net_flags::kSuspended;
}

void drop_deleted_wire(net_typ* net, wire_typ* previous, wire_typ* wire) {
  if (!net || !wire) return;
  if (wire->shield_list) check_wire_shield(wire);
  if (previous) previous->next_in_net = wire->next_in_net;
  else net->first_wire = wire->next_in_net;
  wire->next_in_net = nullptr;
  // The ends still list the wire when it was marked deleted without being
  // unlinked; a later walk of their links would read the freed wire.
  for (term_typ* end : {wire->from, wire->to})
    if (end && !end->linksStale()) end->removeLink(wire);
  // A guide's path built before the wire was deleted still lists it; the
  // next rebuild of the runs frees those paths and would read the freed wire.
  for (guide_typ* g = net->first_guides; g; g = g->next)
    for (link_typ** cell = &g->path; *cell;) {
      if ((*cell)->item == wire) {
        link_typ* gone = *cell;
        *cell = gone->next;
        free_link(gone);
      } else {
        cell = &(*cell)->next;
      }
    }
  release_owned_shape(wire, true);
  destroy_wire(0, wire);
  if (net->connection_count > 0) --net->connection_count;
}

void clean_power_wires(net_typ* net, int* open) {
  int none = 0;
  if (!open) open = &none;
  *open = 0;
  if (!net) return;
  if (net->isPower() && plane_layer_count > 0 && net->first_wire) {
    int counted = 0;
    std::vector<wire_typ*> doomed;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (protected_wire(w) || w->state() == WIRE_DELETED) continue;
      if (w->from && w->from == w->to) {
        counted += pseudo_or_via(w->from);
      } else if (power_source(w->from) && power_source(w->to)) {
        if (trace_output_on) out_printf("## remove wire connect two power source\n");
        doomed.push_back(w);
        ++counted, ++two_power_removals;
      }
    }
    for (wire_typ* w : doomed) remove_wire(w);
    if (counted) remove_unneeded_pseudo_terms(net);
  }
  wire_typ* previous = nullptr;
  for (wire_typ* w = net->first_wire; w;) {
    wire_typ* next = w->next_in_net;
    if (!protected_wire(w) && w->state() == WIRE_DELETED) {
      drop_deleted_wire(net, previous, w);
    } else {
      if (!protected_wire(w) && !w->shape) ++*open;
      previous = w;
    }
    w = next;
  }
}

void remove_unneeded_pseudo_terms(net_typ* net) {
  if (!net) return;
  bool shapeless_removed = false;
  for (term_typ* t = net->first_term; t;) {
    term_typ* next = t->pterm;
    if (t->fixed() || t->isVirtualMember() || test_tie_or_diode(t) || !pseudo_or_via(t)) {
      t = next;
      continue;
    }
    link_typ* links = t->rebuildLinks();
    int wires = 0;
    wire_typ* only = nullptr;
    for (link_typ* l = links; l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (w->state() == WIRE_DELETED) continue;
      ++wires, only = w;
    }
    if (wires == 0) {
      del_term(t, false, true);
    } else if (wires == 1 && !only->shape) {
      remove_wire(only);
      shapeless_removed = true;
      del_term(t, false, true);
    }
    t = next;
  }
  // Only a power net's connections are made again here: its islands are
  // joined to its planes by anchors that a removed point may have held.  On
  // a signal net the point joined nothing but the open connection that went
  // with it, so nothing else is left apart.
  if (shapeless_removed && net->isPower()) breakup_power_net(net);
}

void reset_net_wire_marks(net_typ* net) {
  if (!net) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED) w->setType(WIRE_FRESH);
  net->flags &= ~breakup_flags::kBrokenUp;
  breakup_net(net, 0, false);
}

void remove_power_loop_wires(net_typ* net) {
  if (!net) return;
  std::vector<wire_typ*> doomed;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !protected_wire(w) && !w->shape && loop_wire(w)) doomed.push_back(w);
  for (wire_typ* w : doomed) remove_wire(w);
  if (!doomed.empty()) {
    int open = 0;
    clean_power_wires(net, &open);
  }
}

void remove_all_power_loop_wires() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (!skipped(n) && n->isPower()) remove_power_loop_wires(n);
}

int fix_wire_shape_layers(net_typ* net) {
  if (!net || skipped(net)) return 0;
  int fixed = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    for (shape_typ* s = w->shape; s; s = s->next) {
      if (s->zhi > s->zlo) {
        const bool zoned = s->zoned();
        if (zoned) unzone_shape(s);
        s->setZhi(s->zlo);
        if (zoned) zone_add_shape(s);
        if (++fixed <= 4) print_shape_info(s);
      }
      if (s->zlo != w->layer && trace_output_on) {
        out_printf("## layer of shape mismatch the layer of wire !! \n");
        print_shape_info(s);
      }
    }
  }
  return fixed;
}

bool net_is_single_group(net_typ* net) {
  if (!net) return false;
  net->flags &= ~net_flags::kNoRoutingNeeded;
  if (net->isPower() || net->hasMorePinsThan(1)) return false;
  auto anchor = [](const term_typ* t) { return t->isVirtualMember() || (t->node() == XYZ && t->name()); };
  clique_set groups;
  int count = 0, anchors = 0;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!anchor(t)) continue;
    ++anchors;
    if (groups.contains(t)) continue;
    ++count;
    collect_connected_terms(t, &groups);
  }
  if (anchors == 0) {
    for (term_typ* t = net->first_term; t && count < 2; t = t->pterm) {
      if (pseudo_or_via(t) || groups.contains(t)) continue;
      ++count;
      collect_connected_terms(t, &groups);
    }
  } else if (count == 1) {
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (!groups.contains(t)) {
        ++count;
        break;
      }
  }
  if (count >= 2) return false;
  net->flags |= net_flags::kNoRoutingNeeded;
  return true;
}

void clear_pseudo_term_marks(net_typ* net) {
  if (!net) return;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->node() == XYZ && !t->isVirtualMember()) t->ttype &= static_cast<uint16_t>(~term_type::kProtect);
}

void mark_shield_stub_wires(net_typ* net) {
  if (!net) return;
  // The loops of one centre wire are all reached from any of them.
  std::unordered_set<const wire_typ*> reached;
  bool linked = false;
  for (wire_typ* loop = net->first_wire; loop; loop = loop->next_in_net) {
    if (!live(loop) || loop->shieldKind() != ShieldLoop) continue;
    for (link_typ* l = loop->shield_list; l; l = l->next) {
      const auto* centre = static_cast<const wire_typ*>(l->item);
      if (!centre) continue;
      linked = true;
      for (link_typ* m = centre->shield_list; m; m = m->next) reached.insert(static_cast<const wire_typ*>(m->item));
    }
  }
  if (!linked) return;
  net->rebuildTermLinks();
  // A stub leaves a loop end and runs on through junctions and vias that
  // join it alone, as the shield step laid it to the shield net's pin.
  std::vector<term_typ*> ends;
  std::unordered_set<const term_typ*> seen;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live(w) && w->shieldKind() == ShieldLoop && reached.count(w))
      for (term_typ* t : {w->from, w->to})
        if (t && seen.insert(t).second) ends.push_back(t);
  while (!ends.empty()) {
    term_typ* t = ends.back();
    ends.pop_back();
    for (link_typ* l = t->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!live(w) || w->net() != net || w->shieldKind() != NoShield || !reached.insert(w).second) continue;
      term_typ* far = w->otherEnd(t);
      if (far && pseudo_or_via(far) && live_wire_count(far) == 2 && seen.insert(far).second) ends.push_back(far);
    }
  }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live(w) && w->shieldKind() == NoShield && reached.count(w)) w->setShieldKind(StubWire);
}

void install_net_structure_hook() {
  set_net_structure_check(verify_net_continuity);
  set_drill_list_power_cleanup(clean_power_wires);
}
