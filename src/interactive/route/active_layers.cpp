#include "interactive/route/active_layers.h"

#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "interactive/route/click_route.h"
#include "interactive/route/edit_widths.h"
#include "interactive/route/irt_command.h"
#include "interactive/route/pick_layers.h"
#include "reader/command_words.h"
#include "interactive/edit/irt_commands.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "undo/irt_state_undo.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

bool routing_layer(int z) {
  const layer_typ* l = layer_record(z);
  return l && (l->kind_flags & layer_kind_bits::kSignal) && !(l->kind_flags & layer_kind_bits::kPower);
}

bool enabled(int z) { return routing_layer(z) && layer_enabled_for_routing(layer_record(z)); }

// The layer pair changes and every wire under routing goes on on the new
// current layer.  The states' layers are recorded one by one, so that undo
// gives each back as it was.
void set_layers(int z1, int z2) {
  irt_set_current_layer(z1, z2, false);
  irt_visit_active_states(false, [z1](irt_edit_state*) { irt_set_state_layer(z1); });
}

// Every active state starts its next run in the new layer's default width.
void default_widths() {
  irt_visit_active_states(true, [](irt_edit_state*) { irt_set_edit_width(irt_default_width(irt_globals().z1), 1); });
}

int edit_active_layer_command(const char*) {
  char name[kTokenBuffer];
  if (!next_word(name)) {
    emit_message("cmdSyntaxError");
    return 1;
  }
  const int z = irt_routing_layer_named(name), old = irt_globals().z1;
  if (!z) {
    emit_message("layerNotFound", name);
    return 1;
  }
  if (z != old && !irt_layer_usable(z)) {
    // A refusal changes nothing: undo still reaches the commands before.
    declare_undo_neutral();
    emit_message("activeLayerInUse");
    return 0;
  }
  irt_run_command("edit_active_layer", [&] {
    set_layers(z, z == old ? irt_globals().z2 : old);
    default_widths();
    return 0;
  });
  return 0;
}

// The next enabled layer up or down from the current one, wrapping round
// the routing layers; the current one when there is none other.
int next_enabled_layer(bool up) {
  const int n = design_layer_count, start = irt_globals().z1;
  if (n <= 0) return start;
  int z = start;
  for (int i = 0; i < n; ++i) {
    z = up ? (z >= n ? 1 : z + 1) : (z <= 1 ? n : z - 1);
    if (z == start) break;
    if (enabled(z) && irt_layer_usable(z)) return z;
  }
  return start;
}

// The layer becomes the current one, the alternate stays, in one routing
// command.
void keep_alternate(const char* name, int z) {
  irt_run_command(name, [&] {
    set_layers(z, irt_globals().z2);
    return 0;
  });
}

int rotate_layer(bool up) {
  const int z = next_enabled_layer(up);
  if (z == irt_globals().z1) {
    // A refusal changes nothing: undo still reaches the commands before.
    declare_undo_neutral();
    emit_message("noSuitableRotateLayer");
    return 0;
  }
  keep_alternate(up ? "edit_rotate_layer_up" : "edit_rotate_layer_down", z);
  return 0;
}

int shift_layer(bool up) {
  const char* name = up ? "edit_shift_layer_up" : "edit_shift_layer_down";
  const int from = irt_globals().z1;
  int z = 0;
  for (int i = up ? from + 1 : from - 1; i >= 1 && i <= design_layer_count; i += up ? 1 : -1)
    if (enabled(i)) {
      z = i;
      break;
    }
  if (!z) {
    // A refusal changes nothing: undo still reaches the commands before.
    declare_undo_neutral();
    emit_message(up ? "noSuitableShiftLayerUp" : "noSuitableShiftLayerDown", layer_name(from));
    return 0;
  }
  const term_typ* t = irt_route_end();
  if (t && !(t->zlo < z && z < t->zhi)) {
    // The route's end does not reach the layer: a via to it, as a click
    // on the current point with the layer as the via's other side.
    irt_route_via_to_layer(name, z);
    return 0;
  }
  keep_alternate(name, z);
  return 0;
}

int edit_rotate_layer_up_command(const char*) { return rotate_layer(true); }
int edit_rotate_layer_down_command(const char*) { return rotate_layer(false); }
int edit_shift_layer_up_command(const char*) { return shift_layer(true); }
int edit_shift_layer_down_command(const char*) { return shift_layer(false); }

}  // namespace

int irt_routing_layer_named(const char* name) {
  const layer_typ* l = find_layer(name);
  if (!l || !routing_layer(l->index) || layer_record(l->index) != l) return 0;
  return l->index;
}

void install_active_layer_commands() {
  irt_set_handler("edit_active_layer", edit_active_layer_command);
  irt_set_handler("edit_rotate_layer_up", edit_rotate_layer_up_command);
  irt_set_handler("edit_rotate_layer_down", edit_rotate_layer_down_command);
  irt_set_handler("edit_shift_layer_up", edit_shift_layer_up_command);
  irt_set_handler("edit_shift_layer_down", edit_shift_layer_down_command);
}

void irt_orient_state_wires() {
  irt_edit_state* s = irt_state_p;
  if (!s || !s->current_term) return;
  // The draw wire is left as it lies: it grows at its end, which is the
  // current terminal, and turned round it would start a new wire per click.
  wire_typ* w = s->guide_wire;
  if (w && w->termTo() == s->current_term && w->termFrom() != s->current_term) irtu_WireInvert(w);
}

int irt_reattach_guide_wire(term_typ* back_to) {
  irt_edit_state* s = irt_state_p;
  if (!s || !s->guide_wire || !s->current_term) return 0;
  term_typ* const to = back_to ? back_to : s->pick_term;
  term_typ* const at = s->current_term;
  if (!to || to == at) return 0;
  wire_typ* w = s->guide_wire;
  int moved = 0;
  if (w->termFrom() == at) {
    irtu_WireSetTermfrom(w, to, true, true);
    moved |= kGuideStartMoved;
  }
  if (w->termTo() == at) {
    irtu_WireSetTermto(w, to, true, true);
    moved |= kGuideEndMoved;
  }
  if (moved && w->termFrom() == w->termTo()) to->rebuildLinks();
  return moved;
}
