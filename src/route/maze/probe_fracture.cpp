#include "route/maze/probe_fracture.h"

#include <algorithm>

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "route/control/router_state.h"
#include "route/maze/maze_state.h"
#include "route/maze/probe.h"
#include "route/maze/skyline.h"
#include "runtime/run_flags.h"

namespace {
using namespace probe_flags;

bool net_fixed(const net_typ* net) { return net && (net->flags & net_flags::kFixed); }
}  // namespace

probe_typ* rtrfr_make_piece(probe_typ* probe, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  if (probe->kind() == TRNGL && ((probe->pflags & kJumpAsideKind) >> 6) == 1) {
    probe->pflags &= ~kJumpAsideKind;
    probe->sflags &= ~probe_side::kSidesDone;
  }
  probe_typ* piece = rtrprb_alloc_probe(probe, 2);
  if (!piece) return nullptr;
  piece->psource = probe->psource;
  piece->setKind(probe->kind());
  piece->pflags = (piece->pflags & ~kSlantBits) | (probe->pflags & kSlantBits);
  if (probe->zlo == probe->zhi) {
    piece->pflags = (piece->pflags & ~kJumped) | (probe->pflags & kJumped);
    piece->sflags = (piece->sflags & ~probe_side::kSidesDone) | (probe->sflags & probe_side::kSidesDone);
  }
  piece->set(xlo, ylo, xhi, yhi);
  rtrsk_insert_child(piece);
  rtrfr_normalize(piece);
  if (log_level >= 5) rtrprb_print_probe("fracture", piece);
  return piece;
}

void rtrfr_normalize(probe_typ* p) {
  const uint32_t bits = p->pflags & kSlantBits;
  switch (p->kind()) {
    case TRNGL: p->setKind(TZOID); [[fallthrough]];
    case TZOID: {
      if (!bits) {
        p->setKind(RECT);
        break;
      }
      const bool vertical = p->dir() == DIR_N || p->dir() == DIR_S;
      const long long along = vertical ? static_cast<long long>(p->yhi) - p->ylo : static_cast<long long>(p->xhi) - p->xlo;
      long long across = vertical ? static_cast<long long>(p->xhi) - p->xlo : static_cast<long long>(p->yhi) - p->ylo;
      const bool converging = bits == (TPLeadP45 | TPBaseN45) || bits == (TPLeadN45 | TPBaseP45);
      if (converging) across *= 2;
      if (along < across) p->setKind(RECT);
      break;
    }
    default: break;
  }
  if (p->kind() == RECT) p->pflags &= ~kSlantBits;
}

bool rtrfr_is_pushable(const shape_typ* s, int mode) {
  if (!s || s->objKind() != OBJ_WIRE || !s->p_object) return false;
  const wire_typ* w = s->wire();
  if (w->fixed() || !w->net() || net_fixed(w->net())) return false;
  const int shield = w->shieldKind();
  if ((shield == InnerWire || shield == ShieldLoop) && (mode == 4 || route_attempt.shield_attempt)) return false;
  if (mode == 4) return true;
  if (w->net() == maze_net()) return false;
  if (route_attempt.hide_level[0] == 0 && route_attempt.hide_level[1] == 0 && (s->state & 0x9u) &&
      route_attempt.phase == 1)
    return false;
  return true;
}

bool rtrfr_is_pushable_via(const shape_typ* s, int mode) {
  if (!s || s->objKind() != OBJ_TERM || !s->p_object) return false;
  const term_typ* t = s->term();
  if (t->node() != VIA || t->fixed() || net_fixed(t->net())) return false;
  return mode == 4 || t->net() != maze_net();
}
