// The design view and the lists it shows live on the gui floor, but the
// floors below change what they show: they ask for repaints, drawing, menus
// and refreshes of colours, lists and the layer panel through this table,
// which the gui fills in at start-up (install_display_hooks).  Unset, a
// request does nothing and a question gets the answer of an empty view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct layer_typ;
struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// A change of a GUI list that its watchers hear of: event 0 the items were
// replaced, 3 the attribute was set on the items, 4 cleared from them.
using gui_list_watch_fn = void (*)(const char* list, int event, const std::vector<int>& indices,
                                   const char* attribute, void* client);

struct display_hooks_table {
  // The design view (gui/draw/repaint.h, gui/draw/view_draw.h).
  void (*repaint_view)(int kind) = nullptr;
  void (*begin_batch_undraw)() = nullptr;
  void (*end_batch_undraw)() = nullptr;
  int (*batch_undraw_depth)() = nullptr;
  void (*draw_shape)(const shape_typ* shape) = nullptr;
  void (*erase_shape)(const shape_typ* shape) = nullptr;
  void (*repaint_area)(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) = nullptr;
  void (*draw_connection)(const wire_typ* wire) = nullptr;
  void (*erase_connection)(const wire_typ* wire) = nullptr;
  void (*draw_net_guides)(const net_typ* net, bool draw) = nullptr;
  void (*skip_dense_net_drawing)(const net_typ* net) = nullptr;
  void (*redraw_terminal)(const term_typ* term) = nullptr;
  void (*draw_chain)(const shape_typ* first) = nullptr;
  void (*draw_line)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int state) = nullptr;
  void (*repaint_whole_view)() = nullptr;
  void (*clear_view)() = nullptr;
  void (*draw_point)(int32_t x, int32_t y, const char* text, int size) = nullptr;
  // A debug marker kept in the view's debug display list and drawn now.
  void (*add_debug_marker)(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) = nullptr;
  void (*view_window)(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) = nullptr;
  void (*snap_point_to_pixel)(int32_t* x, int32_t* y) = nullptr;
  void (*zoom_to_box)(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool keep_aspect) = nullptr;
  // The world window "zoom all" shows, and that zoom (gui/draw/view_state.h).
  void (*set_world_window)(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) = nullptr;
  void (*view_zoom_all)() = nullptr;
  void* (*ghost_add_line)(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = nullptr;
  void (*ghost_clear)(void* ghost) = nullptr;
  void (*ghost_add_wire)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int colour,
                         bool highlight) = nullptr;
  void (*ghost_add_circle)(int32_t x, int32_t y, int32_t radius, int colour) = nullptr;
  void (*ghost_set_crosshair)(int32_t x, int32_t y, int colour) = nullptr;
  void (*ghost_flush)() = nullptr;
  void (*ghost_reset_modes)() = nullptr;
  void (*ghost_add_target)(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t size, int style,
                           int colour) = nullptr;
  void (*ghost_set_target_params)(int32_t size, int colour) = nullptr;
  void (*length_chart_ghost)(int32_t x, int32_t y, int32_t current, int32_t minimum, int32_t maximum, bool has_minimum,
                             bool has_maximum, int orientation) = nullptr;
  void (*length_chart_ghost_end)() = nullptr;
  void (*move_rubber_box)(int32_t x, int32_t y) = nullptr;
  void (*show_pointer_point)(int32_t x, int32_t y) = nullptr;
  // The gcell graph (gui/shell/gcell_graph.h).
  void (*gcell_info_show)(int32_t x, int32_t y, bool force) = nullptr;
  // The forms (gui/toolkit/form.h): 0 when shown or without graphics.
  int (*gui_popup_form)(const char* name, int mode) = nullptr;
  // The dynamic menu (gui/toolkit/menu.h).
  void (*gui_set_menu)(const char* name) = nullptr;
  void (*remember_menus)() = nullptr;
  void (*restore_dynamic_menu)() = nullptr;
  void (*set_interactive_popup_vars)() = nullptr;
  // The palette (gui/toolkit/palette.h).
  void (*apply_color_definitions)() = nullptr;
  void (*init_color_ramp)() = nullptr;
  void (*fill_ramp_box)(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, double fraction, int style) = nullptr;
  void (*draw_ramp_legend)(const char* low, const char* high) = nullptr;
  void (*layer_panel_refresh)() = nullptr;
  // The list variables (gui/shell/listvar.h).
  void (*gui_update_listvar)(const char* name) = nullptr;
  void (*gui_listvar_set_attribute)(const char* name, const char* attribute, int index, bool on) = nullptr;
  // The active-object forms (gui/shell/setup_form.h).
  void (*setup_active_object_kind)(const char* kind) = nullptr;
  // The UI lists (gui/shell/uilist.h).
  bool (*ui_list_lines)(const char* name, std::string& titles, std::vector<std::string>& rows) = nullptr;
  // The state bits (gui/shell/gui_state.h).
  void (*gui_quiet_command_on)() = nullptr;
  void (*gui_quiet_command_off)() = nullptr;
  void (*gui_beep)() = nullptr;
  // The application modes (gui/shell/app_modes.h).
  void (*set_meta_mode)(const char* mode, const char* status) = nullptr;
  // The layer panel (gui/shell/layer_panel.h).
  void (*set_layer_enable_toggle)(layer_typ* layer, bool on) = nullptr;
  void (*set_layer_view_toggle)(layer_typ* layer, bool on) = nullptr;
  void (*set_layer_select_toggle)(layer_typ* layer, bool on) = nullptr;
  bool (*layer_visible)(const layer_typ* layer) = nullptr;
  bool (*layer_enabled)(const layer_typ* layer) = nullptr;
  // The drawing canvas's cursor (gui/shell/canvas_events.h).
  void (*set_canvas_cursor)(int index) = nullptr;
  // The pick order of the view (gui/draw/pick_order.h).
  struct link_typ* (*pick_shape_in_box)(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, uint32_t filter) = nullptr;
  // The pencil layer's variables (gui/draw/pencil_layer.h).
  void (*set_pencil_layer_var)(int layer) = nullptr;
  void (*redraw_current_layer)(bool routing_only) = nullptr;
  // Showing a text file: the report window, or the banner (gui/shell/demo_banner.h).
  void (*gui_show_file)(const char* path, const char* header, const char* title, int mode) = nullptr;
  // The canvas events (gui/shell/canvas_events.h).
  void (*replay_device_event)(int code, int32_t x, int32_t y, int button, unsigned modifiers, int key) = nullptr;
  // The placement pick of the view (gui/shell/placement_pick.h).
  void (*plc_pick_reset)() = nullptr;
  // The list widgets of forms and the GUI lists they show (gui/shell/listvar.h).
  bool (*gui_list_view)(const char* name, const char* attribute, std::vector<std::string>* items,
                        std::vector<int>* marked) = nullptr;
  void (*gui_list_stored_selection)(const char* name, const char* widget, std::vector<int>* indices) = nullptr;
  void (*gui_list_store_selection)(const char* name, const char* widget, const std::vector<int>& indices) = nullptr;
  void (*gui_add_list_watcher)(const char* name, gui_list_watch_fn fn, void* client) = nullptr;
  void (*gui_remove_list_watcher)(const char* name, gui_list_watch_fn fn, void* client) = nullptr;
  // The message dialog of the toolkit (gui/toolkit/message_dialog.h).
  bool (*message_box)(const char* kind, const char* mnemonic, const char* text, int style, bool modal,
                      char* const* labels, int count, int* answer) = nullptr;
};

