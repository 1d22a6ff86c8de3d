// "view", "v" and "vset": which layers and displays the design view shows,
// and "selectfit": a selection of nets and components the view is fitted
// to.  Both act on the layer panel's visibility and the view state, which a
// window draws when there is one.
#include "shell/view_display_command.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/summary.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "gui/draw/view_state.h"
#include "gui/shell/layer_panel.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "reader/colors_section.h"
#include "reader/command_words.h"
#include "route/global/conduits.h"
#include "route/global/congestion.h"
#include "route/global/gpath_view.h"
#include "route/global/groute_stages.h"
#include "route/track/troute_pass.h"
#include "runtime/config_sources.h"
#include "runtime/controls.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "selection/selection.h"
#include "shell/view_tool_commands.h"

namespace {

constexpr const char* kAnalysisOff = "view_analysis_off";

// An "on" or "off" after a display word; false (after the message) for
// anything else.
bool read_on_off(const char* context, bool* on) {
  char word[kTokenBuffer];
  if (!next_word(word)) {
    report_unexpected_eof(context);
    return false;
  }
  if (word_is(word, "on") || word_is(word, "off")) {
    *on = word_is(word, "on");
    return true;
  }
  report_unrecognized_token(word, context);
  return false;
}

// "lines" or "dots", then "route", "place" or nothing for both.
int view_grid_style(const char* first, const char* context) {
  const int style = word_abbrev(first, "lines", 4) ? 1 : 2;
  char word[kTokenBuffer];
  view_state_rec& v = view_state();
  if (!next_word(word)) {
    v.route_grid_style = v.place_grid_style = style;
    return 0;
  }
  if (word_is(word, "route")) v.route_grid_style = style;
  else if (word_is(word, "place")) v.place_grid_style = style;
  else return report_unrecognized_token(word, context);
  return 0;
}

// A display that needs the global-routing cells: without them it stays off
// and the user is told why.
int global_cell_display(const char* word, bool* flag) {
  bool on = false;
  if (!read_on_off(word, &on)) return 1;
  if (on && !gcells_exist()) {
    gui_beep();
    emit_message("noGcell");
    return 0;
  }
  *flag = on;
  return 0;
}

// An exclusive analysis view switched by the view command; "off" leaves it
// only while it is the one shown.  Without cells the analysis beeps and
// says why (a layer-direction view has no analysis of its own), and the
// view stays off.  An analysis that builds what its view draws (the
// conduits) is run to show the view even with cells, so that what it
// built is there to report without a window.
int analysis_view_display(const char* context, const char* view, int (*analysis)(int, int, bool), int lower,
                          int upper, bool* shown, bool analyse_to_show = false) {
  bool on = false;
  if (!read_on_off(context, &on)) return 1;
  if (!on) {
    if (shown) *shown = false;
    if (std::strcmp(current_analysis_view(), view) == 0) select_analysis_view(kAnalysisOff);
    return 0;
  }
  if (!gcells_exist() || (analysis && analyse_to_show)) {
    if (analysis) return analysis(lower, upper, true);
    gui_beep();
    emit_message("noGcell");
    return 0;
  }
  if (shown) *shown = true;
  select_analysis_view(view);
  return 0;
}

// The placement displays and the conduit analysis wait while a command is
// paused.
bool refused_in_pause(const char* what) {
  if (pause_mode) emit_message("nocmdPauseMode", what);
  return pause_mode;
}

int colour_items(const char* kind) {
  bool defined = false;
  if (read_color_items(kind, &defined) != 0) return 1;
  if (defined || std::strcmp(kind, "set_color") == 0) layer_panel_refresh();
  return 0;
}

}  // namespace

