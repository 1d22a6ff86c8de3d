// Record type of a component's keepout chain replaced by simplification.
#include "undo/undo_keepouts.h"

#include <cstdio>

#include "database/figures/keepout_simplify.h"
#include "database/shapes/shape_chains.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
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
