/*
 * Shows one row per layer with its view, select, enable and direction controls, and offers the
 * vias that can lead to another layer. A click changes no layer here: it is turned into a command
 * line such as vset, sset or edit_enable_layer, and the row then reads the layer again. The toggle
 * setters record view and enable in two sets and publish GUI variables named after the layer. Rows
 * watch those variables while they live, so a change made elsewhere reaches the widgets too.
 * reset_layer_panel brings sets and variables back to shown and enabled for a new design.
 */
#include "gui/shell/layer_panel.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "checks/check_types.h"
#include "checks/conflict_check.h"
#include "database/display/colour_table.h"
#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "gui/draw/view_colours.h"
#include "gui/shell/command_line.h"
#include "gui/toolkit/bitmaps.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/form_window.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/managers.h"
#include "gui/toolkit/text_metrics.h"
#include "runtime/config_sources.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "route/fanout/via_table.h"
#include "undo/igr_shapes.h"

namespace {

// A layer is listed here only while it is off, so one never heard of counts as enabled and shown.
// The keys are record addresses: a later record at the same address would inherit the state unless
// reset_layer_panel had cleared the sets.
std::set<const layer_typ*> disabled, hidden;

// The view and enable variables left "off": a new design starts with its
// layers shown and enabled, and so must they.
std::set<std::string> switched_off;

// The variable is the layer's id plus the suffix: a design layer "Top 1.A" with "_view" sets
// "Top1A_view". Only "_view" and "_enable" are remembered when off, so a reset leaves "_select"
// and "_direction" as they were. A nameless layer publishes nothing.
void publish(const layer_typ* layer, const char* suffix, const char* value) {
  if (!layer || !layer->name) return;
  const std::string name = layer_gui_id(layer_gui_name(layer)) + suffix;
  if (std::strcmp(suffix, "_view") == 0 || std::strcmp(suffix, "_enable") == 0) {
    if (std::strcmp(value, "off") == 0) switched_off.insert(name);
    else switched_off.erase(name);
  }
  gui_set_variable(name.c_str(), value, nullptr, 2);
}

int run_line(const std::string& line) { return run_command(line.c_str()); }

// Only the power bit is tested, so a layer of any other kind counts as a signal layer.
bool is_signal_layer(const layer_typ* l) { return !(l->kind_flags & layer_kind_bits::kPower); }

// Display layers the panel leaves out.
bool left_out(const layer_typ* l) {
  // A missing name becomes the empty text, which matches none of the names below, so such a layer
  // is not left out here.
  const char* n = l->name ? l->name : "";
  static const char* const kNever[] = {"histogram", "density", "signal", "force_vector"};
  for (const char* k : kNever)
    if (strcasecmp(n, k) == 0) return true;
  if (strcasecmp(n, is_ic_mode() ? "IC" : "PCB") == 0) return true;
  // Case counts in this comparison, unlike the others in the function.
  if (std::strcmp(n, "power") == 0) return true;
  // Each mode drops one of the pair: IC mode leaves out place_back and keeps RowColumn, the other
  // mode does the reverse.
  return strcasecmp(n, is_ic_mode() ? "place_back" : "RowColumn") == 0;
}

// The colour slot a display layer's row shows, by the object kind it
// stands for; -1 for the panel's default colour.
int display_slot(const layer_typ* l) {
  using namespace colour_category;
  struct entry {
    const char* name;
    int slot;
  };
  // The keys are the layers' own names, not the display names the panel shows; case is ignored.
  static const entry kSlots[] = {
      {"via", kVias},          {"Pin", kPin},
      {"grid", kGridWiring},   {"site", kSite},
      {"Unroute", kGuide},     {"keepout", kKeepouts},
      {"via_grid", kGridVia},  {"rowcolumn", kRowColumn},
      {"poly_wire", kPolyWire}, {"place_back", kComponentBack},
      {"place_grid", kGridPlace}, {"manuf_grid", kGridManuf},
      {"place_front", kComponentFront}, {"place_error", kErrorPlacement},
      {"Place_Major_Grid", kGridMajorPlace}, {"Route_Major_Grid", kGridMajorRoute},
  };
  for (const entry& e : kSlots)
    if (l->name && strcasecmp(l->name, e.name) == 0) return e.slot;
  return -1;
}

// The colour that reads on the background.
uint32_t default_foreground() {
  const uint32_t bg = slot_rgb(colour_category::kBackground);
  // The three channels add up to 0 to 765 and the limit is 384. White gives 765 and so black text;
  // the middle grey 0x808080 gives exactly 384, which is not above the limit, and so white text.
  const int light = ((bg >> 16) & 0xFF) + ((bg >> 8) & 0xFF) + (bg & 0xFF);
  return light > 3 * 128 ? 0x000000 : 0xFFFFFF;
}

// The display names whose rows have no select toggle.
bool without_select(const std::string& shown) {
  // These are display names without the trailing mark, compared with case, so callers strip the
  // mark first.
  static const char* const kNames[] = {"Gcell", "Grid", "Labels", "Marker", "Manufacturing Grid", "Origin",
                                       "Placement Error", "Place Grid", "Place Major Grid", "Power Pins",
                                       "Route Major Grid", "Routing Error", "Site", "Via Grid", "Wire Grid"};
  for (const char* n : kNames)
    if (shown == n) return true;
  return false;
}

// The display name decides whether a row gets a setup button, the layer's own name which command
// the button runs. A new entry needs both, or the button is missing or does nothing.
struct setup_entry {
  const char* shown;
  const char* layer;
  const char* command;
};
constexpr setup_entry kSetup[] = {
    {"Guides", "Unroute", "popup unroute"},
    {"Labels", "Component_Labels", "popup view_comp_labels"},
    {"Manufacturing Grid", "Manuf_Grid", "setup_form popup_dsn_grid_tbls design_grid dg_manuf"},
    {"Place Grid", "Place_Grid", "setup_form popup_dsn_grid_tbls design_grid dg_place"},
    {"Place Major Grid", "Place_Major_Grid", "popup display_grid"},
    {"Route Major Grid", "Route_Major_Grid", "popup display_grid"},
    {"Site", "Site", "setup_form popup_dsn_grid_tbls design_grid dg_place"},
    {"Wire Grid", "Grid", "setup_form popup_dsn_grid_tbls design_grid dg_wire"},
    {"Via Grid", "Via_Grid", "setup_form popup_dsn_grid_tbls design_grid dg_via"},
};

// Built-in layers carry a final "_" in their display name, which must not be seen on the label or
// in the name tables. One mark at most goes: "Site_" becomes "Site".
std::string without_trailing_mark(std::string s) {
  if (!s.empty() && s.back() == '_') s.pop_back();
  return s;
}

bool has_setup(const std::string& shown) {
  for (const setup_entry& e : kSetup)
    if (without_trailing_mark(shown) == e.shown) return true;
  return false;
}

bool layer_selected(const layer_typ* l) { return (l->flags & layer_flags::kFlag0) != 0; }

// The layer that stays enabled when all are turned off: the one the
// active_layer variable names while it is an enabled signal layer, else the
// first enabled signal layer.
const layer_typ* kept_layer() {
  // The text belongs to this function and is freed as soon as the layer is looked up; only the
  // layer pointer is used after that.
  char* named = gui_get_variable_string("active_layer", 0);
  const layer_typ* active = named ? find_design_layer(named) : nullptr;
  free_string(named);
  if (active && layer_enabled(active) && is_signal_layer(active)) return active;
  // Layers are tried from number 1 upwards, so the lowest enabled signal layer wins. With none
  // enabled the result is null and all_layers_enable spares no layer.
  for (int z = 1; z <= design_layer_count; ++z)
    if (const layer_typ* l = layer_record(z); l && is_signal_layer(l) && layer_enabled(l)) return l;
  return nullptr;
}

}  // namespace

