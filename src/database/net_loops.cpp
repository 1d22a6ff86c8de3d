#include "database/net_loops.h"

#include <vector>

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

  // The walk keeps its own stack: a net's wiring may chain thousands of
  // terminals one behind the other.
  enum frame_kind { WALK_LINKS, RING, RING_LINKS };
  struct frame {
    frame_kind kind;
    term_typ* t;
    const wire_typ* entered;
    link_typ* cursor = nullptr;  // the link being looked at (links frames)
    term_typ* q = nullptr;       // the ring member being looked at (ring frames)
    int steps = 0;
    int low = 0;
    int links_low = 0;  // ring frames: the low of the walk's links
  };
  std::vector<frame> stack;

  void push_links(frame_kind kind, term_typ* t, const wire_typ* entered) {
    frame f{kind, t, entered};
    f.low = number(t);
    f.cursor = t->wireLinks();
    stack.push_back(f);
  }

  // Looks at the frame's current link; true when a child walk was started.
  bool step_link(frame& f) {
    term_typ* t = f.t;
    auto* w = static_cast<wire_typ*>(f.cursor->item);
    if (!w || w == f.entered || w->state() == WIRE_DELETED) return false;
    term_typ* s = w->otherEnd(t);
    if (!s) return false;
    if (!root || s != t) {
      if (s->subnet == 0) {
        push_links(WALK_LINKS, s, w);
        return true;
      }
      if (s->subnet < t->subnet) {
        // A wire back to a terminal numbered earlier closes a cycle
        // through both of its ends.
        mark_wire(w);
        mark_term(t);
        if (s->subnet < f.low) f.low = s->subnet;
      }
    } else if (w->isUnrouted()) {
      // An anchor of the plane: a loop through the root.
      mark_wire(w);
      if (root->subnet < f.low) f.low = root->subnet;
    }
    return false;
  }

  // A child walk of the frame's current link or ring member ended with low child.
  void take_child(frame& f, int child) {
    if (f.kind == RING) {
      if (f.t->subnet >= child) {
        mark_term(f.t);
        if (child < f.low) f.low = child;
      }
      f.q = ring_next(f.q);
      ++f.steps;
      return;
    }
    auto* w = static_cast<wire_typ*>(f.cursor->item);
    if (f.t->subnet >= child) {
      mark_term(f.t);
      mark_wire(w);
    }
    if (child < f.low) f.low = child;
    f.cursor = f.cursor->next;
  }

  int walk(term_typ* start, const wire_typ* entered) {
    push_links(WALK_LINKS, start, entered);
    int result = 0;
    while (!stack.empty()) {
      frame& f = stack.back();
      bool pushed = false;
      bool done = false;
      if (f.kind == RING) {
        while (!pushed && f.q != f.t && f.steps < kRingLimit) {
          if (f.q->subnet == 0) {
            term_typ* q = f.q;
            push_links(RING_LINKS, q, nullptr);
            pushed = true;
          } else {
            if (f.q->subnet < f.t->subnet && f.q->subnet < f.low) f.low = f.q->subnet;
            f.q = ring_next(f.q);
            ++f.steps;
          }
        }
        if (!pushed) {
          result = f.low < f.links_low ? f.low : f.links_low;
          done = true;
        }
      } else {
        while (!pushed && f.cursor) {
          pushed = step_link(f);
          if (!pushed) f.cursor = f.cursor->next;
        }
        if (!pushed) {
          if (f.kind == WALK_LINKS && ring_next(f.t) != f.t) {
            // The walk goes on round the terminal's ring, numbering it again.
            f.kind = RING;
            f.links_low = f.low;
            f.low = number(f.t);
            f.q = ring_next(f.t);
            f.steps = 0;
            continue;
          }
          result = f.low;
          done = true;
        }
      }
      if (!done) continue;
      stack.pop_back();
      if (!stack.empty()) take_child(stack.back(), result);
    }
    return result;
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
  loop_walk walk{net, nullptr, 0, {}};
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
