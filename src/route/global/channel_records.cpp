// Channels, crnets, crpins and the constraint graph: their set-up and the
// basic operations the track fitting builds on.
#include "route/global/channel_records.h"

#include <algorithm>
#include <cstdlib>

#include "route/global/channel_tracks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

// Builds the records the track router fits: runs taken from the global paths through a channel,
// with their end pins, and the edges that constrain them. channel_rebuild leads: channel_add_crnet
// measures a path and links a run into the channel, crnet_init derives span, spacing and end
// objects, and the run is then split where its layers change. A quarter turn puts vertical
// channels into the same along and across terms. Run and track point at each other, so freeing one
// takes it out of the other. A path is freed with its run only when owns_path is set.
void rotate_quarter(int32_t* x, int32_t* y) {
  const int32_t x0 = *x;
  *x = *y;
  *y = -x0;
}

void rotate_quarter_back(int32_t* x, int32_t* y) {
  const int32_t x0 = *x;
  *x = -*y;
  *y = x0;
}

// A null channel counts as horizontal and leaves the point unturned. In a vertical channel (10,
// 200) gives along -200 and across 10, so a rising y lowers the along value.
void channel_coordinates(const channel_typ* c, int32_t x, int32_t y, int32_t* along, int32_t* across) {
  // A vertical channel runs down its y axis: along it is -y, across it x,
  // so that its extent across is its x range.
  if (c && c->vertical()) rotate_quarter_back(&x, &y);
  *along = x;
  *across = y;
}

// -- channel -----------------------------------------------------------------------------

void channel_init(channel_typ* c, int layer_count) {
  // The channel's place in the grid, its direction and its stretch pitch outlive the reset. Run
  // and track pointers are dropped without being freed, so a channel already in use needs
  // channel_destroy first.
  std::vector<channel_typ*>* row = c->row;
  const int direction = c->direction, index = c->index;
  const int32_t pitch = c->grid_pitch;
  *c = channel_typ();
  c->row = row;
  c->direction = direction;
  c->index = index;
  c->grid_pitch = pitch;
  c->first_layer = 1;
  c->layer_count = layer_count;
  c->head.assign(static_cast<size_t>(layer_count) + 1, nullptr);
  c->tail.assign(static_cast<size_t>(layer_count) + 1, nullptr);
}

void channel_init(channel_typ* c, int layer_count, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  channel_init(c, layer_count);
  c->xlo = xlo, c->ylo = ylo, c->xhi = xhi, c->yhi = yhi;
}

// Deletes the tracks but keeps the runs, which lose their track and keep their position. With
// free_arrays the layer slots go too, and place_crnet then refuses any layer until channel_init
// sizes them again.
void channel_clear_tracks(channel_typ* c, bool free_arrays) {
  for (size_t z = 0; z < c->head.size(); ++z) {
    for (track_typ* t = c->head[z]; t;) {
      track_typ* next = t->next;
      for (crnet* n : t->crnets) n->track = nullptr;
      delete t;
      t = next;
    }
    c->head[z] = c->tail[z] = nullptr;
  }
  if (free_arrays) {
    c->head.clear();
    c->tail.clear();
  }
}

void channel_destroy(channel_typ* c) {
  // Clearing the tracks first leaves the runs without one, so crnet_destroy has no deleted track
  // to leave.
  channel_clear_tracks(c, true);
  while (crnet* n = c->crnets) {
    c->crnets = n->next;
    crnet_destroy(n);
  }
  c->start_pins = c->end_pins = 0;
}

// The high edge picks the index, by a division that cuts toward zero. With pitch 1000, origin 500
// and a high edge of 2500 the index is 2; without a recorded origin, a design edge of 500 and an
// offset of 0 give 3, as 1 is added there. A pitch of zero or less leaves the index alone.
void channel_grid_index(channel_typ* c, const channel_grid& g) {
  if (g.pitch <= 0) return;
  const int32_t coordinate = c->vertical() ? c->xhi : c->yhi;
  if (g.has_origin) {
    const int32_t origin = c->vertical() ? g.origin_x : g.origin_y;
    c->index = (coordinate - origin) / g.pitch;
  } else {
    const int32_t origin = c->vertical() ? g.design_xlo : g.design_ylo;
    c->index = (coordinate - origin) / g.pitch - g.index_offset + 1;
  }
}