extern display_hooks_table display_hooks;

// The ratsnest display: whether it is on, and its mode (1 last, 2 placed,
// 3 front, 4 back, 5 between, 6 power, 10 selected, 11 all, 12 highlighted).
// Plain switches the status variables read, so they sit here.
extern bool ratsnest_enabled;
extern int ratsnest_mode;

// -- the view -------------------------------------------------------------------------------

// The routers' hold flag: set while the power router's passes run, so that
// forgetting a region asks no repaint of its own (the pass repaints once
// when it ends).
extern bool router_view_hold;

// Requests a repaint of the design view.
inline void repaint_view(int kind) {
  if (display_hooks.repaint_view) display_hooks.repaint_view(kind);
}
// A batch of erasures that ends in one repaint.
inline void begin_batch_undraw() {
  if (display_hooks.begin_batch_undraw) display_hooks.begin_batch_undraw();
}
inline void end_batch_undraw() {
  if (display_hooks.end_batch_undraw) display_hooks.end_batch_undraw();
}
inline int batch_undraw_depth() { return display_hooks.batch_undraw_depth ? display_hooks.batch_undraw_depth() : 0; }
inline void draw_shape(const shape_typ* shape) {
  if (display_hooks.draw_shape) display_hooks.draw_shape(shape);
}
// Erases a shape by repainting its box.
inline void erase_shape(const shape_typ* shape) {
  if (display_hooks.erase_shape) display_hooks.erase_shape(shape);
}
inline void repaint_area(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  if (display_hooks.repaint_area) display_hooks.repaint_area(xlo, ylo, xhi, yhi);
}
inline void draw_connection(const wire_typ* wire) {
  if (display_hooks.draw_connection) display_hooks.draw_connection(wire);
}
inline void erase_connection(const wire_typ* wire) {
  if (display_hooks.erase_connection) display_hooks.erase_connection(wire);
}
inline void draw_net_guides(const net_typ* net, bool draw) {
  if (display_hooks.draw_net_guides) display_hooks.draw_net_guides(net, draw);
}
// Draws the guides of a net unless the net is too dense for the display mode.
inline void skip_dense_net_drawing(const net_typ* net) {
  if (display_hooks.skip_dense_net_drawing) display_hooks.skip_dense_net_drawing(net);
}
inline void redraw_terminal(const term_typ* term) {
  if (display_hooks.redraw_terminal) display_hooks.redraw_terminal(term);
}
// Debugging drawing: a shape chain, and a line between two points.
inline void draw_chain(const shape_typ* first) {
  if (display_hooks.draw_chain) display_hooks.draw_chain(first);
}
inline void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int state) {
  if (display_hooks.draw_line) display_hooks.draw_line(x1, y1, x2, y2, state);
}
inline void repaint_whole_view() {
  if (display_hooks.repaint_whole_view) display_hooks.repaint_whole_view();
}
// Fills the view with its background, the design not drawn again: what is
// drawn next stands alone until the next repaint.
inline void clear_view() {
  if (display_hooks.clear_view) display_hooks.clear_view();
}
// A text marker at a world point inside the view.
inline void draw_point(int32_t x, int32_t y, const char* text, int size) {
  if (display_hooks.draw_point) display_hooks.draw_point(x, y, text, size);
}
inline void add_debug_marker(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) {
  if (display_hooks.add_debug_marker) display_hooks.add_debug_marker(xlo, ylo, xhi, yhi, layer);
}
// The window of the current split view (all zero without a view).
inline void view_window(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  if (display_hooks.view_window) return display_hooks.view_window(xlo, ylo, xhi, yhi);
  *xlo = *ylo = *xhi = *yhi = 0;
}
// Moves the point to the database point of the screen pixel it lies in
// (left as it is without a view).
inline void snap_point_to_pixel(int32_t* x, int32_t* y) {
  if (display_hooks.snap_point_to_pixel) display_hooks.snap_point_to_pixel(x, y);
}
inline void zoom_to_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool keep_aspect) {
  if (display_hooks.zoom_to_box) display_hooks.zoom_to_box(xlo, ylo, xhi, yhi, keep_aspect);
}
// The world window becomes the box (until the design's bounds change).
inline void fit_world_window(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  if (display_hooks.set_world_window) display_hooks.set_world_window(xlo, ylo, xhi, yhi);
}
inline void zoom_all_view() {
  if (display_hooks.view_zoom_all) display_hooks.view_zoom_all();
}
// Ghost items (outlines shown while a tool works): added, and erased and
// freed one at a time or all (none given).
inline void* ghost_add_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return display_hooks.ghost_add_line ? display_hooks.ghost_add_line(x1, y1, x2, y2) : nullptr;
}
inline void ghost_clear(void* ghost) {
  if (display_hooks.ghost_clear) display_hooks.ghost_clear(ghost);
}
// The wires of a route under way are given as a whole set: each set goes
// to the screen with the flush, which draws only where it differs from the
// set shown before.  Colours are slots of the palette (colour_category).
inline void ghost_add_wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int colour,
                           bool highlight) {
  if (display_hooks.ghost_add_wire) display_hooks.ghost_add_wire(x1, y1, x2, y2, width, colour, highlight);
}
// A circle outline; the same circle given again takes it away.
inline void ghost_add_circle(int32_t x, int32_t y, int32_t radius, int colour) {
  if (display_hooks.ghost_add_circle) display_hooks.ghost_add_circle(x, y, radius, colour);
}
// The full-window crosshair of the cursor through the point.
inline void ghost_set_crosshair(int32_t x, int32_t y, int colour) {
  if (display_hooks.ghost_set_crosshair) display_hooks.ghost_set_crosshair(x, y, colour);
}
inline void ghost_flush() {
  if (display_hooks.ghost_flush) display_hooks.ghost_flush();
}
// The wire drawing modes of the layout (board or chip).
inline void ghost_reset_modes() {
  if (display_hooks.ghost_reset_modes) display_hooks.ghost_reset_modes();
}
// The mark of a route's target with arrowheads size units from it on the
// side the route comes from (x0, y0), in an orientation (1 vertical, 2
// horizontal, 5 and 6 the diagonals of slope 1 and -1); off the screen an
// arrow at its edge points the way.  Like the wires, the targets go to
// the screen as a set with the flush, after the set's parameters.
inline void ghost_add_target(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t size, int style, int colour) {
  if (display_hooks.ghost_add_target) display_hooks.ghost_add_target(x0, y0, x1, y1, size, style, colour);
}
inline void ghost_set_target_params(int32_t size, int colour) {
  if (display_hooks.ghost_set_target_params) display_hooks.ghost_set_target_params(size, colour);
}
// The length chart beside a point: a length against the limits there are,
// laid out for a move up or down (orientation 1) or across (2); and its
// end.
inline void show_length_chart(int32_t x, int32_t y, int32_t current, int32_t minimum, int32_t maximum, bool has_minimum,
                              bool has_maximum, int orientation) {
  if (display_hooks.length_chart_ghost)
    display_hooks.length_chart_ghost(x, y, current, minimum, maximum, has_minimum, has_maximum, orientation);
}
inline void end_length_chart() {
  if (display_hooks.length_chart_ghost_end) display_hooks.length_chart_ghost_end();
}
// The rubber-band box a press started: its moving corner goes to the point.
inline void move_rubber_box(int32_t x, int32_t y) {
  if (display_hooks.move_rubber_box) display_hooks.move_rubber_box(x, y);
}
// The view's coordinate read-out shows the point.
inline void show_pointer_point(int32_t x, int32_t y) {
  if (display_hooks.show_pointer_point) display_hooks.show_pointer_point(x, y);
}
// The gcell graph shows the global-routing cell under the point (again
// only with force when it shows that cell already); nothing while no graph
// is up or outside the grid.
inline void gcell_info_show(int32_t x, int32_t y, bool force) {
  if (display_hooks.gcell_info_show) display_hooks.gcell_info_show(x, y, force);
}

