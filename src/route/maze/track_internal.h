// Small helpers that the tracking and drawing units share.
#pragma once

#include <cstdint>

#include "database/routing/probe.h"

namespace track {

inline bool is_via(const probe_typ* p) { return p && p->dir() == 0; }
inline bool is_straight(int dir) { return dir >= 1 && dir <= 4; }
inline bool is_vertical(int dir) { return dir == 1 || dir == 2; }
inline bool is_horizontal(int dir) { return dir == 3 || dir == 4; }
inline bool is_diagonal(int dir) { return dir >= 5 && dir <= 8; }
inline probe_typ* parent(const probe_typ* p) { return p ? as_probe(p->psource) : nullptr; }
inline probe_typ* child(const probe_typ* p) { return p ? static_cast<probe_typ*>(p->next) : nullptr; }
// The child when it is a probe linked into the tracked chain.
inline probe_typ* chain_child(const probe_typ* p) {
  probe_typ* c = child(p);
  return c && is_probe(c) ? c : nullptr;
}
// Pads of a via probe.
inline struct padstack_typ* pad_of(const probe_typ* p) { return static_cast<struct padstack_typ*>(p->aux_ref); }
// The probe's layer (its low layer).
inline int layer_of(const probe_typ* p) { return p->zlo; }

// A trace line of a family limited by its own counter.
bool trace_allowed(int* counter, int limit);

}  // namespace track