channel_typ* neighbour_channel(const channel_typ* c, channel_side side) {
  if (!c || !c->row) return nullptr;
  const int i = side == channel_side::before ? c->index - 1 : c->index + 1;
  if (i < 0 || i >= static_cast<int>(c->row->size())) return nullptr;
  return (*c->row)[static_cast<size_t>(i)];
}

bool remove_track(channel_typ* c, track_typ* t) {
  auto unlink_from = [&](int z) {
    for (track_typ* s = c->head[static_cast<size_t>(z)]; s; s = s->next) {
      if (s != t) continue;
      (t->prev ? t->prev->next : c->head[static_cast<size_t>(z)]) = t->next;
      (t->next ? t->next->prev : c->tail[static_cast<size_t>(z)]) = t->prev;
      return true;
    }
    return false;
  };
  bool found = t->layer >= 1 && t->layer < static_cast<int>(c->head.size()) && unlink_from(t->layer);
  for (int z = 1; !found && z < static_cast<int>(c->head.size()); ++z) found = unlink_from(z);
  if (!found) return false;
  for (crnet* n : t->crnets) n->track = nullptr;
  delete t;
  return true;
}

// The layers, width and spacing of a path's nodes; false for no node.
bool path_measures(const cr_path* path, int* zlo, int* zhi, int32_t* width, int32_t* spacing, cr_node** last) {
  // Without a node the outputs hold an empty layer range, 256 down to 0, and last is not written,
  // so callers must test the result before using them.
  int count = 0;
  *zlo = 256, *zhi = 0, *width = 0, *spacing = 0;
  for (cr_node* n = path ? path->first : nullptr; n; n = n->next) {
    ++count;
    *zlo = std::min(*zlo, n->zlo);
    *zhi = std::max(*zhi, n->zhi);
    *width = std::max(*width, n->wire_width);
    *spacing = std::max(*spacing, n->clearance);
    *last = n;
  }
  return count > 0;
}

// The run borrows the path: owns_path stays false, and the path must live as long as the run uses
// it. A path without nodes gives null and links nothing.
crnet* channel_add_crnet(channel_typ* c, cr_path* path, bool pin_optimisation) {
  int zlo = 0, zhi = 0;
  int32_t width = 0, spacing = 0;
  cr_node* last = nullptr;
  if (!path_measures(path, &zlo, &zhi, &width, &spacing, &last)) return nullptr;
  // A trace line: a one-node run at a partition pin is the trace's news, not the user's.
  if (trace_output_on && path->first == last && path->first->partition && !path->first->lost_marker)
    out_printf("## lost track in net %s\n", path->net_name);
  crnet* n = crnet_create(c);
  crnet_init(n, c, path, path->first, last, width, spacing, zlo, zhi, c->vertical(), pin_optimisation ? 0 : c->grid_pitch);
  n->next = c->crnets;
  c->crnets = n;
  if (n->start) ++c->start_pins;
  if (n->end) ++c->end_pins;
  return n;
}

// Measures the run again in place: its pins are reused, and track, position and list link stay as
// they were. A path without nodes fails before the run is touched. The run's channel must be set.
bool channel_reinit_crnet(cr_path* path, crnet* n) {
  int zlo = 0, zhi = 0;
  int32_t width = 0, spacing = 0;
  cr_node* last = nullptr;
  if (!n || !path_measures(path, &zlo, &zhi, &width, &spacing, &last)) return false;
  crnet_init(n, n->channel, path, path->first, last, width, spacing, zlo, zhi, n->channel->vertical(),
             n->channel->grid_pitch);
  return true;
}

namespace {

// A path of the nodes first .. last of the given path (copies; the piece
// owns them).
cr_path* path_piece(const cr_path* path, cr_node* first, cr_node* last) {
  auto* piece = new cr_path{nullptr, path->net, path->net_name, false};
  cr_node** tail = &piece->first;
  for (cr_node* n = first; n; n = n->next) {
    *tail = new cr_node(*n);
    (*tail)->next = nullptr;
    tail = &(*tail)->next;
    if (n == last) break;
  }
  return piece;
}

void free_path(cr_path* path) {
  while (cr_node* n = path->first) {
    path->first = n->next;
    delete n;
  }
  delete path;
}

}  // namespace