// -- names and variables ----------------------------------------------------------------------

std::string layer_gui_id(const std::string& text) {
  // Dots and blanks are dropped, as in "Wiring Polygons_" giving "WiringPolygons_". Row ids and
  // the names publish sets both come from here, which is what lets a row watch the right
  // variables.
  std::string out;
  for (char ch : text)
    if (ch != '.' && ch != ' ') out += ch;
  return out;
}

// Design layers show their own name. A built-in one is looked up in the messages, first for the
// current mode and then for both: "Grid" outside IC mode tries "gridLayerNamePCB", then
// "gridLayerName", and falls back to "Grid_".
std::string layer_gui_name(const layer_typ* layer) {
  if (!layer || !layer->name) return {};
  const std::string own = layer->name;
  // A built-in name of more than 30 characters is returned as it is, without message lookup and
  // without the mark.
  if (!layer->builtIn() || own.size() > 30) return own;
  std::string key;
  for (char ch : own) key += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  key += "LayerName";
  for (const std::string& k : {key + (is_ic_mode() ? "IC" : "PCB"), key}) {
    if (char* text = message_text_if_defined(k.c_str())) {
      // The text is copied before the message string is freed.
      std::string shown = text;
      free_string(text);
      return shown + "_";
    }
  }
  return own + "_";
}

// Only the variable changes; the selection itself is the flag in the layer record that
// layer_selected reads.
void gui_display::set_layer_select_toggle(layer_typ* layer, bool on) {
  publish(layer, "_select", on ? "on" : "off");
}

// The code travels as decimal text, "2" for 2, and row_box::follow turns it back into a number.
void set_layer_direction_toggle(layer_typ* layer, int code) { publish(layer, "_direction", std::to_string(code).c_str()); }

void gui_display::set_layer_enable_toggle(layer_typ* layer, bool on) {
  if (!layer) return;
  // The set changes before the variable is published, so code reacting to the variable already
  // gets the new answer from layer_enabled.
  if (on) disabled.erase(layer);
  else disabled.insert(layer);
  publish(layer, "_enable", on ? "on" : "off");
}

// A null layer counts as not enabled, which spares callers a test of their own.
bool layer_enabled(const layer_typ* layer) { return layer && !disabled.contains(layer); }

// The selection flag is not touched by hiding. A selected layer publishes "_select" off when
// hidden and on again when shown, since the last step combines the new view state with the flag.
void gui_display::set_layer_view_toggle(layer_typ* layer, bool on) {
  if (!layer) return;
  publish(layer, "_view", on ? "on" : "off");
  // The wiring polygons' own check follows their display: shown, their
  // conflicts are found again; hidden, their markers go.
  if (layer_gui_id(layer_gui_name(layer)) == "WiringPolygons_" && check_type_on(check_bit::kPolygonWire))
    check_wiring_polygons(on);
  if (on) hidden.erase(layer);
  else hidden.insert(layer);
  // The view draws the layers whose flag is set.
  layer->visible = on ? 1 : 0;
  // A hidden layer shows as not selected.
  gui_display::set_layer_select_toggle(layer, on && layer_selected(layer));
}

