#include "interactive/route/edit_widths.h"

#include <algorithm>
#include <cstdlib>

#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "interactive/route/command_coords.h"
#include "interactive/route/irt_command.h"
#include "interactive/edit/irt_commands.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/irt_state_undo.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// Runs the width change over every active state in one routing command;
// a refusal (non-zero) takes back what the states got before it.
template <class Change>
int width_command(const char* name, Change change) {
  // Nothing picked: nothing to change, and undo still reaches the
  // commands before.
  if (!irt_globals().edit_state) {
    declare_undo_neutral();
    return 0;
  }
  irt_run_command(name, change);
  return 0;
}

// What a width taken from the pick is taken from.
enum class picked_edge { wire, pin_wide, pin_narrow };

// The width of what the state was picked on: the picked wire's, or the
// wide or narrow edge of the picked pin-like pad; 0 when the pick is not
// of that kind.
int32_t picked_width(const irt_edit_state* s, picked_edge edge) {
  const shape_typ* p = s->current_term ? s->pick_shape : nullptr;
  if (!p || !p->p_object) return 0;
  if (edge == picked_edge::wire)
    return p->objKind() == OBJ_WIRE ? static_cast<const wire_typ*>(p->p_object)->width : 0;
  if (p->objKind() != OBJ_TERM || !static_cast<const term_typ*>(p->p_object)->isMetalPinOrSmd()) return 0;
  const int32_t dx = p->xhi - p->xlo, dy = p->yhi - p->ylo;
  return edge == picked_edge::pin_wide ? std::max(dx, dy) : std::min(dx, dy);
}

// The width of the pick for every active state, before any segment is
// drawn from it.
int use_picked_width(const char* name, picked_edge edge) {
  const bool wire = edge == picked_edge::wire;
  const char* used = wire ? "usingWireWidth" : edge == picked_edge::pin_wide ? "usingPinWide" : "usingPinNarrow";
  return width_command(name, [&] {
    int refused = 0;
    irt_visit_active_states(false, [&](irt_edit_state* s) {
      if (refused) return;
      const int32_t w = picked_width(s, edge);
      if (w <= 0) {
        emit_message(wire ? "pickWireWidthNotSet" : "pickPinWidthNotSet");
        refused = 1;
      } else if (s->draw_wire) {
        emit_message("mustChangeWidthAfterPick");
        refused = 1;
      } else {
        irt_set_edit_width(w, wire ? 5 : 4);
        emit_message(used, format_dbu(w));
      }
    });
    return refused;
  });
}

int use_width(const char* name, int32_t asked) {
  return width_command(name, [asked] {
    int refused = 0, changed = 0;
    int32_t shown = asked;
    irt_visit_active_states(false, [&](irt_edit_state* s) {
      if (refused) return;
      if (!s->current_term) {
        emit_message("mustChangeWidthAfterPick");
        refused = 1;
        return;
      }
      const int32_t w = asked > 0 ? asked : irt_default_width(s->layer);
      shown = w;
      if (w == irt_edit_width(0, s->cur_x, s->cur_y)) return;
      irt_set_edit_width(w, 2);
      // The next click starts a wire of the new width.
      irt_set_draw_wire(nullptr);
      emit_message("usingWidth", format_dbu(w));
      ++changed;
    });
    if (!refused && !changed) {
      emit_message("noUseWidth", format_dbu(shown));
      refused = 1;
    }
    return refused;
  });
}

int use_default_width(const char* name) {
  return width_command(name, [] {
    int refused = 0, changed = 0;
    irt_visit_active_states(false, [&](irt_edit_state* s) {
      if (refused) return;
      if (!s->current_term) {
        refused = 1;
        return;
      }
      const int32_t w = irt_default_width(s->layer);
      if (w == irt_edit_width(0, s->cur_x, s->cur_y)) return;
      irt_set_edit_width(w, 1);
      irt_set_draw_wire(nullptr);
      emit_message("usingDefaultWidth", format_dbu(w));
      ++changed;
    });
    if (refused || !changed) {
      emit_message("noUseDefaultWidth");
      refused = 1;
    }
    return refused;
  });
}

int edit_use_wire_width_command(const char*) { return use_picked_width("edit_use_wire_width", picked_edge::wire); }
int edit_use_pin_wide_command(const char*) { return use_picked_width("edit_use_pin_wide", picked_edge::pin_wide); }
int edit_use_pin_narrow_command(const char*) {
  return use_picked_width("edit_use_pin_narrow", picked_edge::pin_narrow);
}
int edit_use_default_width_command(const char*) { return use_default_width("edit_use_default_width"); }
// The route takes the pad's own extent across the way it leaves the pad,
// whichever way that is (a width of -2); a developer's tool.
int edit_use_pin_width_command(const char*) {
  if (!trace_output_on) {
    out_printf("## edit_use_pin_width only available with engineering password\n");
    return 1;
  }
  return width_command("edit_use_pin_width", [] {
    int refused = 0;
    irt_visit_active_states(false, [&](irt_edit_state* s) {
      if (refused) return;
      if (s->draw_wire || picked_width(s, picked_edge::pin_wide) <= 0) {
        emit_message("pickPinWidthNotSet");
        refused = 1;
        return;
      }
      irt_set_edit_width(-2, 4);
    });
    return refused;
  });
}
int edit_use_width_command(const char*) {
  int32_t w = 0;
  if (!read_command_coord(&w)) {
    emit_message("cmdSyntaxError");
    return 1;
  }
  return use_width("edit_use_width", w);
}

}  // namespace

int32_t irt_default_width(int layer) {
  const irt_edit_state* s = irt_state_p;
  if (s && s->template_wire && s->template_wire->width > 0) return s->template_wire->width;
  const layer_typ* l = layer_record(layer);
  return l && l->current_width > 0 ? l->current_width : 1;
}

int32_t irt_edit_width(int layer, int32_t x, int32_t y) {
  const irt_edit_state* s = irt_state_p;
  if (!s) return irt_default_width(layer);
  const int own = s->layer;
  if (layer == 0) layer = own;
  if (s->edit_width == -2) {
    // The pad's extent across the way the route leaves it.
    const shape_typ* p = s->pick_shape;
    if (p && p->p_object && p->objKind() == OBJ_TERM && static_cast<const term_typ*>(p->p_object)->isMetalPinOrSmd()) {
      const bool across_x = std::abs(int64_t(x) - s->cur_x) > std::abs(int64_t(y) - s->cur_y);
      return across_x ? p->yhi - p->ylo : p->xhi - p->xlo;
    }
    return irt_default_width(layer);
  }
  // A width chosen holds on the state's own layer; none chosen yet (-1)
  // is the default there too.
  if (layer == own && s->edit_width > 0) return s->edit_width;
  return irt_default_width(layer);
}

bool irt_less_than_half_width(int32_t d) { return d < irt_edit_width(0, 0, 0) / 2.0; }

void install_edit_width_commands() {
  irt_set_handler("edit_use_wire_width", edit_use_wire_width_command);
  irt_set_handler("edit_use_width", edit_use_width_command);
  irt_set_handler("edit_use_default_width", edit_use_default_width_command);
  irt_set_handler("edit_use_pin_wide", edit_use_pin_wide_command);
  irt_set_handler("edit_use_pin_narrow", edit_use_pin_narrow_command);
  irt_set_handler("edit_use_pin_width", edit_use_pin_width_command);
}