// -- the menu, palette, lists, state bits and layer panel -----------------------------------

// Installs the dynamic menu of the drawing view by name; none removes it.
inline void gui_set_menu(const char* name) {
  if (display_hooks.gui_set_menu) display_hooks.gui_set_menu(name);
}
// Keeps the menus in use before a branch that runs under the pause menu,
// and installs the kept dynamic menu again after it.
inline void remember_menus() {
  if (display_hooks.remember_menus) display_hooks.remember_menus();
}
inline void restore_dynamic_menu() {
  if (display_hooks.restore_dynamic_menu) display_hooks.restore_dynamic_menu();
}
// Publishes which interactive editing menu the popup menus offer.
inline void set_interactive_popup_vars() {
  if (display_hooks.set_interactive_popup_vars) display_hooks.set_interactive_popup_vars();
}

// The view takes up new colour definitions, the routability colour ramp and
// the layer panel's colours.
inline void apply_color_definitions() {
  if (display_hooks.apply_color_definitions) display_hooks.apply_color_definitions();
}
inline void init_color_ramp() {
  if (display_hooks.init_color_ramp) display_hooks.init_color_ramp();
}
// A box filled in the colour of the fraction on the colour ramp, in the fill
// pattern of the style (0 solid), and the ramp's legend with its captions.
inline void fill_ramp_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, double fraction, int style) {
  if (display_hooks.fill_ramp_box) display_hooks.fill_ramp_box(xlo, ylo, xhi, yhi, fraction, style);
}
inline void draw_ramp_legend(const char* low, const char* high) {
  if (display_hooks.draw_ramp_legend) display_hooks.draw_ramp_legend(low, high);
}
inline void layer_panel_refresh() {
  if (display_hooks.layer_panel_refresh) display_hooks.layer_panel_refresh();
}

