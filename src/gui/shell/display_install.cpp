// The gui answers the display requests of the floors below it.
#include "gui/draw/debug_markers.h"
#include "gui/draw/gcell_view_draw.h"
#include "gui/draw/ghosts.h"
#include "gui/draw/pencil_layer.h"
#include "gui/draw/pick_order.h"
#include "gui/draw/repaint.h"
#include "gui/draw/view_draw.h"
#include "gui/draw/view_state.h"
#include "gui/shell/app_modes.h"
#include "gui/shell/canvas_events.h"
#include "gui/shell/demo_banner.h"
#include "gui/shell/gcell_graph.h"
#include "gui/shell/gui_state.h"
#include "gui/shell/layer_panel.h"
#include "gui/shell/listvar.h"
#include "gui/shell/placement_pick.h"
#include "gui/shell/report_window.h"
#include "gui/shell/setup_form.h"
#include "gui/shell/uilist.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/menu.h"
#include "gui/toolkit/message_dialog.h"
#include "gui/toolkit/palette.h"
#include "runtime/display_hooks.h"

// Each assignment only stores a function for a later call, so their order among themselves does
// not matter. Code on the lower floors calls through the table and needs no gui header for it. To
// let another function answer a request, change its line here.
void install_display_hooks() {
  // A reference, so that the assignments reach the shared table; a copy would be lost on return.
  display_hooks_table& h = display_hooks;
  h.repaint_view = gui_display::repaint_view;
  h.begin_batch_undraw = gui_display::begin_batch_undraw;
  h.end_batch_undraw = gui_display::end_batch_undraw;
  h.batch_undraw_depth = gui_display::batch_undraw_depth;
  h.draw_shape = gui_display::draw_shape;
  h.erase_shape = gui_display::erase_shape;
  h.repaint_area = gui_display::repaint_area;
  h.draw_connection = gui_display::draw_connection;
  h.erase_connection = gui_display::erase_connection;
  h.draw_net_guides = gui_display::draw_net_guides;
  h.skip_dense_net_drawing = gui_display::skip_dense_net_drawing;
  h.redraw_terminal = gui_display::redraw_terminal;
  h.draw_chain = gui_display::draw_chain;
  h.draw_line = gui_display::draw_line;
  h.repaint_whole_view = gui_display::repaint_whole_view;
  h.clear_view = gui_display::clear_view;
  h.draw_point = gui_display::draw_point;
  h.add_debug_marker = gui_display::add_debug_marker;
  h.view_window = gui_display::view_window;
  h.snap_point_to_pixel = gui_display::snap_point_to_pixel;
  h.zoom_to_box = gui_display::zoom_to_box;
  // This answer and the next are found outside the gui_display namespace, like the other
  // unqualified names below.
  h.set_world_window = set_world_window;
  h.view_zoom_all = view_zoom_all;
  h.ghost_add_line = gui_display::ghost_add_line;
  h.ghost_clear = gui_display::ghost_clear;
  h.ghost_add_wire = gui_display::ghost_add_wire;
  h.ghost_add_circle = gui_display::ghost_add_circle;
  h.ghost_set_crosshair = gui_display::ghost_set_crosshair;
  h.ghost_flush = gui_display::ghost_flush;
  h.ghost_reset_modes = gui_display::ghost_reset_modes;
  h.ghost_add_target = gui_display::ghost_add_target;
  h.ghost_set_target_params = gui_display::ghost_set_target_params;
  h.length_chart_ghost = gui_display::length_chart_ghost;
  h.length_chart_ghost_end = gui_display::length_chart_ghost_end;
  // Hook and function have different names here, so a search for one does not find the other. The
  // same holds for show_pointer_point, fill_ramp_box, draw_ramp_legend, set_canvas_cursor and
  // replay_device_event.
  h.move_rubber_box = rubber_rect_move;
  h.show_pointer_point = view_update_coord;
  h.gui_popup_form = gui_popup_form;
  h.gui_set_menu = gui_display::gui_set_menu;
  h.remember_menus = gui_display::remember_menus;
  h.restore_dynamic_menu = gui_display::restore_dynamic_menu;
  h.set_interactive_popup_vars = gui_display::set_interactive_popup_vars;
  h.apply_color_definitions = gui_display::apply_color_definitions;
  h.init_color_ramp = gui_display::init_color_ramp;
  h.fill_ramp_box = view_fill_ramp_box;
  h.draw_ramp_legend = view_ramp_legend;
  h.layer_panel_refresh = gui_display::layer_panel_refresh;
  h.gui_update_listvar = gui_display::gui_update_listvar;
  h.gui_listvar_set_attribute = gui_display::gui_listvar_set_attribute;
  h.setup_active_object_kind = gui_display::setup_active_object_kind;
  h.ui_list_lines = gui_display::ui_list_lines;
  // On and off set and clear one flag, not a depth: after two calls of on, a single off ends the
  // quiet state.
  h.gui_quiet_command_on = gui_display::gui_quiet_command_on;
  h.gui_quiet_command_off = gui_display::gui_quiet_command_off;
  // Callers need not test the bell switch or look for a main window, as gui_beep does both itself.
  h.gui_beep = gui_display::gui_beep;
  h.set_meta_mode = gui_display::set_meta_mode;
  h.set_layer_enable_toggle = gui_display::set_layer_enable_toggle;
  h.set_layer_view_toggle = gui_display::set_layer_view_toggle;
  h.set_layer_select_toggle = gui_display::set_layer_select_toggle;
  h.layer_visible = gui_display::layer_visible;
  h.layer_enabled = layer_enabled;
  h.set_canvas_cursor = gui_set_cursor;
  h.pick_shape_in_box = pick_shape_in_box;
  h.set_pencil_layer_var = gui_display::set_pencil_layer_var;
  h.redraw_current_layer = gui_display::redraw_current_layer;
  // The caller's mode chooses the place: 2 means the banner, but only while one is up, so the same
  // request can end in the report window.
  h.gui_show_file = gui_display::gui_show_file;
  h.replay_device_event = replay_canvas_event;
  h.plc_pick_reset = plc_pick_reset;
  h.gui_list_view = gui_display::gui_list_view;
  h.gui_list_stored_selection = gui_display::gui_list_stored_selection;
  h.gui_list_store_selection = gui_display::gui_list_store_selection;
  h.gui_add_list_watcher = gui_display::gui_add_list_watcher;
  h.gui_remove_list_watcher = gui_display::gui_remove_list_watcher;
  h.message_box = message_box;
  // From here on the calls run code at once instead of storing a function for later.
  register_via_site_list();
  register_report_list();
  register_testpoint_lists();
  register_rule_tables();
  install_layer_panel();
  // Fills one more slot of the same table, gcell_info_show, and sets the builder of the tile view
  // widget. It can run before any form exists, because show_gcell_at returns at once while no
  // graph is up.
  install_gcell_graph();
}