bool gui_display::layer_visible(const layer_typ* layer) { return layer && !hidden.contains(layer); }

// Clears by address and by variable name only, reading no layer record, so it does not depend on
// the old records still being there.
void reset_layer_panel() {
  disabled.clear();
  hidden.clear();
  // The names are moved to a local set because publish edits switched_off; the loop then runs over
  // a set nobody else changes. The clear is needed since a moved-from set has no guaranteed
  // content.
  const std::set<std::string> names = std::move(switched_off);
  switched_off.clear();
  for (const std::string& n : names) gui_set_variable(n.c_str(), "on", nullptr, 2);
}

// -- the rows -------------------------------------------------------------------------------

std::vector<layer_panel_row> layer_panel_rows() {
  // Design layers come first in layer-number order, then the built-in display layers. Nameless
  // records are skipped in both loops, because commands, ids and variables are all formed from the
  // name.
  std::vector<layer_panel_row> rows;
  for (int z = 1; z <= design_layer_count; ++z) {
    layer_typ* l = layer_record(z);
    if (!l || !l->name) continue;
    layer_panel_row r;
    r.layer = l;
    r.name = layer_gui_name(l);
    r.id = layer_gui_id(r.name);
    r.rgb = slot_rgb(layer_range_slot(z, z));
    r.view = gui_display::layer_visible(l);
    r.select = layer_selected(l);
    // A direction beyond LAYER_TOLL_WAY is shown as 0, the "nolayer" entry.
    r.direction = l->direction <= LAYER_TOLL_WAY ? l->direction : 0;
    r.signal = is_signal_layer(l);
    // A power layer reports enable as false whatever the disabled set holds; its row has no marker
    // to show it.
    r.enable = r.signal && layer_enabled(l);
    r.routing = true;
    rows.push_back(std::move(r));
  }
  for (int n = 1; n <= builtin_layer_count(); ++n) {
    layer_typ* l = builtin_layer_record(n);
    if (!l || !l->name || left_out(l)) continue;
    layer_panel_row r;
    r.layer = l;
    r.name = layer_gui_name(l);
    r.id = layer_gui_id(r.name);
    const int slot = display_slot(l);
    // The slot is negative for a display layer outside the table; its row then takes black or
    // white, whichever stands out from the background.
    r.rgb = slot >= 0 ? slot_rgb(slot) : default_foreground();
    r.view = gui_display::layer_visible(l);
    r.select = layer_selected(l);
    rows.push_back(std::move(r));
  }
  return rows;
}

// -- the commands ---------------------------------------------------------------------------

const char* layer_direction_item(int code) {
  // The position is the direction code, so the order must not change: 1 is vlayer, 2 hlayer, 3
  // ortho. Code 7 has a command word but no entry here and gives null.
  static const char* const kItems[] = {"nolayer", "vlayer", "hlayer", "ortho", "diag", "p_diag", "n_diag"};
  return code >= 0 && code < 7 ? kItems[code] : nullptr;
}

// Words start at code 1, hence the shift by one: 3 gives "orthogonal". Code 0 means no direction
// and gives null; layer_direction_chosen deals with it before asking.
const char* layer_direction_word(int code) {
  static const char* const kWords[] = {"vertical",          "horizontal",        "orthogonal", "diagonal",
                                       "positive_diagonal", "negative_diagonal", "toll_way"};
  return code >= 1 && code <= 7 ? kWords[code - 1] : nullptr;
}

// Built-in layers need the word "system" after vset, design layers go by name alone. Nothing is
// assumed about the outcome, so the row calls sync afterwards.
void layer_view_clicked(const layer_typ* layer, bool on) {
  if (!layer || !layer->name) return;
  run_line(std::string("vset ") + (layer->builtIn() ? "system " : "") + command_word(layer->name) +
           (on ? " on" : " off"));
  run_command("repaint");
}

void layer_select_clicked(const layer_typ* layer, bool on) {
  if (!layer || !layer->name) return;
  run_line("sset " + command_word(layer->name) + (on ? " on" : " off"));
}

void layer_direction_chosen(const layer_typ* layer, int code) {
  if (!layer || !layer->name) return;
  // In pause mode only a message appears and no command runs; the sync that follows in the row
  // puts the old direction back on show.
  if (pause_mode) {
    emit_message("nocmdPauseMode", "direction");
    return;
  }
  const std::string name = command_word(layer->name);
  // Entry 0 unselects the layer and runs no direction command, so the layer's direction is not set
  // here.
  if (code == 0) {
    run_line("unselect layer " + name);
    return;
  }
  const char* word = layer_direction_word(code);
  if (!word) return;
  // The direction is set first and the layer selected after it, so choosing a direction also
  // selects: code 2 runs "direction", the name and "horizontal", then "select layer" with the
  // name.
  run_line("direction " + name + " " + word);
  run_line("select layer " + name);
}

void layer_setup_clicked(const layer_typ* layer) {
  if (!layer || !layer->name) return;
  for (const setup_entry& e : kSetup)
    if (strcasecmp(layer->name, e.layer) == 0) {
      run_command(e.command);
      return;
    }
}