namespace {

// A path of copies of the given nodes, each remembering the node it
// stands for.
cr_path* pins_path(const cr_path* path, const std::vector<cr_node*>& pins) {
  auto* piece = new cr_path{nullptr, path ? path->net : nullptr, path ? path->net_name : "", false};
  cr_node** tail = &piece->first;
  // A pin that is itself a copy with an origin passes that origin on, so the link leads past the
  // copies in between however often pins are split off.
  for (cr_node* n : pins) {
    *tail = new cr_node(*n);
    (*tail)->next = nullptr;
    (*tail)->origin = n->origin ? n->origin : n;
    tail = &(*tail)->next;
  }
  return piece;
}

}  // namespace

crnet* make_channel_net(channel_typ* c, crnet* from, const std::vector<cr_node*>& pins) {
  if (!from || pins.empty()) return nullptr;
  cr_path* path = pins_path(from->path, pins);
  crnet* n = crnet_create(c);
  n->owns_path = true;
  if (!channel_reinit_crnet(path, n)) {
    crnet_destroy(n);
    return nullptr;
  }
  n->next = from->next;
  from->next = n;
  if (n->start) ++c->start_pins;
  if (n->end) ++c->end_pins;
  return n;
}

bool recompute_channel_net_ends(channel_typ* c, crnet* n, const std::vector<cr_node*>& pins) {
  if (!n || pins.empty()) return false;
  // The copies come before the old path is freed, because the given pins may be nodes of that very
  // path. Between the freeing and the new measuring the run's end pins must not be followed.
  cr_path* path = pins_path(n->path, pins);
  if (n->owns_path) free_path(n->path);
  n->owns_path = true;
  (void)c;
  return channel_reinit_crnet(path, n);
}

// Cuts the run where the lowest layer changes from one node to the next. Nodes A and B on layer 1
// followed by C and D on layer 2 give a new run with A and B, while this one keeps C and D and 1
// is returned. With A alone on layer 1 nothing is cut.
int split_crnet_at_layer_changes(channel_typ* c, crnet* n) {
  if (!n || !n->path) return 0;
  int made = 0;
  cr_node* piece_first = nullptr;
  cr_node* previous = nullptr;
  cr_node* rest = nullptr;
  for (cr_node* node = n->path->first; node; node = node->next) {
    if (node->partition) continue;
    if (!piece_first) {
      piece_first = previous = node;
      continue;
    }
    const bool change = previous->zlo != node->zlo;
    if (change) {
      // A piece of one node is no run of its own: a path of two nodes on
      // two layers stays whole.
      if (previous != piece_first) {
        crnet* split = channel_add_crnet(c, path_piece(n->path, piece_first, previous));
        if (split) {
          split->owns_path = true;
          ++made;
          if (n->track) split->position = n->position;
        }
        rest = node;
      }
      piece_first = node;
    }
    previous = node;
  }
  if (made && rest) {
    cr_path* remaining = path_piece(n->path, rest, nullptr);
    if (n->owns_path) free_path(n->path);
    n->owns_path = true;
    channel_reinit_crnet(remaining, n);
    // The shortened run may no longer reach the layer of its track. It then leaves the track, and
    // a track left without runs is removed from the channel.
    if (n->track && (n->track->layer < n->zlo || n->track->layer > n->zhi)) {
      const int32_t old = n->position;
      track_typ* t = n->track;
      track_leave(t, n);
      if (t->crnets.empty()) remove_track(c, t);
      n->position = old;
    }
  }
  return made;
}

void channel_rebuild(channel_typ* c, int pass, bool pin_optimisation) {
  c->work = 0;
  std::vector<crnet*> made;
  if (pass <= 1) {
    channel_clear_tracks(c, false);
    while (crnet* n = c->crnets) {
      c->crnets = n->next;
      crnet_destroy(n);
    }
    c->start_pins = c->end_pins = 0;
    // Stand-in until the track router rebuilds the channel's path
    // collection from the global paths: the channel's paths are taken as
    // they are.
    for (cr_path* p : c->paths)
      if (crnet* n = channel_add_crnet(c, p, pin_optimisation)) made.push_back(n);
  } else {
    for (crnet* n = c->crnets; n; n = n->next)
      if (channel_reinit_crnet(n->path, n)) made.push_back(n);
  }
  if (pin_optimisation) return;
  // Splitting waits until the list has been walked, because it adds runs to that list; the new
  // pieces are not split again.
  for (crnet* n : made) split_crnet_at_layer_changes(c, n);
}