int cmd_view(bool repaint) {
  const char* context = repaint ? "view" : "vset";
  char word[kTokenBuffer];
  bool on = true, system = false, histogram = false, density = false, force_vector = false;
  std::vector<layer_typ*> layers;
  view_state_rec& v = view_state();
  while (next_word(word)) {
    const layer_typ* grid = find_builtin_layer("Grid");
    if (v.last_view_layer && v.last_view_layer == grid &&
        (word_prefix(word, "dots", 3) || word_prefix(word, "lines", 4))) {
      if (view_grid_style(word, context) != 0) return 1;
      break;
    }
    if (std::strcmp(word, "off") == 0 || std::strcmp(word, "on") == 0) {
      on = word[1] == 'n';
      break;
    }
    if (word_is(word, "system")) {
      system = true;
      continue;
    }
    if (word_prefix(word, "histogram", 4)) {
      if (refused_in_pause("view histogram")) return 1;
      histogram = true;
      continue;
    }
    if (is_ic_mode() && (word_abbrev(word, "irdrop_labels", 8) || word_abbrev(word, "port_texting_labels", 5))) {
      bool value = false;
      if (!read_on_off(word, &value)) return 1;
      (word[0] == 'i' || word[0] == 'I' ? v.irdrop_labels : v.port_texting_labels) = value;
      return 0;
    }
    if (word_abbrev(word, "congestion", 6)) {
      if (analysis_view_display("congestion", "view_congestion_analysis", congestion_analysis_command,
                                congestion_limits.lower, congestion_limits.upper, nullptr) != 0)
        return 1;
      continue;
    }
    if (is_ic_mode() && word_is(word, "conduit")) {
      if (refused_in_pause("conduit_analysis")) return 1;
      if (analysis_view_display("conduit", "view_conduit_analysis", conduit_analysis_command, conduit_limits.lower,
                                conduit_limits.upper, nullptr, true) != 0)
        return 1;
      continue;
    }
    if (word_abbrev(word, "groute_layer_dir", 9)) {
      if (analysis_view_display(word, "view_groute_layer_direction", nullptr, 0, 0, &v.groute_layer_dir) != 0) return 1;
      continue;
    }
    if (word_abbrev(word, "gcell_information", 9)) {
      bool on = v.gcell_information;
      if (global_cell_display(word, &on) != 0) return 1;
      set_view_gcell_information(on, false);
      continue;
    }
    if (is_ic_mode() && (word_abbrev(word, "groute_blocked_pins", 9) || word_abbrev(word, "RowColumn", 7) ||
                         word_abbrev(word, "dlp_violations", 7))) {
      bool value = false;
      if (!read_on_off(word, &value)) return 1;
      (word_abbrev(word, "RowColumn", 7) ? v.row_column
       : word_abbrev(word, "dlp_violations", 7) ? v.dlp_violations
                                                : v.groute_blocked_pins) = value;
      continue;
    }
    if (word_abbrev(word, "color_analysis_off", 14)) {
      select_analysis_view(kAnalysisOff);
      return 0;
    }
    if (word_abbrev(word, "colors", 5)) {
      // The colour palette belongs to the window.
      if (graphics_level <= 0) {
        emit_message("viewColorsNeedGraphics");
        return 1;
      }
      return colour_items("color");
    }
    if (word_is(word, "object_colors")) return colour_items("set_color");
    if (word_is(word, "object_patterns")) return colour_items("set_pattern");
    if (word_is(word, "force_vector")) {
      force_vector = true;
      continue;
    }
    if (word_prefix(word, "density", 4)) {
      if (refused_in_pause("view density")) return 1;
      density = true;
      continue;
    }
    const char* name = word;
    if (word_is(word, "ref_des") || word_is(word, "component_labels")) name = "Component_Labels";
    else if (word_abbrev(word, "unroutes", 4)) name = "Unroute";
    layer_typ* l = system ? find_builtin_layer(name) : find_layer(name);
    if (!l) {
      emit_message("unknownObjectType", "layer", word);
      return 1;
    }
    v.last_view_layer = l;
    bool listed = false;
    for (const layer_typ* k : layers) listed = listed || k == l;
    if (!listed) layers.push_back(l);
  }
  for (layer_typ* l : layers) set_layer_view_toggle(l, on);
  if (histogram) view_histogram(on);
  if (density) {
    // Leaving the view hid its display layer; asked for again, it shows.
    if (on) set_layer_view_toggle(analysis_display_layer(), true);
    select_analysis_view(on ? "view_density" : kAnalysisOff);
  }
  if (force_vector) v.force_vector = on;
  if (repaint && !layers.empty()) repaint_whole_view();
  return 0;
}