// The new state comes from layer_enabled, not from the widget. Enabling needs no condition,
// disabling needs another enabled signal layer: of two enabled layers the first can be turned off,
// after which a click on the second only brings the message.
void layer_marker_clicked(const layer_typ* layer) {
  if (!layer || !layer->name) return;
  const std::string name = command_word(layer->name);
  if (!layer_enabled(layer)) {
    run_line("edit_enable_layer " + name + " on");
    return;
  }
  // The design keeps one layer to route on.
  for (int z = 1; z <= design_layer_count; ++z)
    if (const layer_typ* l = layer_record(z); l && l != layer && is_signal_layer(l) && layer_enabled(l)) {
      run_line("edit_enable_layer " + name + " off");
      return;
    }
  emit_message("activeLayerMustHave");
}

// The repaint comes once after the loop, where layer_view_clicked would cause one per layer.
void all_layers_view(bool on) {
  for (int z = 1; z <= design_layer_count; ++z)
    if (const layer_typ* l = layer_record(z); l && l->name)
      run_line("vset " + command_word(l->name) + (on ? " on" : " off"));
  run_command("repaint");
}

void all_layers_select(bool on) {
  for (int z = 1; z <= design_layer_count; ++z)
    if (const layer_typ* l = layer_record(z); l && l->name)
      run_line("sset " + command_word(l->name) + (on ? " on" : " off"));
}

void all_layers_enable(bool on) {
  // A layer is spared only when turning off. It is determined before the command runs, while the
  // enabled states still tell which layer to keep.
  const layer_typ* kept = on ? nullptr : kept_layer();
  std::string names;
  for (int z = 1; z <= design_layer_count; ++z)
    if (const layer_typ* l = layer_record(z); l && l->name && l != kept && is_signal_layer(l))
      names += " " + command_word(l->name);
  // This happens with no named signal layer, or when the spared one is the only one; the command
  // would otherwise run without a layer name. Otherwise a single command takes the whole list, as
  // in "edit_enable_layer A B off".
  if (names.empty()) return;
  run_line("edit_enable_layer" + names + (on ? " on" : " off"));
}

// -- the add-via forms ----------------------------------------------------------------------

namespace {

// Both ends count as reached. The range starts as 0 to 0, which holds no design layer, as these
// are numbered from 1.
bool via_reaches(const term_typ* via, int z) {
  int lo = 0, hi = 0;
  via_size_and_layers(via, nullptr, nullptr, &lo, &hi);
  return z >= lo && z <= hi;
}

// While a route is being drawn only a via that leaves its layer can go at
// its end.
bool route_being_drawn() {
  const irt_global_state& g = irt_globals();
  // The state in mouse_pick takes precedence over edit_state; a route counts as being drawn once
  // the chosen state has a current terminal.
  const irt_edit_state* s = g.mouse_pick ? g.mouse_pick : g.edit_state;
  return s && s->current_term;
}

// The vias interactive routing may drop now, in via-list order (a rotated
// twin stands for its source, which is the user's choice).
std::vector<term_typ*> usable_vias() {
  // A via button keeps only its position in this list, and layer_via_clicked builds the list anew
  // to find the via. Filter and order therefore have to be the same for the form and for the
  // click.
  std::vector<term_typ*> out;
  const bool drawing = route_being_drawn();
  const int z1 = irt_globals().z1;
  for (term_typ* v = first_via_definition(); v; v = v->next_in_list) {
    if (twin_source(v) != v || !v->p_pads || !v->p_pads->usable_as_via) continue;
    if (drawing && !via_reaches(v, z1)) continue;
    out.push_back(v);
  }
  return out;
}

std::string via_name(const term_typ* v) { return v && v->p_pads && v->p_pads->name ? v->p_pads->name : "UNKNOWN"; }

}  // namespace

// Rows are layers, columns are vias, and a cell holds the via's size on the layer, 0 where it has
// none. Plane rows are added after row_of is filled, so they never receive a size or a reached
// mark.
layer_panel_vias layer_panel_via_matrix() {
  layer_panel_vias m;
  m.vias = usable_vias();
  // Maps a layer number to its row. Element 0 is unused as numbers start at 1, and -1 marks a
  // nameless layer, which has no row.
  std::vector<int> row_of(static_cast<size_t>(design_layer_count) + 1, -1);
  for (int z = 1; z <= design_layer_count; ++z)
    if (layer_typ* l = layer_record(z); l && l->name) {
      row_of[static_cast<size_t>(z)] = static_cast<int>(m.layers.size());
      m.layers.push_back(l);
    }
  // The power planes follow the signal layers; no via stops on them.
  for (int k = 1; k <= plane_layer_count; ++k)
    if (layer_typ* l = plane_layer(k); l && l->name) m.layers.push_back(l);
  // Interactive global routing drops whichever via fits: one column.
  const size_t columns = igr_is_active() ? (m.vias.empty() ? 0 : 1) : m.vias.size();
  m.cells.assign(m.layers.size(), std::vector<int32_t>(columns, 0));
  m.reached.assign(m.layers.size(), false);
  for (size_t k = 0; k < m.vias.size(); ++k) {
    // With one shared column the vias fold into column 0, and the largest size on each layer
    // remains.
    const size_t column = columns == 1 && igr_is_active() ? 0 : k;
    const term_typ* v = m.vias[k];
    // Shapes of the via's own take the place of those of its pads. The pads can be read without a
    // test because usable_vias passes only vias that have them.
    const shape_typ* shapes = v->shape ? v->shape : v->p_pads->shapes;
    for (const shape_typ* sh = shapes; sh; sh = sh->next) {
      // A shape on a named layer reference (zlo 0) stands on no layer yet.
      if (sh->isDeleted() || sh->zlo == 0) continue;
      const int32_t height = sh->yhi - sh->ylo, width = sh->xhi - sh->xlo;
      // The mean of height and width, with one half rounded up and the other down so that an odd
      // square keeps its side: 25 by 25 gives 13 + 12 = 25, and 60 high by 40 wide gives 50.
      const int32_t size = (height + 1) / 2 + width / 2;
      // The limit on z keeps the index within row_of when a shape extends above the last design
      // layer.
      for (int z = sh->zlo; z <= sh->zhi && z <= design_layer_count; ++z) {
        const int row = row_of[static_cast<size_t>(z)];
        if (row < 0) continue;
        int32_t& cell = m.cells[static_cast<size_t>(row)][column];
        // Several shapes of a via on one layer count as the largest of them.
        cell = std::max(cell, size);
        m.reached[static_cast<size_t>(row)] = true;
      }
    }
  }
  return m;
}

