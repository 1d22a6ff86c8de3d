// The track assignment of the channels: the two passes over every row and
// column of global tiles, and the moves of whole tracks.
#include <algorithm>
#include <vector>

#include "route/track/channel_router.h"
#include "route/track/troute_pass.h"
#include "route/track/troute_state.h"

namespace {

bool channel_assigned(const crnet* n) { return n->track != nullptr; }

void link_sorted(channel_typ* c, track_typ* t) {
  const auto z = static_cast<size_t>(t->layer);
  track_typ* before = nullptr;
  for (track_typ* s = c->head[z]; s && s->position <= t->position; s = s->next)
    if (s != t) before = s;
  t->prev = before;
  t->next = before ? before->next : c->head[z];
  (t->prev ? t->prev->next : c->head[z]) = t;
  (t->next ? t->next->prev : c->tail[z]) = t;
}

// The repacking of a channel under pin optimisation: every run starts
// again and the channel places each one itself.
void repack_channel(channel_typ* c) {
  for (crnet* n = c->crnets; n; n = n->next) n->state &= static_cast<uint8_t>(~3u);
  channel_clear_tracks(c, false);
  c->unassigned = 1;
  split_nets_at_pins(c, false);
  // A piece that ends at a via and has no place yet lies on the via.
  for (crnet* n = c->crnets; n; n = n->next) {
    if (n->position != kNoPosition) continue;
    for (const cr_end_object* o : n->end_object)
      if (end_is_plain_via(o)) {
        n->position = static_cast<int32_t>(c->vertical() ? (static_cast<int64_t>(o->xlo) + o->xhi) / 2
                                                          : (static_cast<int64_t>(o->ylo) + o->yhi) / 2);
        break;
      }
  }
  if (channel_pins.zone_channel_pins) channel_pins.zone_channel_pins(c, false);
  int failures = 0;
  for (crnet* n = c->crnets; n; n = n->next) {
    if (channel_assigned(n)) continue;
    if (place_net_at_position(c, n, 2)) move_net_pins(n, n->track->position, false, 2);
    else ++failures;
  }
  if (channel_pins.zone_channel_pins) channel_pins.zone_channel_pins(c, true);
  c->unassigned = failures;
}

void bind(std::vector<channel_typ*>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (channel_typ* c = list[i]) {
      c->row = &list;
      c->index = static_cast<int>(i);
    }
}

}  // namespace

bool move_track(track_typ* t, int32_t position) {
  if (t->position == position) return true;
  const int32_t was = t->position;
  std::vector<crnet*> moved;
  for (crnet* n : t->crnets) {
    if (!move_net_pins(n, position, false, 2)) {
      // Every run moved so far goes back with this one: a track whose runs'
      // pins lie on two lines would be wired to neither.
      slide_net_pins(n, was);
      for (crnet* m : moved) slide_net_pins(m, was);
      return false;
    }
    moved.push_back(n);
  }
  channel_typ* c = t->channel;
  const auto z = static_cast<size_t>(t->layer);
  (t->prev ? t->prev->next : c->head[z]) = t->next;
  (t->next ? t->next->prev : c->tail[z]) = t->prev;
  t->position = position;
  for (crnet* n : t->crnets) n->position = position;
  link_sorted(c, t);
  return true;
}

void route_channel(channel_typ* c) {
  if (c->unassigned == 0) return;
  const bool pin_opt = troute_state.pin_optimisation;
  const int pass = troute_state.may_move_pins;
  channel_rebuild(c, pass, pin_opt);
  if ((troute_state.flags & troute_flag::kConstraintGraph) && !c->paired_nets) {
    build_constraint_graph(c);
    order_channel_nets(c);
  }
  if (pass <= 1) {
    if (pack_channel(c, 1) > 0 && pack_channel(c, 2) > 0 && pin_opt) repack_channel(c);
    return;
  }
  if (!pin_opt && c->unassigned > 0) {
    int left = 0;
    for (const crnet* n = c->crnets; n; n = n->next)
      if (!channel_assigned(n)) ++left;
    c->unassigned = left;
    if (left) squeeze_channel(c, 4);
  }
}

void route_channels(channel_arrays& channels) {
  bind(channels.rows);
  bind(channels.columns);
  if (!channels.rows.empty()) {
    if (channel_typ* c = channels.rows.front()) c->ylo = std::max(c->ylo, channel_bounds.ylo);
    if (channel_typ* c = channels.rows.back()) c->yhi = std::min(c->yhi, channel_bounds.yhi);
  }
  if (!channels.columns.empty()) {
    if (channel_typ* c = channels.columns.front()) c->xlo = std::max(c->xlo, channel_bounds.xlo);
    if (channel_typ* c = channels.columns.back()) c->xhi = std::min(c->xhi, channel_bounds.xhi);
  }
  const auto one = [](channel_typ* c, auto&& body) {
    if (!c) return;
    if (c->vertical()) troute_checkpoint(nullptr, 60);
    body(c);
    if (c->vertical()) troute_checkpoint(nullptr, 61);
  };
  // Rows, then columns: routed in the segments' order instead, the
  // channels left more runs without a track (three more open connections
  // on a board of 195 after the completion).
  const auto every = [&](auto&& body) {
    for (auto* list : {&channels.rows, &channels.columns, &channels.own})
      for (channel_typ* c : *list) one(c, body);
  };
  troute_state.may_move_pins = 1;
  every([](channel_typ* c) { route_channel(c); });
  if (troute_state.pin_optimisation) return;
  troute_state.may_move_pins = 2;
  every([](channel_typ* c) { route_channel(c); });
}

void assign_channel_tracks(channel_arrays& channels) {
  route_channels(channels);
  free_channels(channels);
}

void free_channels(channel_arrays& channels) {
  for (auto* list : {&channels.rows, &channels.columns, &channels.own}) {
    for (channel_typ* c : *list) {
      if (!c) continue;
      channel_destroy(c);
      delete c;
    }
    list->clear();
  }
  free_constraint_graph();
}
