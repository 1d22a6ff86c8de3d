// Finishing and undoing a drawing: the two halves of a two-sided path are
// merged at their meeting terminal, and a failed drawing is taken back.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "route/maze/drawing_state.h"
#include "route/maze/path_drawing.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {
int merge_counter = 0;

struct tee_split {
  term_typ* junction;
  wire_typ* older;
  wire_typ* newer;
};
std::vector<tee_split> tee_splits;
bool rejoin_tee_splits = false;

const char* merge_net_name_of(const wire_typ* w) { return w && w->net() && w->net()->name ? w->net()->name : ""; }

void say(const char* format, const wire_typ* w) {
  if (!trace_output_on || merge_counter >= 20) return;
  ++merge_counter;
  out_printf(format, merge_net_name_of(w));
}

bool ends_at(const wire_typ* w, const term_typ* t) { return w->from == t || w->to == t; }

void delete_drawn_wire(wire_typ* w) { delete_wire(w, true); }

// The wire before w in the chain that starts at head (none for the head).
wire_typ* chain_before(wire_typ* head, wire_typ* w) {
  for (wire_typ* p = head; p; p = p->run_link)
    if (p->run_link == w) return p;
  return nullptr;
}

void dummy_path(wire_typ* r) {
  const int layer = std::max(r->from ? r->from->zlo : 1, r->to ? r->to->zlo : 1);
  if (trace_output_on && merge_counter < 20) {
    ++merge_counter;
    out_printf("## Merging msg: make dummy path on layer %d; OK for net %s\n", layer, merge_net_name_of(r));
  }
  const int32_t x = r->from ? r->from->x : 0, y = r->from ? r->from->y : 0;
  reset_current_chain();
  r->shape = add_path_on_layer(x, y, x, y, layer, layer_wire_width(layer), DIR_N, r);
  reset_current_chain();
}
}  // namespace

bool meets_xyz_shape(const term_typ* xyz, const term_typ* t) {
  if (!xyz || xyz->node() != XYZ) {
    if (trace_output_on) out_printf("## pterm1 should be a XYZ\n");
    return false;
  }
  if (!t) return false;
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->zlo <= xyz->zhi && xyz->zlo <= s->zhi && s->contains(xyz->x, xyz->y)) return true;
  return false;
}

bool merge_wiring(term_typ* xyz, wire_typ* p, wire_typ* q, bool link) {
  if (!xyz || !p) return false;
  if (q && q->from == q->to && !q->shape) {
    say("## bail out in merge_wiring, loop for second wire.\n", q);
    wire_typ* rest = q->run_link;
    q->run_link = nullptr;
    delete_drawn_wire(q);
    q = rest;
  }
  // Everything is checked before anything changes, so that a merge that
  // cannot be made leaves both chains as they were.
  wire_typ* r = nullptr;
  for (wire_typ* v = p; v && !r; v = v->run_link)
    if (ends_at(v, xyz)) r = v;
  // The second chain is turned round below: its first wire at the meeting
  // point after that is the last one now.
  wire_typ* w = nullptr;
  for (wire_typ* v = q; v; v = v->run_link)
    if (ends_at(v, xyz)) w = v;
  if (!r || !w) {
    say("## Merging error 1: wire missing %s\n", p);
    return false;
  }
  // A wire without shapes is accepted when its far end covers the meeting point.
  const term_typ* r_far = r->from == xyz ? r->to : r->from;
  const term_typ* w_far = w->from == xyz ? w->to : w->from;
  if (!r->shape) {
    if (!meets_xyz_shape(xyz, r_far)) {
      say("## Merging error 2: %s wire1 no shape\n", r);
      return false;
    }
    say("## Merging msg: %s wire1 no shape; OK\n", r);
  }
  if (!w->shape) {
    if (!meets_xyz_shape(xyz, w_far)) {
      say("## Merging error 3: %s wire2 no shape\n", w);
      return false;
    }
    say("## Merging msg: %s wire2 no shape; OK\n", w);
  }
  const bool link_at_end = link && !r->shape && r_far && (r_far->x != xyz->x || r_far->y != xyz->y);
  // The second chain runs from the meeting point to the target: turned, it
  // runs on towards the target after the first chain.
  wire_typ* reversed = nullptr;
  for (wire_typ* v = q; v;) {
    wire_typ* n = v->run_link;
    v->invert();
    v->run_link = reversed;
    reversed = v;
    v = n;
  }
  wire_typ* tail = p;
  while (tail->run_link) tail = tail->run_link;
  tail->run_link = reversed;
  if (r->from != xyz) r->invert();
  if (w->to != xyz) w->invert();
  if (r->shape && w->shape && r->width != w->width) {
    // Not a failure: the two stay, joined at the meeting point.
    say("## Merging msg: %s merging diff wire width; skip\n", r);
    return true;
  }
  if (w->shape) {
    shape_typ* last = last_shape_in_chain(w->shape);
    last->next = r->shape;
    r->shape = w->shape;
    w->shape = nullptr;
    if (!r->width) r->width = w->width, r->layer = w->layer;
  }
  term_typ* new_from = w->from;
  w->setTermFrom(nullptr, true);
  w->setTermTo(nullptr, true);
  r->setTermFrom(new_from, true);
  if (!r->shape) dummy_path(r);
  for (shape_typ* s = r->shape; s; s = s->next) s->setOwner(r, OBJ_WIRE);
  if (wire_typ* before = chain_before(p, w)) before->run_link = w->run_link;
  w->run_link = nullptr;
  delete_drawn_wire(w);
  if (!ends_at(r, xyz) && xyz->linkCount() == 0 && !xyz->wireLinks()) del_term(xyz, false, true);
  if (link_at_end && r->shape && r->net()) {
    bool listed = false;
    for (wire_typ* n = r->net()->first_wire; n && !listed; n = n->next_in_net) listed = n == r;
    if (!listed) r->net()->addWire(r);
  }
  return true;
}