// The picture is relative to the distinct sizes in the whole matrix, not to a fixed scale, so the
// same via may look different when the choice of vias changes.
const char* via_size_bitmap(int32_t cell, const std::vector<std::vector<int32_t>>& cells) {
  if (cell <= 0) return "via0";
  std::vector<int32_t> sizes;
  for (const auto& row : cells)
    for (int32_t c : row)
      if (c > 0) sizes.push_back(c);
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  // Few sizes spread over the larger pictures, so that one size alone does
  // not look like the smallest via.
  int32_t t[4] = {0, 0, 0, 0};
  // Unused limits stay 0 and never match, since the cell is positive. One size of 20 gives limits
  // 0, 0, 20, 20 and "via6"; sizes 20 and 30 give 0, 20, 20, 30 and so "via4" and "via8".
  switch (sizes.size()) {
    case 0: return "via0";
    case 1: t[2] = t[3] = sizes[0]; break;
    case 2: t[1] = t[2] = sizes[0], t[3] = sizes[1]; break;
    case 3: t[0] = sizes[0], t[1] = sizes[1], t[2] = t[3] = sizes[2]; break;
    // With more than four sizes the four smallest get a picture each and the larger ones share
    // "via10": of 10, 20, 30, 40 and 50, only 50 passes the last limit.
    default: std::copy_n(sizes.begin(), 4, t);
  }
  static const char* const kNames[] = {"via2", "via4", "via6", "via8"};
  for (int k = 0; k < 4; ++k)
    if (cell <= t[k]) return kNames[k];
  return "via10";
}

// A column of 0 or more is a via button, -1 is the row's label, which leaves the choice of via to
// select_via_for_layers.
void layer_via_clicked(const char* form, const layer_typ* layer, bool rotated, int column) {
  if (!layer || !layer->name) return;
  const std::string own = form && *form ? form : (rotated ? "add_via_rotated" : "add_via");
  // The form goes down before the via is looked for, so it is closed even when the click ends in
  // the message that no via fits.
  run_line("popdown_form " + command_word(own.c_str()));
  const std::string to = command_word(layer->name);
  std::string via;
  if (column >= 0) {
    const std::vector<term_typ*> vias = usable_vias();
    via = static_cast<size_t>(column) < vias.size() ? via_name(vias[static_cast<size_t>(column)]) : "UNKNOWN";
  } else {
    // The route may go up or down, so the two layers are put in ascending order: from layer 4 to
    // layer 2 asks for 2 and 4.
    const int z1 = irt_globals().z1, z = layer->index;
    const term_typ* v = select_via_for_layers(std::min(z1, z), std::max(z1, z));
    if (!v) {
      const layer_typ* from = layer_record(z1);
      emit_message("noViaBetweenLayers", from && from->name ? from->name : "", layer->name);
      return;
    }
    via = via_name(v);
  }
  // Interactive global routing is given only the target layer. The test stands after the lookup,
  // so a label click still reports a missing via in this mode.
  if (igr_is_active()) {
    run_line("edit_global_add_via " + to);
    return;
  }
  run_line(std::string(rotated ? "edit_add_rotated_via " : "edit_add_via ") + command_word(via.c_str()) + " " + to);
}

// -- the widgets ----------------------------------------------------------------------------

namespace {

// Runs a function when the widget's value changes.
class change_handler : public ZORWEventHandler {
 public:
  explicit change_handler(std::function<void(ZORWEventMapHolder*)> fn)
      : ZORWEventHandler(ZORW_VALUE_CHANGED, nullptr), fn_(std::move(fn)) {}
  int fire(ZORWEventMapHolder* widget) override {
    fn_(widget);
    return 1;
  }

