// Undo records of keepouts.
#include "undo/undo_keepouts.h"

#include <cstdio>

#include "database/figures/keepout_simplify.h"
#include "database/net.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"
#include "undo/undo_records.h"

namespace {
struct rec_simplify {
  uint32_t type;
  uint32_t component;
  shape_typ* shapes;
};
}  // namespace

bool record_keepout_swap(place_typ* c, shape_typ* old) {
  if (auto* r = undo_reserve<rec_simplify>(UT_UnSimplifyKeepouts, 16)) {
    r->component = uid(c);
    r->shapes = old;
    return true;
  }
  return false;
}

void record_keepout_net_created(net_typ* net) {
  if (!net || !ZORUndo_recording_active) return;
  // The net first: undo replays backwards, so it goes last, once nothing
  // names it.
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnCreateSpecialNet, 8)) r->id = ptr_to_undo_id(net);
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (auto* r = undo_reserve<undo_rec_id>(UT_UnCreateKeepoutTerminal, 8)) r->id = ptr_to_undo_id(t);
    irtu_register_term_shapes(t, t->shape && t->shape->zoned());
  }
}

// Each record owns its chain: an undo attaches a copy of it, so that the
// record serves every later undo as well.
void register_simplify_undo_types() {
  KV_UNDO_REGISTER(
      UT_UnSimplifyKeepouts, 16, rec_simplify,
      [](FILE* f, const void* r) {
        auto* x = static_cast<const rec_simplify*>(r);
        out_fprintf(f, "pplace=%d pshape=%d\n", x->component, x->shapes ? uid(x->shapes) : 0);
      },
      [](void* r) {
        auto* x = static_cast<rec_simplify*>(r);
        place_typ* c = undo_object<place_typ>(x->component);
        if (!c) return;
        delete_shape_chain(swap_keepout_chain(c, copy_shape_list(x->shapes)), false);
        repaint_view(2);
      },
      [](void* r) {
        auto* x = static_cast<rec_simplify*>(r);
        delete_shape_chain(x->shapes, false);
        x->shapes = nullptr;
      });
}
