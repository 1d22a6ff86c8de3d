#include "database/net_loops.h"

#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/term.h"
#include "database/wire.h"

namespace {

// A ring longer than this is broken data; the walks stop there.
constexpr int kRingLimit = 100000;

void mark_wire(wire_typ* w) { w->path_marks |= kWireWalkMark; }
void mark_term(term_typ* t) { t->kind_word |= kTermOnLoop; }

bool is_source(const net_typ* net, term_typ* t) { return net && net->isPower() && is_plane_terminal(t); }

term_typ* ring_next(const term_typ* t) {
  term_typ* n = t->shortPartner();
  return n ? n : const_cast<term_typ*>(t);
}

struct loop_walk {
  net_typ* net;
  term_typ* root = nullptr;
  int counter = 0;

  // Numbers t afresh; a power source other than the root takes the root's
  // number as its low: all sources of a plane are joined.
  int number(term_typ* t) {
    t->subnet = ++counter;
    int low = t->subnet;
    if (root && t != root && is_source(net, t)) {
      mark_term(t);
      if (root->subnet < low) low = root->subnet;
    }
    return low;
  }

  int visit_links(term_typ* t, const wire_typ* entered) {
    int low = number(t);
    for (link_typ* l = t->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w == entered || w->state() == WIRE_DELETED) continue;
      term_typ* s = w->otherEnd(t);
      if (!s) continue;
      if (!root || s != t) {
        if (s->subnet == 0) {
          const int child = walk(s, w);
          if (t->subnet >= child) {
            mark_term(t);
            mark_wire(w);
          }
          if (child < low) low = child;
        }
        if (s->subnet < t->subnet) {
          // A wire back to a terminal numbered earlier closes a cycle
          // through both of its ends.
          mark_wire(w);
          mark_term(t);
          if (s->subnet < low) low = s->subnet;
        }
      } else if (w->isUnrouted()) {
        // An anchor of the plane: a loop through the root.
        mark_wire(w);
        if (root->subnet < low) low = root->subnet;
      }
    }
    return low;
  }

  int visit_ring(term_typ* t) {
    int low = number(t);
    int steps = 0;
    for (term_typ* q = ring_next(t); q != t && steps < kRingLimit; q = ring_next(q), ++steps) {
      if (q->subnet == 0) {
        const int other = visit_links(q, nullptr);
        if (t->subnet >= other) {
          mark_term(t);
          if (other < low) low = other;
        }
      }
      if (q->subnet < t->subnet && q->subnet < low) low = q->subnet;
    }
    return low;
  }

  int walk(term_typ* t, const wire_typ* entered) {
    int low = visit_links(t, entered);
    if (ring_next(t) != t) {
      const int ring_low = visit_ring(t);
      if (ring_low < low) low = ring_low;
    }
    return low;
  }
};

bool counts_as_end(const net_typ* net, term_typ* t) {
  constexpr uint32_t kEnds = term_flags2::kTestpoint | term_flags2::kWelltie | term_flags2::kDiode;
  return is_source(net, t) || (t->flags2 & kEnds) != 0;
}

struct reach_walk {
  net_typ* net;
  bool follow_unrouted;

  bool reach(term_typ* t) {
    t->subnet = 1;
    bool marked = false;
    int routed = 0, unrouted = 0;
    for (link_typ* l = t->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w->state() == WIRE_DELETED) continue;
      if (w->isUnrouted()) {
        ++unrouted;
        if (!follow_unrouted) continue;
      } else {
        ++routed;
      }
      term_typ* s = w->otherEnd(t);
      if (!s) continue;
      bool leads = false;
      if (s == t) {
        leads = true;
      } else if (s->subnet == 0) {
        switch (s->node()) {
          case XYZ: leads = reach(s); break;
          case VIA: leads = reach(s) || counts_as_end(net, s); break;
          case METAL:
          case PIN:
          case SMD: leads = true; break;
          default: break;
        }
      }
      if (leads) {
        mark_wire(w);
        marked = true;
      }
    }
    return marked || (t->isVia() && (unrouted > 0 || routed > 1));
  }
};

}  // namespace

void mark_net_loops(net_typ* net, bool rebuild) {
  if (!net) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!w->isUnrouted() && w->from && w->from == w->to) mark_wire(w);
    else w->path_marks &= ~kWireWalkMark;
  }
  if (rebuild) net->rebuildTermLinks();
  else verify_link(net);
  // The walks number the terminals in their number field: cliques stored
  // there are gone.
  net->clearVisitMark();
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    t->subnet = 0;
    t->kind_word &= ~kTermOnLoop;
  }
  loop_walk walk{net};
  if (net->isPower()) {
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      if (t->subnet != 0 || !is_source(net, t)) continue;
      walk.root = t;
      walk.walk(t, nullptr);
    }
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      term_typ* t = w->from;
      if (!w->isUnrouted() || !t || t != w->to || t->subnet != 0 || w->state() == WIRE_DELETED) continue;
      walk.root = t;
      walk.walk(t, w);
    }
  }
  walk.root = nullptr;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->subnet == 0) walk.walk(t, nullptr);
}

void mark_reaching_wires(net_typ* net, bool follow_unrouted) {
  if (!net) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) w->path_marks &= ~kWireWalkMark;
  net->rebuildTermLinks();
  net->clearVisitMark();
  for (term_typ* t = net->first_term; t; t = t->pterm) t->subnet = 0;
  reach_walk walk{net, follow_unrouted};
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isMetalPinOrSmd()) walk.reach(t);
}