 private:
  std::function<void(ZORWEventMapHolder*)> fn_;
};

// The handler is allocated because it has to outlive this call, together with whatever its
// function captured.
void on_change(ZORWidgetObject* w, std::function<void(ZORWEventMapHolder*)> fn) {
  w->addHandler(new change_handler(std::move(fn)));
}

// A click on a row's label: its view toggle.
class row_label : public ZORWLabel {
 public:
  row_label(ZORWManager* parent, const char* text, std::function<void()> click)
      : ZORWLabel("label", parent, text), click_(std::move(click)) {}
  int handleCommand(uint32_t command, void*) override {
    // Only a command with zero upper 16 bits is taken as a click; for others 0 is returned and
    // nothing runs.
    if ((command >> 16) != 0) return 0;
    // A greyed row of an add-via form leads nowhere.
    if (isSensitive()) click_();
    return 1;
  }

 private:
  std::function<void()> click_;
};

// A via button of an add-via form's row.
class via_button : public ZORWPixmapButton {
 public:
  // The click function carries the form, layer and column, so the button itself knows nothing
  // about vias.
  via_button(const char* name, ZORWManager* parent, gui_pixmap* picture, std::function<void()> click)
      : ZORWPixmapButton(name, parent, picture), click_(std::move(click)) {}
  int handleCommand(uint32_t command, void*) override {
    if ((command >> 16) != 0) return 0;
    click_();
    return 1;
  }

 private:
  std::function<void()> click_;
};

// A click on the setup button.
class setup_button : public ZORWPushButton {
 public:
  setup_button(ZORWManager* parent, const layer_typ* layer) : ZORWPushButton("...", parent, true), layer_(layer) {
    setName("setup_layer");
  }
  int handleCommand(uint32_t command, void*) override {
    if ((command >> 16) != 0) return 0;
    layer_setup_clicked(layer_);
    return 1;
  }

 private:
  const layer_typ* layer_;
};

// The room of a control a row does not have, so that the controls of all
// rows stand in columns.
class gap : public ZORWFormLeaf {
 public:
  gap(ZORWManager* parent, int width) : ZORWFormLeaf("gap", parent), width_(width) {}
  // A height of 1 keeps the spacer from making its row taller.
  void computePreferredSize(int) override {
    preferredWidth = width_;
    preferredHeight = 1;
  }

 private:
  int width_;
};

void fill_directions(ZORWOption* o) {
  // IC mode offers only codes 0 to 3. Entries are added in code order from 0, so an entry's index
  // is the direction code, which the rows rely on when selecting and reading an entry.
  const int items = is_ic_mode() ? 4 : 7;
  for (int k = 0; k < items; ++k) o->addEntry(layer_direction_item(k), std::to_string(k).c_str());
}

// The widths of the marker, setup, select and direction columns.
struct column_widths {
  int marker, setup, select, direction;
};
// Measures throwaway widgets without a parent, made like those in the rows, so that a gap is as
// wide as the control it replaces. The option has to be filled first to be measured with its
// entries. Marker and select are the same kind of empty toggle and share one width.
column_widths measure_columns() {
  ZORWToggleButton toggle("m", nullptr, "", false);
  toggle.computePreferredSize(1);
  ZORWPushButton setup("...", nullptr, false);
  setup.computePreferredSize(1);
  ZORWOption direction("direction", nullptr);
  fill_directions(&direction);
  direction.computePreferredSize(1);
  return {toggle.preferredWidth, setup.preferredWidth, toggle.preferredWidth, direction.preferredWidth};
}

// One row of the panel: its widgets follow the row's GUI variables while
// the row lives.
class row_box : public ZORWRow {
 public:
  row_box(ZORWManager* parent, const layer_panel_row& row) : ZORWRow(row.id.c_str(), parent), row_(row) {}
  // Each watch is taken back with the same function and row pointer it was made with. A watch left
  // behind would call follow on a destroyed row.
  ~row_box() override {
    for (const std::string& v : watched_) gui_unwatch_variable(v.c_str(), follow, this, 1);
  }
  void build();
  // Sets the widgets from the layer as it is (after a click whose command
  // changed nothing, the widgets show the truth again).
  void sync();
  void recolour(uint32_t rgb, uint32_t face);

  // A copy taken when the panel was built. The layer pointer in it is not owned, and its view and
  // colour are updated later by sync, follow and recolour.
  layer_panel_row row_;
  // Marker, select and direction stay null in rows that have a gap instead, so code using them
  // tests first. The view toggle exists in each row once build has run.
  row_label* label_ = nullptr;
  ZORWToggleButton *marker_ = nullptr, *select_ = nullptr;
  ZORWOption* direction_ = nullptr;
  ZORWColourToggle* view_ = nullptr;