// -- crnet -------------------------------------------------------------------------------

void crnet_reset(crnet* n) {
  crpin* s = n->start;
  crpin* e = n->end;
  *n = crnet();
  n->start = s;
  n->end = e;
}

crnet* crnet_create(channel_typ* c, const void* first_object) {
  auto* n = new crnet;
  n->channel = c;
  if (first_object && std::find(n->attached.begin(), n->attached.end(), first_object) == n->attached.end())
    n->attached.push_back(first_object);
  return n;
}

void crnet_destroy(crnet* n) {
  if (!n) return;
  // Leaving the track comes first because it still writes to the path, which may be freed next.
  // The channel's run list is not touched here, so the caller must have unlinked the run.
  if (n->track) track_leave(n->track, n);
  if (n->owns_path) free_path(n->path);
  delete n->start;
  delete n->end;
  delete n;
}

void crnet_set_start_pin(crnet* n, cr_node* node) {
  if (!n->start) n->start = new crpin;
  n->start->node = node;
  n->start->owner = n;
}

void crnet_set_end_pin(crnet* n, cr_node* node) {
  if (!n->end) n->end = new crpin;
  n->end->node = node;
  n->end->owner = n;
}

namespace {

int32_t centre_along(const channel_typ* c, const cr_end_object* o) {
  int32_t along = 0, across = 0;
  channel_coordinates(c, (o->xlo + o->xhi) / 2, (o->ylo + o->yhi) / 2, &along, &across);
  return along;
}

int32_t centre_across(const channel_typ* c, const cr_end_object* o) {
  int32_t along = 0, across = 0;
  channel_coordinates(c, (o->xlo + o->xhi) / 2, (o->ylo + o->yhi) / 2, &along, &across);
  return across;
}

// The span end moved toward the end object's centre by at most a pitch.
int32_t stretched(int32_t end, int32_t centre, int32_t pitch) {
  // The pitch caps the move: with pitch 50 an end at 100 goes to 150 for a centre at 180, and to
  // 120 for a centre at 120.
  if (pitch <= 0) return end;
  if (centre > end) return end + std::min(centre - end, pitch);
  if (centre < end) return end - std::min(end - centre, pitch);
  return end;
}

}  // namespace

void crnet_init(crnet* n, channel_typ* c, cr_path* path, cr_node* start, cr_node* end, int32_t width,
                int32_t spacing, int zlo, int zhi, bool vertical, int32_t grid_pitch) {
  // The order counts: pins before the end objects are looked up, channel and end objects before
  // the sides are worked out. The span is turned by vertical but the object centres by the
  // direction of c, so the two must agree.
  n->path = path;
  crnet_set_start_pin(n, start);
  crnet_set_end_pin(n, end);
  n->half_width = width / 2;
  n->spacing = spacing;
  n->exact_spacing = -1;
  n->channel = c;
  n->zlo = zlo, n->zhi = zhi;
  int32_t a = start->x, b = start->y, d = end->x, e = end->y;
  if (vertical) {
    rotate_quarter_back(&a, &b);
    rotate_quarter_back(&d, &e);
  }
  n->span_lo = std::min(a, d);
  n->span_hi = std::max(a, d);
  n->end_object[0] = crnet_end_object(n, 0);
  n->end_object[1] = crnet_end_object(n, 1);
  // A negative pitch (pin-optimisation mode) leaves the span as it is.
  if (grid_pitch > 0) {
    const bool start_low = a <= d;
    for (int k = 0; k < 2; ++k) {
      const cr_end_object* o = n->end_object[k];
      if (!o) continue;
      // Tells which span end this pin holds. With the start at 500 and the end at 100, low is
      // false for k 0, and the start may move span_hi.
      const bool low = (k == 0) == start_low;
      int32_t& end_value = low ? n->span_lo : n->span_hi;
      const int32_t centre = centre_along(c, o);
      // Only outward: the span never shrinks toward its middle.
      if (low ? centre < end_value : centre > end_value) end_value = stretched(end_value, centre, grid_pitch);
    }
  }
  crnet_end_sides(n);
}

