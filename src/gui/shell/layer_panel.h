// The layer panel: per layer an enable switch (the layer takes part in
// interactive editing) and a view switch (the layer is shown), each
// mirrored in a GUI variable named after the layer ("<name>_enable",
// "<name>_view").  Layers start enabled and shown.
#pragma once

// The switches and layer_visible, which the lower floors use too, are in
// the display hooks.
#include "runtime/display_hooks.h"

bool layer_enabled(const layer_typ* layer);
// Every layer back to enabled and shown (a new design, tests).
void reset_layer_panel();

// The panel's own answers to the display hooks (install_display_hooks).
namespace gui_display {
void set_layer_enable_toggle(layer_typ* layer, bool on);
void set_layer_view_toggle(layer_typ* layer, bool on);
bool layer_visible(const layer_typ* layer);
}  // namespace gui_display