 private:
  static void follow(const char* name, const char* value, const char*, void* data);
  void watch(const char* suffix) {
    // The full name is kept so that the destructor can take the watch back.
    watched_.push_back(row_.id + suffix);
    gui_watch_variable(watched_.back().c_str(), follow, this, 1);
  }
  std::vector<std::string> watched_;
};

// Children are created in column order: label, marker, setup, select, direction, view. Each branch
// that creates no control adds a gap of its width, or the following controls would shift left.
void row_box::build() {
  layer_typ* layer = row_.layer;
  const column_widths widths = measure_columns();
  label_ = new row_label(this, without_trailing_mark(row_.name).c_str(), [this] {
    layer_view_clicked(row_.layer, !gui_display::layer_visible(row_.layer));
    sync();
  });
  label_->resizable = 1;
  // The view toggle does not exist yet, so this colours only the label; the toggle gets its colour
  // on creation.
  recolour(row_.rgb, slot_rgb(colour_category::kBackground));
  if (row_.signal) {
    marker_ = new ZORWToggleButton("layers_pencil", this, "", false);
    // The starting state is set before the handler is attached, so setting it cannot be mistaken
    // for a click and run a command. The other controls of the row follow the same order.
    marker_->setChecked(row_.enable);
    on_change(marker_, [this](ZORWEventMapHolder*) {
      layer_marker_clicked(row_.layer);
      sync();
    });
  } else {
    new gap(this, widths.marker);
  }
  if (has_setup(row_.name)) new setup_button(this, layer);
  else new gap(this, widths.setup);
  if (!without_select(without_trailing_mark(row_.name))) {
    select_ = new ZORWToggleButton("select", this, "", false);
    // A hidden layer shows as unselected here too, the same rule set_layer_view_toggle applies to
    // the variable.
    select_->setChecked(row_.view && row_.select);
    on_change(select_, [this](ZORWEventMapHolder*) {
      layer_select_clicked(row_.layer, select_->checked());
      sync();
    });
  } else {
    new gap(this, widths.select);
  }
  if (row_.signal) {
    direction_ = new ZORWOption("direction", this);
    fill_directions(direction_);
    direction_->selectEntry(row_.direction);
    on_change(direction_, [this](ZORWEventMapHolder*) {
      layer_direction_chosen(row_.layer, direction_->selected());
      sync();
    });
  } else {
    new gap(this, widths.direction);
  }
  const int side = toolkit_metrics().lineHeight();
  view_ = new ZORWColourToggle("view", this, row_.rgb, row_.view, side);
  on_change(view_, [this](ZORWEventMapHolder*) {
    layer_view_clicked(row_.layer, view_->checked());
    sync();
  });
  // Watching starts last because follow uses the view toggle without a test.
  watch("_view");
  if (select_) watch("_select");
  if (direction_) watch("_direction");
  if (marker_) watch("_enable");
}

void row_box::sync() {
  const layer_typ* l = row_.layer;
  row_.view = gui_display::layer_visible(l);
  view_->setChecked(row_.view);
  if (select_) select_->setChecked(row_.view && layer_selected(l));
  if (marker_) marker_->setChecked(layer_enabled(l));
  // A direction without an entry, such as code 5 in IC mode with its four entries, leaves the
  // option on its last choice.
  if (direction_ && l->direction < direction_->count()) direction_->selectEntry(l->direction);
}

void row_box::recolour(uint32_t rgb, uint32_t face) {
  row_.rgb = rgb;
  label_->textColour = rgb;
  label_->faceColour = face;
  // The view toggle is tested because build calls this before creating it.
  if (view_) view_->rgb = rgb;
}

void row_box::follow(const char* name, const char* value, const char*, void* data) {
  auto* row = static_cast<row_box*>(data);
  const std::string n = name ? name : "";
  const std::string v = value ? value : "";
  // The row watches only its own variables, so the suffix alone tells which control is meant.
  auto ends = [&](const char* suffix) {
    const size_t k = std::strlen(suffix);
    return n.size() >= k && n.compare(n.size() - k, k, suffix) == 0;
  };
  // Values other than "on" and "off" are ignored instead of being read as off; a direction is
  // exempt as it carries a number.
  if (v != "on" && v != "off" && !ends("_direction")) return;
  const bool on = v == "on";
  if (ends("_view")) row->view_->setChecked(on), row->row_.view = on;
  else if (ends("_select") && row->select_) row->select_->setChecked(on);
  else if (ends("_enable") && row->marker_) row->marker_->setChecked(on);
  else if (ends("_direction") && row->direction_) {
    char* end = nullptr;
    const long code = std::strtol(v.c_str(), &end, 10);
    // The whole text must be a number with an entry: "2" passes, "2x" stops at the x and is
    // ignored. The test for empty text is needed because strtol reads it as 0 with the end at the
    // terminator.
    if (end && *end == 0 && !v.empty() && code >= 0 && code < row->direction_->count()) row->direction_->selectEntry(static_cast<int>(code));
  }
  repaint_form_windows();
}

// The panels that are up, to recolour.
std::set<ZORWColumn*>& panels() {
  // Allocated and never freed, so a panel destroyed while the program exits still finds the set to
  // remove itself from.
  static auto* p = new std::set<ZORWColumn*>;
  return *p;
}

// Registers itself for its lifetime, so layer_panel_refresh meets only panels that still exist.
class panel_column : public ZORWColumn {
 public:
  explicit panel_column(ZORWManager* parent) : ZORWColumn("layers", parent) { panels().insert(this); }
  ~panel_column() override { panels().erase(this); }
};

// The "All Signal Layers" row: its toggles flip their own state and act on
// every routing layer.
void build_all_row(ZORWManager* panel) {
  // The toggles start checked whatever the layers' states and watch no variable, so they show the
  // last bulk action rather than the layers. The gaps stand where the other rows have setup and
  // direction.
  auto* row = new ZORWRow("AllSignalLayers", panel);
  const std::string text = message_string("allSignalsLabel");
  auto* label = new ZORWLabel("label", row, text.c_str());
  label->resizable = 1;
  const column_widths widths = measure_columns();
  auto* enable = new ZORWToggleButton("pencil", row, "", false);
  enable->setChecked(1);
  on_change(enable, [enable](ZORWEventMapHolder*) { all_layers_enable(enable->checked()); });
  new gap(row, widths.setup);
  auto* select = new ZORWToggleButton("select", row, "", false);
  select->setChecked(1);
  on_change(select, [select](ZORWEventMapHolder*) { all_layers_select(select->checked()); });
  new gap(row, widths.direction);
  auto* view = new ZORWColourToggle("viewtitle", row, 0x000000, true, toolkit_metrics().lineHeight());
  on_change(view, [view](ZORWEventMapHolder*) { all_layers_view(view->checked()); });
}

// Descends until it meets a row and stops there. Rows are matched by layer address; one whose
// layer is no longer listed keeps its colours, as does the row for all signal layers, which is no
// row_box.
void recolour_panel(ZORWidgetObject* w, const std::vector<layer_panel_row>& rows, uint32_t face) {
  if (auto* box = dynamic_cast<row_box*>(w)) {
    for (const layer_panel_row& r : rows)
      if (r.layer == box->row_.layer) box->recolour(r.rgb, face);
    return;
  }
  for (ZORWidgetObject* child : w->getChildren()) recolour_panel(child, rows, face);
}

// The rows of an add-via form: a row per routing layer whose label adds
// the via interactive routing takes to that layer, and a button per via
// that may go there, showing its size on the layer.  Power layers and
// layers no via reaches are greyed.
ZORWFormObject* build_via_panel(gui_form* form, ZORWManager* parent, bool rotated) {
  auto* panel = new ZORWColumn("layers", parent);
  const layer_panel_vias m = layer_panel_via_matrix();
  // The name is copied into the click functions, so a click does not depend on the form object.
  const std::string form_name = form ? form->name : "";
  const uint32_t face = slot_rgb(colour_category::kBackground);
  for (size_t r = 0; r < m.layers.size(); ++r) {
    const layer_typ* layer = m.layers[r];
    const std::string shown = layer_gui_name(layer);
    auto* row = new ZORWRow(layer_gui_id(shown).c_str(), panel);
    auto* label = new row_label(row, without_trailing_mark(shown).c_str(), [form_name, layer, rotated] {
      layer_via_clicked(form_name.c_str(), layer, rotated, -1);
    });
    label->resizable = 1;
    label->textColour = is_plane_layer(layer) ? default_foreground() : slot_rgb(layer_range_slot(layer->index, layer->index));
    label->faceColour = face;
    const bool signal = !is_plane_layer(layer) && is_signal_layer(layer);
    // Greying the label is enough to block it, as row_label ignores clicks while insensitive.
    if (!signal || !m.reached[r]) label->setSensitiveFlag(0);
    if (!signal) continue;
    // Each column gets a button, also where the via has no shape on the layer; "via0" is shown
    // there, which keeps the buttons of one via under each other.
    for (size_t c = 0; c < m.cells[r].size(); ++c) {
      const char* picture = via_size_bitmap(m.cells[r][c], m.cells);
      gui_pixmap* pixmap = get_named_bitmap(picture, nullptr, nullptr);
      // The via list is read only outside interactive global routing, where columns and vias match
      // one to one; the shared column is named "global_Via".
      const std::string name = (igr_is_active() ? std::string("global") : via_name(m.vias[c])) + "_Via";
      new via_button(name.c_str(), row, pixmap, [form_name, layer, rotated, c] {
        layer_via_clicked(form_name.c_str(), layer, rotated, static_cast<int>(c));
      });
    }
  }
  return panel;
}

// The built-in form of "popup layers", and those the via chooser of
// interactive routing opens.
constexpr const char* kLayersForm = R"((form "Layers"
  (action_area (close_only))
  (widgets (layers))))";