// The exact figure is the largest clearance among nodes sharing a layer with the run, found once
// and cached. A clearance changed later is seen only after crnet_init clears the cache.
int32_t crnet_spacing(crnet* n, bool exact) {
  if (!exact) return n->spacing;
  if (n->exact_spacing >= 0) return n->exact_spacing;
  int32_t best = 0;
  for (int z = n->zlo; z <= n->zhi; ++z)
    for (const cr_node* a = n->path ? n->path->first : nullptr; a; a = a->next)
      if (a->zlo <= z && z <= a->zhi) best = std::max(best, a->clearance);
  n->exact_spacing = best;
  return best;
}

const cr_end_object* crnet_end_object(const crnet* n, int end) {
  const crpin* pin = end == 0 ? n->start : n->end;
  if (!pin || !pin->node) return nullptr;
  const cr_node* node = pin->node;
  if (node->exit) return node->exit;
  return &node->own;
}

void crnet_end_sides(crnet* n) {
  n->end_flags = 0;
  for (int k = 0; k < 2; ++k) {
    const crpin* pin = k == 0 ? n->start : n->end;
    const cr_end_object* o = n->end_object[k] ? n->end_object[k] : crnet_end_object(n, k);
    n->end_object[k] = o;
    if (!pin || !pin->node || !o) continue;
    const cr_node* node = pin->node;
    // Holds when object and node share exactly one layer: 1 to 1 against 1 to 4 sets the bit,
    // while 1 to 4 against 1 to 4, or layers apart, do not.
    if (std::max(o->zlo, node->zlo) == std::min(o->zhi, node->zhi)) n->end_flags |= static_cast<uint8_t>(1u << k);
    int32_t along = 0, across = 0;
    channel_coordinates(n->channel, node->x, node->y, &along, &across);
    const int32_t centre = centre_across(n->channel, o);
    n->side[k] = centre > across ? 4 : centre < across ? 3 : (k == 0 ? 1 : 2);
    n->end_layer[k] = o->zlo;
  }
}

bool crnet_end_on_partition_pin(const crnet* n, int end, bool check) {
  if (!(n->end_flags & (1u << end))) return false;
  if (!check) return true;
  const cr_end_object* o = n->end_object[end];
  return o && o->partition_pin;
}

bool crnet_ends_on_partition_pins(const crnet* n) {
  return crnet_end_on_partition_pin(n, 0, true) || crnet_end_on_partition_pin(n, 1, true);
}

bool both_ends_above(const crnet* n) { return n->side[0] == 4 && n->side[1] == 4; }

// -- constraint graph --------------------------------------------------------------------

void vertex_init(cr_vertex* v) { *v = cr_vertex(); }

void vertex_init_for(cr_vertex* v, crnet* n) {
  vertex_init(v);
  v->net = n;
  if (n) n->vertex = v;
}

void vertex_add_out_edge(cr_vertex* v, cr_edge* e) {
  e->next_out = v->out;
  v->out = e;
  ++v->out_degree;
}

void vertex_add_in_edge(cr_vertex* v, cr_edge* e) {
  e->next_in = v->in;
  v->in = e;
  ++v->in_degree;
}

void vertex_add_edge(cr_vertex* v, cr_edge* e, int list) {
  if (list == 2) vertex_add_out_edge(v, e);
  else if (list == 1) vertex_add_in_edge(v, e);
}

void edge_reset(cr_edge* e) { *e = cr_edge(); }

void edge_init(cr_edge* e, cr_vertex* from, cr_vertex* to, int kind, int32_t weight) {
  edge_reset(e);
  e->from = from;
  e->to = to;
  e->kind = static_cast<uint8_t>(kind & 7);
  e->weight = weight;
  vertex_add_edge(from, e, 2);
  vertex_add_edge(to, e, 1);
}

// Kind 1 seen from the to-vertex is 2, and the other way round. A horizontal edge reads 0 from one
// side and 3 from the other, and graph_bounds takes no limit from either.
int edge_relation(const cr_edge* e, const cr_vertex* v) { return e->from == v ? e->kind : 3 - e->kind; }
