#include "interactive/route/edit_widths.h"

#include <algorithm>

#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "interactive/route/command_coords.h"
#include "runtime/command_registry.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "undo/command_brackets.h"
#include "undo/irt_state_undo.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// The width in effect for the state now.
int32_t width_in_effect(const irt_edit_state* s) {
  return s->edit_width > 0 ? s->edit_width : irt_default_width(s->layer);
}

// Every edit state of the chain, made current in turn; the current state
// is put back afterwards.
template <class Visit>
void for_each_state(Visit visit) {
  irt_edit_state* const was = irt_state_p;
  const int32_t was_pos = irt_state_pos;
  const bool was_rules = irt_state_set_rules;
  for (irt_edit_state* s = irt_globals().edit_state; s; s = s->next) {
    if (s->wire_status != 1) continue;
    irt_set_state_ptr(s, s->index, false);
    visit(s);
  }
  irt_set_state_ptr(was, was_pos, was_rules);
}

// Runs the width change over every active state in one undoable command;
// a refusal (non-zero) takes back what the states got before it.
template <class Change>
int width_command(const char* name, Change change) {
  if (!irt_globals().edit_state) return 0;
  begin_irt_command(name, false);
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  const int refused = change();
  if (refused) restore_checkpoint(cp);
  else release_checkpoint(cp);
  finish_irt_command();
  return 0;
}

// The picked shape of a pin-like terminal, if the state was picked there.
const shape_typ* picked_pin_shape(const irt_edit_state* s) {
  const shape_typ* p = s->pick_shape;
  if (!p || p->objKind() != OBJ_TERM) return nullptr;
  const auto* t = static_cast<const term_typ*>(p->p_object);
  return t && t->isMetalPinOrSmd() ? p : nullptr;
}

int use_wire_width(const char* name) {
  return width_command(name, [] {
    int refused = 0;
    for_each_state([&](irt_edit_state* s) {
      if (refused) return;
      const shape_typ* p = s->pick_shape;
      if (!s->current_term || !p || p->objKind() != OBJ_WIRE) {
        emit_message("pickWireWidthNotSet");
        refused = 1;
      } else if (s->draw_wire) {
        emit_message("mustChangeWidthAfterPick");
        refused = 1;
      } else {
        const int32_t w = static_cast<const wire_typ*>(p->p_object)->width;
        irt_set_edit_width(w, 5);
        emit_message("usingWireWidth", format_dbu(w));
      }
    });
    return refused;
  });
}

int use_pin_edge(const char* name, bool wide) {
  return width_command(name, [wide] {
    int refused = 0;
    for_each_state([&](irt_edit_state* s) {
      if (refused) return;
      const shape_typ* p = s->current_term ? picked_pin_shape(s) : nullptr;
      if (!p) {
        emit_message("pickPinWidthNotSet");
        refused = 1;
      } else if (s->draw_wire) {
        emit_message("mustChangeWidthAfterPick");
        refused = 1;
      } else {
        const int32_t dx = p->xhi - p->xlo, dy = p->yhi - p->ylo;
        const int32_t w = wide ? std::max(dx, dy) : std::min(dx, dy);
        irt_set_edit_width(w, 4);
        emit_message(wide ? "usingPinWide" : "usingPinNarrow", format_dbu(w));
      }
    });
    return refused;
  });
}

int use_width(const char* name, int32_t asked) {
  return width_command(name, [asked] {
    int refused = 0, changed = 0;
    int32_t shown = asked;
    for_each_state([&](irt_edit_state* s) {
      if (refused) return;
      if (!s->current_term) {
        emit_message("mustChangeWidthAfterPick");
        refused = 1;
        return;
      }
      const int32_t w = asked > 0 ? asked : irt_default_width(s->layer);
      shown = w;
      if (w == width_in_effect(s)) return;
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
    for_each_state([&](irt_edit_state* s) {
      if (refused) return;
      if (!s->current_term) {
        refused = 1;
        return;
      }
      const int32_t w = irt_default_width(s->layer);
      if (w == width_in_effect(s)) return;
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

int edit_use_wire_width_command(const char*) { return use_wire_width("edit_use_wire_width"); }
int edit_use_pin_wide_command(const char*) { return use_pin_edge("edit_use_pin_wide", true); }
int edit_use_pin_narrow_command(const char*) { return use_pin_edge("edit_use_pin_narrow", false); }
int edit_use_default_width_command(const char*) { return use_default_width("edit_use_default_width"); }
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

void install_edit_width_commands() {
  add_cmd("edit_use_wire_width", 0, edit_use_wire_width_command, 2);
  add_cmd("edit_use_width", 0, edit_use_width_command, 2);
  add_cmd("edit_use_default_width", 0, edit_use_default_width_command, 2);
  add_cmd("edit_use_pin_wide", 0, edit_use_pin_wide_command, 2);
  add_cmd("edit_use_pin_narrow", 0, edit_use_pin_narrow_command, 2);
}
