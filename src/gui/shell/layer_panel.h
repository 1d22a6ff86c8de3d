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
struct term_typ;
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

// The add-via forms: one column per via that interactive routing may drop
// now (in via-list order; one column holding them all while interactive
// global routing runs), one row per routing layer, and in each cell the
// largest pad the column's vias have on the row's layer (0: none reaches
// it).
struct layer_panel_vias {
  std::vector<term_typ*> vias;
  std::vector<layer_typ*> layers;            // the routing layers, then the power planes
  std::vector<std::vector<int32_t>> cells;   // [row][column]
  std::vector<bool> reached;                 // a via of some column reaches the row
};
layer_panel_vias layer_panel_via_matrix();
// The picture of a cell among all cells: "via0" for none, then "via2" to
// "via8" by the four smallest distinct sizes, "via10" beyond.
const char* via_size_bitmap(int32_t cell, const std::vector<std::vector<int32_t>>& cells);
// A click on a row of an add-via form (closed first): a via from the
// active layer to the row's layer, the one interactive routing takes for
// the pair, or the via of the column when one is given (>= 0).
void layer_via_clicked(const char* form, const layer_typ* layer, bool rotated, int column);

// The form language's "layers" widget: the panel column, named "layers";
// in via mode the rows of the add-via forms.
ZORWFormObject* build_layer_panel(gui_form* form, ZORWManager* parent, bool via, bool rotated);
// Registers the builder with the form reader and the built-in forms
// "layers", "add_via" and "add_via_rotated" that show the panel.
void install_layer_panel();

// The panel's own answers to the display hooks (install_display_hooks).
namespace gui_display {
void set_layer_enable_toggle(layer_typ* layer, bool on);
void set_layer_view_toggle(layer_typ* layer, bool on);
// "<id>_select" := on or off.
void set_layer_select_toggle(layer_typ* layer, bool on);
bool layer_visible(const layer_typ* layer);
// Recolours the open panels after the colours changed.
void layer_panel_refresh();
}  // namespace gui_display