// Refills the named GUI list from its source.
inline void gui_update_listvar(const char* name) {
  if (display_hooks.gui_update_listvar) display_hooks.gui_update_listvar(name);
}
// After objects of the kind were deleted: the form of the active object
// of that kind names one that still exists.
inline void setup_active_object_kind(const char* kind) {
  if (display_hooks.setup_active_object_kind) display_hooks.setup_active_object_kind(kind);
}
// Sets or clears an item attribute of a GUI list (0-based index).
inline void gui_listvar_set_attribute(const char* name, const char* attribute, int index, bool on) {
  if (display_hooks.gui_listvar_set_attribute) display_hooks.gui_listvar_set_attribute(name, attribute, index, on);
}
// The title line and the row lines of the named UI list; false when there
// is no such list.
inline bool ui_list_lines(const char* name, std::string& titles, std::vector<std::string>& rows) {
  return display_hooks.ui_list_lines && display_hooks.ui_list_lines(name, titles, rows);
}
// The quiet-command bit, set while a command runs quietly.
inline void gui_quiet_command_on() {
  if (display_hooks.gui_quiet_command_on) display_hooks.gui_quiet_command_on();
}
inline void gui_quiet_command_off() {
  if (display_hooks.gui_quiet_command_off) display_hooks.gui_quiet_command_off();
}
// Sounds the warning beep (while the bell is on).
inline void gui_beep() {
  if (display_hooks.gui_beep) display_hooks.gui_beep();
}
// Switches the GUI's application mode ("routing", "placement" ...); status
// may be none (the mode's remembered status).
inline void set_meta_mode(const char* mode, const char* status) {
  if (display_hooks.set_meta_mode) display_hooks.set_meta_mode(mode, status);
}
// The layer panel's enable and view switches of a layer.
inline void set_layer_enable_toggle(layer_typ* layer, bool on) {
  if (display_hooks.set_layer_enable_toggle) display_hooks.set_layer_enable_toggle(layer, on);
}
inline void set_layer_view_toggle(layer_typ* layer, bool on) {
  if (display_hooks.set_layer_view_toggle) display_hooks.set_layer_view_toggle(layer, on);
}
// The panel's select toggle of a layer: "<id>_select" := on or off.
inline void set_layer_select_toggle(layer_typ* layer, bool on) {
  if (display_hooks.set_layer_select_toggle) display_hooks.set_layer_select_toggle(layer, on);
}
// The cursor of the drawing canvas by its number in the cursor table.
inline void set_canvas_cursor(int index) {
  if (display_hooks.set_canvas_cursor) display_hooks.set_canvas_cursor(index);
}
// Whether the layer is shown (every layer is, without a panel).
inline bool layer_visible(const layer_typ* layer) {
  return display_hooks.layer_visible ? display_hooks.layer_visible(layer) : layer != nullptr;
}
// Whether the layer is enabled for interactive routing (every layer is,
// without a panel).
inline bool layer_enabled_for_routing(const layer_typ* layer) {
  return display_hooks.layer_enabled ? display_hooks.layer_enabled(layer) : layer != nullptr;
}
// The shapes under a pick box in the view's pick order (none without the
// view: the caller then searches the design itself).
inline struct link_typ* pick_shapes_in_view_order(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, uint32_t filter) {
  return display_hooks.pick_shape_in_box ? display_hooks.pick_shape_in_box(xlo, ylo, xhi, yhi, filter) : nullptr;
}
// Publishes the layer new wiring goes on (nothing without the gui).
inline void set_pencil_layer_var(int layer) {
  if (display_hooks.set_pencil_layer_var) display_hooks.set_pencil_layer_var(layer);
}
// Redraws the view after the routing layer changed: the current layer (with
// routing_only every routing layer) drawn on top of what is shown.
inline void redraw_for_layer_change(bool routing_only) {
  if (display_hooks.redraw_current_layer) display_hooks.redraw_current_layer(routing_only);
}
// Shows a text file under the header: in the report window, or, for mode 2
// while the banner is up, in the banner's lines (nothing without the gui).
inline void gui_show_file(const char* path, const char* header, const char* title, int mode) {
  if (display_hooks.gui_show_file) display_hooks.gui_show_file(path, header, title, mode);
}
// A recorded device event at a design point, handed to the drawing's mouse
// handling as if the user had made it there (nothing without the gui).
inline void replay_device_event(int code, int32_t x, int32_t y, int button, unsigned modifiers, int key) {
  if (display_hooks.replay_device_event) display_hooks.replay_device_event(code, x, y, button, modifiers, key);
}
// Forgets the placement pick the view holds, so that the next event starts
// a pick afresh rather than finishing one the design has moved on from
// (nothing without the gui).
inline void reset_placement_pick() {
  if (display_hooks.plc_pick_reset) display_hooks.plc_pick_reset();
}