void note_tee_split(term_typ* junction, wire_typ* older, wire_typ* newer) {
  if (junction && older && newer && older != newer) tee_splits.push_back({junction, older, newer});
}

void forget_tee_splits() { tee_splits.clear(); }

tee_rejoin_scope::tee_rejoin_scope(bool on) : kept_(rejoin_tee_splits) { rejoin_tee_splits = kept_ || on; }

tee_rejoin_scope::~tee_rejoin_scope() { rejoin_tee_splits = kept_; }

namespace {

bool listed_live(const net_typ* net, const wire_typ* wire) {
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w == wire) return w->state() != WIRE_DELETED;
  return false;
}

// Joins the two pieces of a wire split at the junction, when they are all
// that meets there: the older keeps its record, its place in the net's list
// and its ends, and the newer's shapes (a shape cut at the point is one
// shape again); the newer piece goes.
void rejoin_tee_split(const tee_split& split, net_typ* net) {
  term_typ* const t = split.junction;
  wire_typ* const older = split.older;
  wire_typ* const newer = split.newer;
  if (!listed_live(net, older) || !listed_live(net, newer) || !ends_at(older, t) || !ends_at(newer, t)) return;
  if (older->from == older->to || newer->from == newer->to || !older->shape || !newer->shape) return;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w != older && w != newer && w->state() != WIRE_DELETED && ends_at(w, t)) return;
  const bool turned = older->to != t;
  if (turned) older->invert();
  if (newer->from != t) newer->invert();
  shape_typ* const last = older->lastShape();
  shape_typ* first = newer->shape;
  newer->shape = nullptr;
  if (last->isPath() && first->isPath() && last->zlo == first->zlo && last->zhi == first->zhi &&
      last->diameter == first->diameter && last->dir() == first->dir() && last->xsize == first->xpt &&
      last->ysize == first->ypt) {
    const bool zoned = last->zoned();
    if (zoned) unzone_shape(last);
    last->setPoints(last->xpt, last->ypt, first->xsize, first->ysize);
    if (zoned) zone_add_shape(last);
    // The cut-off shape goes with the newer piece.
    shape_typ* const rest = first->next;
    first->next = nullptr;
    newer->shape = first;
    first = rest;
  }
  last->next = first;
  for (shape_typ* s = first; s; s = s->next) s->setOwner(older, OBJ_WIRE);
  term_typ* const far = newer->to;
  newer->setTerms(nullptr, nullptr, true);
  delete_drawn_wire(newer);
  older->setTermTo(far, true);
  if (turned) older->invert();
  // The ends' link lists still name the piece that went: a search that
  // starts at one of them reads its list as it stands.
  net->rebuildTermLinks();
}

}  // namespace

void clean_run_wire(wire_typ** run_wire, bool all) {
  wire_typ* run = *run_wire;
  if (!run) return;
  net_typ* net = run->net();
  std::vector<term_typ*> made;
  auto collect = [&](term_typ* t) {
    if (t && (t->node() == XYZ || t->node() == VIA) && std::find(made.begin(), made.end(), t) == made.end())
      made.push_back(t);
  };
  for (wire_typ* w = run; w;) {
    wire_typ* next = w->run_link;
    collect(w->from);
    collect(w->to);
    if (w->from && w->from == w->to && trace_output_on) out_printf("## clean_run_wire: found loop wire.\n");
    if (all || w != run) {
      w->run_link = nullptr;
      delete_drawn_wire(w);
    } else {
      release_owned_shape(w, true);
      w->shape = nullptr;
      // The kept run wire lets go of the terminals the drawing made, so
      // that they can go too; the caller gives it its own ends back.
      if (w->from && (w->from->node() == XYZ || w->from->node() == VIA)) w->setTermFrom(nullptr, true);
      if (w->to && (w->to->node() == XYZ || w->to->node() == VIA)) w->setTermTo(nullptr, true);
    }
    w = next;
  }
  if (all)
    *run_wire = nullptr;
  else
    run->run_link = nullptr;
  if (!net) return;
  // The latest split first: a wire split twice is whole again piece by piece.
  // The drawing's records go either way: its junctions may go below, and a
  // later drawing's terminal may then stand where one of them stood.
  for (size_t i = tee_splits.size(); i-- > 0;) {
    if (std::find(made.begin(), made.end(), tee_splits[i].junction) == made.end()) continue;
    const tee_split split = tee_splits[i];
    tee_splits.erase(tee_splits.begin() + static_cast<std::ptrdiff_t>(i));
    if (rejoin_tee_splits) rejoin_tee_split(split, net);
  }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED) continue;
    made.erase(std::remove_if(made.begin(), made.end(), [&](term_typ* t) { return ends_at(w, t); }), made.end());
  }
  for (term_typ* t : made) {
    if (t->linkCount() == 0 && !t->wireLinks()) {
      del_term(t, false, true);
    } else if (trace_output_on) {
      out_printf("## clean_run_wire: unfulfilled desire to delete term from net %s\n", net->name ? net->name : "");
    }
  }
}
