// The layer panel: one row per routing layer and per shown display layer,
// each with its label, enable marker, setup button, select and view
// toggles and routing-direction choice, under a row "All Signal Layers"
// that acts on every routing layer.  The panel never changes the design
// itself: each click is a command line (journalled, so a replay does the
// same), and the panel follows the GUI variables the commands set, named
// from the layer's row ID ("<id>_view", "<id>_select", "<id>_enable",
// "<id>_direction").  Layers start enabled and shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The switches and layer_visible, which the lower floors use too, are in
// the display hooks.
#include "runtime/display_hooks.h"

class ZORWFormObject;
class ZORWManager;
struct gui_form;

bool layer_enabled(const layer_typ* layer);
// Every layer back to enabled and shown (a new design, tests).
void reset_layer_panel();

// The name a layer shows under: its own, or for a built-in display layer
// the catalogue's name for it ("<name>LayerName" with the design's
// technology word, else without) followed by "_", else its own name
// followed by "_".
std::string layer_gui_name(const layer_typ* layer);
// The text without its "." and blank characters: the row ID of a layer is
// that of its GUI name, and its GUI variables are named from it.
std::string layer_gui_id(const std::string& text);
// "<id>_select" := on or off.
void set_layer_select_toggle(layer_typ* layer, bool on);
// "<id>_direction" := the direction code.
void set_layer_direction_toggle(layer_typ* layer, int code);

struct layer_panel_row {
  layer_typ* layer = nullptr;
  std::string name;  // the display name (GUI name)
  std::string id;
  uint32_t rgb = 0;
  bool view = true, select = false;
  int direction = 0;
  // A signal row has an enable marker and a direction choice; power rows
  // and display rows have neither.
  bool signal = false, enable = false;
  bool routing = false;
};
// The rows in panel order: the routing layers in layer order, then the
// display layers the panel shows.
std::vector<layer_panel_row> layer_panel_rows();

// What the panel's controls run, each through run_command.
void layer_view_clicked(const layer_typ* layer, bool on);
void layer_select_clicked(const layer_typ* layer, bool on);
void layer_direction_chosen(const layer_typ* layer, int code);
void layer_setup_clicked(const layer_typ* layer);
void layer_marker_clicked(const layer_typ* layer);
void all_layers_view(bool on);
void all_layers_select(bool on);
void all_layers_enable(bool on);
// The direction choices' words ("nolayer" ... "n_diag", codes 0 to 6) and
// the direction command's word of a code (1 to 7; none for others).
const char* layer_direction_item(int code);
const char* layer_direction_word(int code);

// The form language's "layers" widget: the panel column, named "layers".
// The via mode of the add-via forms is not built: it gives none.
ZORWFormObject* build_layer_panel(gui_form* form, ZORWManager* parent, bool via, bool rotated);
// Registers the builder with the form reader and the built-in form
// "layers" that shows the panel.
void install_layer_panel();

// The panel's own answers to the display hooks (install_display_hooks).
namespace gui_display {
void set_layer_enable_toggle(layer_typ* layer, bool on);
void set_layer_view_toggle(layer_typ* layer, bool on);
bool layer_visible(const layer_typ* layer);
// Recolours the open panels after the colours changed.
void layer_panel_refresh();
}  // namespace gui_display