int cmd_show() {
  char word[kTokenBuffer];
  if (!next_word(word)) return 0;
  // The guides and labels are the placement side's, and serve in pause mode.
  if (word_prefix(word, "unroutes", 4) || word_prefix(word, "guides", 5) || word_prefix(word, "component_labels", 13))
    return plc_show(word);
  if (word_is(word, "zoneedge")) return show_zone_edges(), 0;
  if (word_is(word, "pin_order")) {
    show_pin_order();
    return 0;
  }
  if (word_prefix(word, "gpath", 5)) {
    // Any other word after it leaves the display as it is.
    int mode = 0;
    if (next_word(word)) {
      mode = word_is(word, "term")       ? 1
             : word_is(word, "termfrom") ? 2
             : word_is(word, "termto")   ? 3
             : word_is(word, "maze")     ? 4
             : word_is(word, "off")      ? -1
                                         : -2;
      if (mode == -2) return 0;
    }
    show_gpaths(mode);
    return 0;
  }
  if (word_is(word, "crossing")) return print_total_crossings(), 0;
  // Kind 12 of the repaint draws the zones.
  if (word_is(word, "zone")) return repaint_view(12), 0;
  if (word_is(word, "globals")) return global_view_settings(), 0;
  if (word_is(word, "conduit")) return draw_conduits_debug(), 0;
  if (word_is(word, "new_conduit")) return show_conduits(), 0;
  if (word_is(word, "net")) {
    if (!next_word(word)) return report_unexpected_eof("show net");
    const net_typ* n = find_net(word);
    if (!n) {
      emit_message("unknownObjectType", "net", word);
      return 1;
    }
    show_net(n, "");
    return 0;
  }
  if (refused_in_pause("show")) return 1;
  if (word_prefix(word, "statistic", 4)) return tabulate_routing(nullptr), 0;
  if (word_is(word, "graphics")) {
    set_ctrl_value("no_repaint", 0);
    repaint_whole_view();
    return 0;
  }
  if (word_is(word, "window") || word_prefix(word, "interchange", 5)) return plc_show(word);
  if (word_is(word, "guidir")) return print_gui_dir(), 0;
  return report_unrecognized_token(word, "show");
}

int cmd_sset() {
  char word[kTokenBuffer];
  bool on = true;
  std::vector<layer_typ*> layers;
  while (next_word(word)) {
    if (std::strcmp(word, "off") == 0 || std::strcmp(word, "on") == 0) {
      on = word[1] == 'n';
      break;
    }
    layer_typ* l = find_layer(word);
    if (!l) {
      emit_message("unknownObjectType", "layer", word);
      return 1;
    }
    if (std::find(layers.begin(), layers.end(), l) == layers.end()) layers.push_back(l);
  }
  const layer_typ* pins = find_builtin_layer("Pin");
  const layer_typ* vias = find_builtin_layer("Via");
  for (layer_typ* l : layers) {
    // What can no longer be selected is not left selected.
    if (!on && (l == pins || l == vias))
      for (net_typ* n = net_typ::firstNet(); n; n = n->next)
        for (term_typ* t = n->first_term; t; t = t->pterm)
          if (t->isSelected() && (l == pins ? t->isPinOrSmd() : t->isVia())) set_term_selection(SELECT_OFF, t, false);
    if (on) l->flags |= layer_flags::kFlag0;
    else l->flags &= ~layer_flags::kFlag0;
    // A hidden layer shows as not selected.
    set_layer_select_toggle(l, on && layer_visible(l));
  }
  return 0;
}

namespace {

// The net's wiring as viewfit takes a selected wire, and its pins.
void add_net_extents(const net_typ* net, view_box* box) {
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) add_wire_extent(w, box, kExtentAll);
  for (const term_typ* t = net->first_term; t; t = t->pterm) add_terminal_extent(t, box, kExtentAll);
}

}  // namespace

int cmd_selectfit() {
  const char* context = "selectfit";
  select_nets_by_kind(nullptr, "Nets", SELECT_OFF, SELECT_ALL_NETS);
  for (place_typ* p = place_typ::firstPlace(); p; p = p->nextInList())
    if (p->isSelected()) select_component_objects(p, SELECT_OFF, true, false, false);
  char word[kTokenBuffer];
  while (next_word(word)) {
    if (!is_open(word)) return report_expected_parens(word, context);
    if (!next_word(word)) return report_unexpected_eof(context);
    const bool nets = word_prefix(word, "nets", 3);
    if (!nets && !word_prefix(word, "components", 4)) {
      emit_message("unknownOption", context, word);
      return 1;
    }
    for (;;) {
      if (!next_word(word)) return report_unexpected_eof(context);
      if (is_close(word)) break;
      if (nets) {
        select_nets_by_kind(nullptr, word, SELECT_ON, SELECT_NET_BY_NAME);
      } else {
        for (place_typ* p : matching_components(word)) select_component_objects(p, SELECT_ON, false, false, false);
      }
    }
  }
  view_box box = empty_extent();
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->flags & net_flags::kSelected) add_net_extents(n, &box);
  for (place_typ* p = place_typ::firstPlace(); p; p = p->nextInList()) {
    int32_t xlo, ylo, xhi, yhi;
    int zlo, zhi;
    if (p->isSelected() && component_bbox(p, &xlo, &ylo, &xhi, &yhi, &zlo, &zhi)) extend_box(xlo, ylo, xhi, yhi, &box);
  }
  zoom_to_extent(box);
  return 0;
}