constexpr const char* kAddViaForm = R"((form "Add Via"
  (action_area (close_only))
  (widgets (layers (via)))))";
constexpr const char* kAddRotatedViaForm = R"((form "Add Rotated Via"
  (action_area (close_only))
  (widgets (layers (via rotated)))))";

}  // namespace

// Only the plain panel registers for recolouring and follows variables. An add-via form keeps the
// colours and vias it was built with.
ZORWFormObject* build_layer_panel(gui_form* form, ZORWManager* parent, bool via, bool rotated) {
  if (via) return build_via_panel(form, parent, rotated);
  auto* panel = new panel_column(parent);
  build_all_row(panel);
  for (const layer_panel_row& r : layer_panel_rows()) {
    auto* box = new row_box(panel, r);
    box->build();
  }
  return panel;
}

void gui_display::layer_panel_refresh() {
  if (panels().empty()) return;
  // The rows are collected once and used for each open panel, after the early return has spared
  // the work when none is up.
  const std::vector<layer_panel_row> rows = layer_panel_rows();
  const uint32_t face = slot_rgb(colour_category::kBackground);
  for (ZORWColumn* p : panels()) recolour_panel(p, rows, face);
  repaint_form_windows();
}

void install_layer_panel() {
  set_layers_widget_builder(build_layer_panel);
  // A definition already registered under the name is left in place, so these forms serve only as
  // defaults and a second call changes nothing.
  if (!builtin_definition("layers")) register_builtin_definition("layers", kLayersForm);
  if (!builtin_definition("add_via")) register_builtin_definition("add_via", kAddViaForm);
  if (!builtin_definition("add_via_rotated")) register_builtin_definition("add_via_rotated", kAddRotatedViaForm);
}