// -- the list widgets of forms ------------------------------------------------------------------

// The items of the named GUI list (refilled first when it never was) and
// the 0-based indices of those that carry the attribute (none for no
// attribute); false when there is no such list, or no gui.
inline bool gui_list_view(const char* name, const char* attribute, std::vector<std::string>* items,
                          std::vector<int>* marked) {
  return display_hooks.gui_list_view && display_hooks.gui_list_view(name, attribute, items, marked);
}
// The selection a list widget of that name left with the list when its
// form was last confirmed (empty when none is kept).
inline std::vector<int> gui_list_stored_selection(const char* name, const char* widget) {
  std::vector<int> indices;
  if (display_hooks.gui_list_stored_selection) display_hooks.gui_list_stored_selection(name, widget, &indices);
  return indices;
}
// Keeps the widget's selection with the list, unless a hold asks that this
// one store be skipped.
inline void gui_list_store_selection(const char* name, const char* widget, const std::vector<int>& indices) {
  if (display_hooks.gui_list_store_selection) display_hooks.gui_list_store_selection(name, widget, indices);
}
// The watcher hears of every change of the list until it is removed.
inline void gui_add_list_watcher(const char* name, gui_list_watch_fn fn, void* client) {
  if (display_hooks.gui_add_list_watcher) display_hooks.gui_add_list_watcher(name, fn, client);
}
inline void gui_remove_list_watcher(const char* name, gui_list_watch_fn fn, void* client) {
  if (display_hooks.gui_remove_list_watcher) display_hooks.gui_remove_list_watcher(name, fn, client);
}

// -- the message dialog ------------------------------------------------------------------------

// Shows the text in the toolkit's message dialog with the buttons (style 0
// information, 1 warning, 2 error): a modal dialog puts the index of the
// button pressed in *answer, a modeless one -1 at once.  False, and nothing
// shown, without a window to show it beside: the caller asks on the
// console instead.
inline bool gui_message_box(const char* kind, const char* mnemonic, const char* text, int style, bool modal,
                            char* const* labels, int count, int* answer) {
  return display_hooks.message_box &&
         display_hooks.message_box(kind, mnemonic, text, style, modal, labels, count, answer);
}
