// The "select" and "unselect" commands: nets by name, all nets, wires,
// unroutes, components by name or side, all routing and all objects.  Each
// form runs inside one undoable command, so that "undo" restores the
// selection it changed.
#include "shell/select_commands.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "checks/wiring_profile.h"
#include "database/component.h"
#include "database/placement/place_groups.h"
#include "runtime/controls.h"
#include "database/net.h"
#include "database/links.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/layers.h"
#include "database/term_create.h"
#include "reader/reader_services.h"
#include "route/bus_power/bus_mode.h"
#include "gui/draw/view_draw.h"
#include "route/cleanup/dangling.h"
#include "route/shield/shield_finish.h"
#include "gui/draw/repaint.h"
#include "gui/shell/listvar.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "place/dataprep/identical_relations.h"
#include "place/dataprep/pin_conversion.h"
#include "place/commands/swap.h"
#include "place/model/image_selection.h"
#include "place/model/part_selection.h"
#include "place/model/room_selection.h"
#include "runtime/memory_groups.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "rules/select/select_filters.h"
#include "selection/protection.h"
#include "selection/selection.h"
#include "selection/user_mode.h"
#include "selection/visit.h"
#include "shell/command_clauses.h"
#include "runtime/shell_state.h"
#include "shell/identical_change.h"
#include "shell/command_table.h"
#include "undo/edit_cleanup.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undoable_scope.h"

namespace {

// Changing which layers take routing can leave a pin's escape ending on a
// via that reaches no open layer: the next routing command links the nets
// of such vias again.
int select_layers_and_relink(const char* pattern, int mode, bool all) {
  std::vector<bool> routing;
  for (int i = 1; i <= design_layer_count; ++i) routing.push_back(layer_record(i) && layer_record(i)->route.routing);
  const int result = select_layers(pattern, mode, all);
  for (int i = 1; i <= design_layer_count; ++i)
    if ((layer_record(i) && layer_record(i)->route.routing) != routing[static_cast<size_t>(i - 1)]) {
      omnibus_set_mode(1);
      break;
    }
  return result;
}

bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// One undoable command around a form's work, taken back whole when the
// form fails.  The name is copied.
struct undoable_form {
  explicit undoable_form(const std::string& name) : scope(name.c_str()) {}
  // A form that returns without closing has done its work.
  ~undoable_form() { scope.close(0); }
  int close(int result) { return scope.close(result); }
  undoable_scope scope;
};

template <typename F>
int in_form(const std::string& name, F&& act) {
  return run_undoable(name.c_str(), act);
}

int select_named_nets(const char* command, int mode) {
  undoable_form form(std::string(command) + " net");
  char word[kTokenBuffer];
  int code = 0;
  bool any = false;
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    any = true;
    select_nets_by_kind(nullptr, word, mode, SELECT_NET_BY_NAME);
  }
  if (!any) select_nets_by_kind(nullptr, "", mode, SELECT_NET_BY_NAME);
  return 0;
}

// "(" keyword value ")" after the component names; false after a report.
bool read_paren_option(const char* command, const char* form, std::string* key, std::string* value) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) {
    emit_message("unknownOption", command, form);
    return false;
  }
  *key = word;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) {
    emit_message("unknownOption", command, key->c_str());
    return false;
  }
  *value = word;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || !same(word, ")")) {
    emit_message("unknownOption", command, value->c_str());
    return false;
  }
  return true;
}

int select_named_components(const char* command, int mode) {
  char word[kTokenBuffer];
  int code = 0;
  std::vector<std::string> names;
  bool with_nets = false;
  // A clause first picks components by what their placement gave them
  // rather than by name.
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    if (same(word, "(") && read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
      if (std::string(word) == "pn") return plc_select_components_by_part_number(mode);
      if (std::string(word) == "number_of_pins") return plc_select_components_by_pin_count(mode);
      if (std::string(word) == "on_nets") return plc_select_components_on_nets(mode);
      if (std::string(word) == "property") return plc_select_components_by_property(mode);
      unread_token();
    }
    unread_token();
  }
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    if (same(word, "(")) {
      std::string key, value;
      if (!read_paren_option(command, "component", &key, &value)) return 1;
      if (!same(key.c_str(), "type") || !(same(value.c_str(), "net") || same(value.c_str(), "wire"))) {
        emit_message("unknownOption", command, value.c_str());
        return 1;
      }
      with_nets = same(value.c_str(), "net");
    } else if (mode == SELECT_ON && same(word, "toggle")) {
      mode = SELECT_TOGGLE;
    } else {
      names.emplace_back(word);
    }
  }
  if (names.empty()) {
    emit_message("compNotFound", "");
    return 1;
  }
  std::string name = std::string(command) + " component";
  if (mode == SELECT_TOGGLE) name += " toggle";
  undoable_form form(name);
  int components = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) ++components;
  const int many = std::max(200, components / 5);
  const bool draw = with_nets || static_cast<int>(names.size()) <= many;
  for (const std::string& n : names) select_components_by_kind(n.c_str(), mode, false, 2, with_nets, draw);
  if (!draw) repaint_view(2);
  return 0;
}

int select_all_components(const char* command, int mode) {
  char word[kTokenBuffer];
  int code = 0;
  int side = 2;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    std::string key, value;
    if (!same(word, "(") || !read_paren_option(command, "all components", &key, &value)) {
      if (!same(word, "(")) emit_message("unknownOption", command, word);
      return 1;
    }
    if (!same(key.c_str(), "side")) {
      emit_message("unknownOption", command, key.c_str());
      return 1;
    }
    if (strncasecmp(value.c_str(), "front", 3) == 0 || strncasecmp(value.c_str(), "top", 3) == 0) side = 0;
    else if (strncasecmp(value.c_str(), "back", 3) == 0 || strncasecmp(value.c_str(), "bottom", 3) == 0) side = 1;
    else {
      emit_message("unknownOption", command, value.c_str());
      return 1;
    }
  }
  undoable_form form(std::string(command) + (side == 2 ? " all components" : " all components by side"));
  select_components_by_kind(nullptr, mode, true, side, false, false);
  return 0;
}

int select_everything(const char* command, int mode, bool objects) {
  undoable_form form(std::string(command) + (objects ? " all objects" : " all routing objects"));
  const int no_repaint = get_ctrl_value("no_repaint");
  set_ctrl_value("no_repaint", 1);
  select_components_by_kind(nullptr, mode, true, 2, false, false);
  select_nets_by_kind(nullptr, "Nets", mode, SELECT_ALL_NETS);
  set_ctrl_value("no_repaint", no_repaint);
  if (no_repaint <= 0) repaint_view(2);
  return 0;
}

bool first(const char* word, const char* name, size_t n) { return strncasecmp(word, name, n) == 0; }

// The logical elements by name (all: every one of the kind); 0 for a
// word that names none of them.
using part_selector = int (*)(int, bool);
part_selector part_kind(const char* word, bool all) {
  static const struct {
    const char* name;
    size_t all_letters, named_letters;
    part_selector select;
  } kKinds[] = {{"logical_parts", 5, 5, plc_select_logical_parts}, {"physical_parts", 6, 6, plc_select_physical_parts},
                {"gates", 4, 4, plc_select_gates},                 {"subgates", 6, 4, plc_select_subgates},
                {"pins", 4, 3, plc_select_pins},                   {"terminators", 4, 4, plc_select_terminators}};
  for (const auto& k : kKinds)
    if (first(word, k.name, all ? k.all_letters : k.named_letters)) return k.select;
  return nullptr;
}

// [must_join | strong | weak [(component name ...)]]: in data preparation
// a model word picks the identical-pin connections of that model.
int select_all_unroutes(const std::string& form, int mode) {
  char word[kTokenBuffer];
  int code = 0;
  if (!data_preparation_mode() || read_token(&code, word, TOKEN_STRIP_QUOTES) != 0)
    return in_form(form, [&] {
      select_nets_by_kind(nullptr, "Unroute", mode, SELECT_ALL_UNROUTES);
      return 0;
    });
  const char* context = "unselect/select all unroutes";
  const int model = identical_model_of_word(word, context);
  if (!model) return 1;
  std::vector<place_typ*> components;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0 && parse_component_option(word, context, &components) != 0)
    return 1;
  return in_form(form, [&] {
    record_identical_state();
    return select_unroutes_by_model(mode, model, components);
  });
}

int select_all(const char* command, int mode) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) {
    emit_message("unknownOption", command, "all");
    return 1;
  }
  const std::string all_name = std::string(command) + " all";
  if (first(word, "nets", 3) || first(word, "wires", 4)) {
    const bool nets = first(word, "nets", 3);
    return in_form(std::string(command) + (nets ? " all nets" : " all wires"), [&] {
      select_nets_by_kind(nullptr, nets ? "Nets" : "Wires", mode, SELECT_ALL_NETS);
      return 0;
    });
  }
  if (first(word, "objects", 3)) return select_everything(command, mode, true);
  if (first(word, "routing", 4)) return select_everything(command, mode, false);
  if (first(word, "poly_wires", 4))
    return in_form(all_name + " poly_wires", [&] { return select_port_terminals(mode, 1), 0; });
  if (first(word, "io_ports", 4))
    return in_form(all_name + " io_ports", [&] { return select_port_terminals(mode, 2), 0; });
  if (first(word, "components", 3)) return select_all_components(command, mode);
  if (first(word, "images", 5)) return in_form(all_name + " images", [&] { return plc_select_images(mode, true); });
  if (first(word, "family", 4)) return in_form(all_name + " family", [&] { return plc_select_families(mode, true); });
  if (first(word, "rooms", 4)) return in_form(all_name + " rooms", [&] { return plc_select_room_args(mode, true); });
  if (first(word, "clusters", 5) || first(word, "supers", 5)) {
    const bool supers = first(word, "supers", 5);
    return in_form(all_name + (supers ? " supers" : " clusters"),
                   [&] { return plc_select_cluster_args(mode, supers, true); });
  }
  if (part_selector select = part_kind(word, true))
    return in_form(all_name + " " + word, [&] { return select(mode, true); });
  if (first(word, "placement", 5)) {
    emit_message("unknownOption", all_name.c_str(), word);
    return 1;
  }
  const std::string form = all_name + " " + word;
  if (first(word, "layers", 3)) return in_form(form, [&] { return select_layers_and_relink(nullptr, mode, true); });
  if (first(word, "group_sets", 9)) return in_form(form, [&] { return select_group_sets(nullptr, mode, true); });
  if (first(word, "group", 5)) return in_form(form, [&] { return select_groups(nullptr, mode, true); });
  if (first(word, "vias", 3)) return in_form(form, [&] { return select_vias(nullptr, mode, true); });
  if (first(word, "unroutes", 3)) return select_all_unroutes(all_name + " unroutes", mode);
  if (first(word, "shields", 6)) return in_form(form, [&] { return select_shield_nets(mode); });
  if (first(word, "bundles", 6)) return in_form(form, [&] { return select_all_bundles(mode); });
  if (first(word, "pairs", 4)) return in_form(form, [&] { return select_balanced_pairs(mode); });
  if (same(word, "length_error")) return in_form(form, [&] { return select_length_error_nets(mode); });
  if (first(word, "length_rule", 3)) return in_form(form, [&] { return select_length_rule_nets(mode); });
  emit_message("unknownOption", all_name.c_str(), word);
  return 1;
}

// The wires that "delete incomplete_wires" would delete, and the fixed
// ones it leaves: a selection may show what a delete refuses.
int select_incomplete_wires(const char* command, int mode) {
  return in_form(std::string(command) + " incomplete_wires", [&] {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w : incomplete_wires(n, true))
        if (!w->isSelected()) {
          irtu_SelectWire(w, false);
          draw_connection(w);
        }
    return 0;
  });
}

bool box_meets(int32_t axlo, int32_t aylo, int32_t axhi, int32_t ayhi, int32_t xlo, int32_t ylo, int32_t xhi,
               int32_t yhi) {
  return axlo <= xhi && xlo <= axhi && aylo <= yhi && ylo <= ayhi;
}

// The components whose placement point or a pin lies in the area, each
// once, in list order.
bool pin_meets_box(const term_typ* t, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  int32_t txlo, tylo, txhi, tyhi;
  t->bbox(&txlo, &tylo, &txhi, &tyhi);
  return box_meets(txlo, tylo, txhi, tyhi, xlo, ylo, xhi, yhi);
}

// A component meets the area by its origin or by one of its pins.
bool component_meets_box(const place_typ* c, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  bool in = box_meets(c->x, c->y, c->x, c->y, xlo, ylo, xhi, yhi);
  for (const term_typ* t = c->pins; t && !in; t = t->next_in_list) in = pin_meets_box(t, xlo, ylo, xhi, yhi);
  return in;
}

int select_components_in_area(const std::string& form, int how, bool with_nets, int32_t xlo, int32_t ylo,
                               int32_t xhi, int32_t yhi) {
  std::vector<place_typ*> found;
  int components = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    ++components;
    if (component_meets_box(c, xlo, ylo, xhi, yhi) && !plc_component_excluded(c, how)) found.push_back(c);
  }
  if (found.empty()) {
    declare_undo_neutral();
    return 0;
  }
  // Many components are not drawn one by one: the view is repainted once.
  const bool draw = static_cast<int>(found.size()) <= std::max(200, components / 5);
  return in_form(form, [&] {
    for (place_typ* c : found) select_component_objects(c, how, false, with_nets, draw);
    gui_update_listvar("comp_selected");
    if (!draw) repaint_view(2);
    return 0;
  });
}

// Whether the segment from (x1, y1) to (x2, y2) meets the box.
bool segment_meets_box(double x1, double y1, double x2, double y2, int32_t xlo, int32_t ylo, int32_t xhi,
                       int32_t yhi) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - xlo, xhi - x1, y1 - ylo, yhi - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  return true;
}

// The unrouted connections whose straight line meets the area.
int select_guides_in_area(const std::string& form, int how, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  std::vector<wire_typ*> found;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || !w->isUnrouted() || !w->from || !w->to) continue;
      if (segment_meets_box(w->from->x, w->from->y, w->to->x, w->to->y, xlo, ylo, xhi, yhi)) found.push_back(w);
    }
  if (found.empty()) {
    declare_undo_neutral();
    return 0;
  }
  return in_form(form, [&] {
    for (wire_typ* w : found) set_wire_selection(w, how, true);
    refresh_selected_net_lists();
    return 0;
  });
}

// area kind x1 y1 [x2 y2] [toggle] [(type net|wire)].
int select_area(const char* command, int mode) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(command);
  // Each kind's area mode; the pick kinds keep their swap mode when it is
  // current, so that a swap by area goes on swapping.
  static const struct {
    const char* name;
    size_t letters;
    int mode;
    int swap_mode;
  } kKinds[] = {{"net", 3, 75, -1},         {"wire", 3, 76, -1},         {"poly_wire", 4, 77, -1},
                {"io_ports", 4, 78, -1},    {"guide", 3, 79, -1},        {"unroutes", 4, 79, -1},
                {"component", 3, 80, -1},   {"macro", 5, 82, -1},        {"cluster", 5, 82, -1},
                {"super", 5, 87, -1},       {"room", 4, 81, -1},         {"image", 4, 86, -1},
                {"logical_part", 5, 92, -1}, {"physical_part", 6, 93, -1}, {"terminator", 4, 91, 74},
                {"pin_to_conductor", 5, 38, -1}, {"pin", 3, 83, 73},     {"subgate", 4, 84, 72},
                {"gate", 4, 85, 71},        {"equivalent", 5, -1, -1}};
  const auto* kind_row = std::find_if(std::begin(kKinds), std::end(kKinds),
                                      [&word](const auto& k) { return first(word, k.name, k.letters); });
  bool known = kind_row != std::end(kKinds);
  const bool to_conductor = first(word, "pin_to_conductor", 5);
  if (to_conductor && !data_preparation_mode()) known = false;
  const bool nets = first(word, "net", 3), wires = first(word, "wire", 3);
  std::string kind_word = word;
  if (!known) {
    emit_message("unknownOption", (std::string(command) + " area").c_str(), word);
    return 1;
  }
  // "equivalent" names what is equivalent in a second word; without one
  // the command ends.
  if (first(kind_word.c_str(), "equivalent", 5)) {
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return 0;
    kind_word += std::string(" ") + word;
  }
  // The switch is a step of its own in the undo list, as the mode command
  // makes it, and only when the mode changes.
  const bool equivalent = kind_row->mode < 0;
  const char* second = equivalent ? kind_word.c_str() + kind_word.find(' ') + 1 : "";
  const bool keep_swap = kind_row->swap_mode >= 0 && user_mode() == kind_row->swap_mode;
  const int target = equivalent ? plc_swap_select_mode_of(second) : keep_swap ? user_mode() : kind_row->mode;
  if (target >= 0 && target != user_mode())
    run_as_undoable_command("mode", [&] {
      if (equivalent) plc_set_swap_select_mode(second);
      else set_select_mode(target);
    });
  int corners[4];
  for (int i = 0; i < 2; ++i)
    if (read_dimension(&corners[i]) != 0) {
      emit_message("shortAreacrdnt");
      return 1;
    }
  corners[2] = corners[0], corners[3] = corners[1];
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    unread_token();
    if (code == TOKEN_INT || code == TOKEN_REAL) {
      if (read_dimension(&corners[2]) != 0 || read_dimension(&corners[3]) != 0) {
        emit_message("shortAreacrdnt");
        return 1;
      }
    }
  }
  bool toggle = false;
  bool with_nets = false;
  // Options to the end of the line; any other word ends them silently.
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    if (first(word, "toggle", 3)) {
      toggle = true;
    } else if (same(word, "(")) {
      char key[kTokenBuffer], value[kTokenBuffer], close[kTokenBuffer];
      if (read_token(&code, key, TOKEN_STRIP_QUOTES) != 0 || !same(key, "type") ||
          read_token(&code, value, TOKEN_STRIP_QUOTES) != 0 || read_token(&code, close) != 0 || !same(close, ")"))
        break;
      if (same(value, "net")) with_nets = true;
      else if (same(value, "wire")) with_nets = false;
      else break;
    } else {
      break;
    }
  }
  const int how = toggle ? SELECT_TOGGLE : mode;
  const int32_t xlo = std::min(corners[0], corners[2]), xhi = std::max(corners[0], corners[2]);
  const int32_t ylo = std::min(corners[1], corners[3]), yhi = std::max(corners[1], corners[3]);
  const std::string form = std::string(command) + " area " + kind_word + (toggle ? " toggle" : "");
  if (first(kind_word.c_str(), "component", 3))
    return select_components_in_area(form, how, with_nets, xlo, ylo, xhi, yhi);
  const bool ports = first(kind_word.c_str(), "io_ports", 4);
  if (ports || first(kind_word.c_str(), "poly_wire", 4)) {
    const int32_t area[4] = {xlo, ylo, xhi, yhi};
    int handled = 0;
    const int result = in_form(form, [&] { return handled = select_port_terminals(how, ports ? 2 : 1, area), 0; });
    if (ports && handled == 0) emit_message("noIOPortPicked");
    return result;
  }
  if (first(kind_word.c_str(), "guide", 3) || first(kind_word.c_str(), "unroutes", 4))
    return select_guides_in_area(form, how, xlo, ylo, xhi, yhi);
  // The pins in the area become conductors instead of being selected.
  if (to_conductor) return in_form(form, [&] { return convert_pins_in_area(xlo, ylo, xhi, yhi); });
  const char* kind = kind_word.c_str();
  const int32_t area[4] = {xlo, ylo, xhi, yhi};
  if (first(kind, "room", 4))
    return in_form(form, [&] { return plc_select_in_area(plc_area_kind::kRoom, how, area); });
  if (first(kind, "macro", 5) || first(kind, "cluster", 5) || first(kind, "super", 5)) {
    const plc_area_kind which = first(kind, "super", 5) ? plc_area_kind::kSuper : plc_area_kind::kCluster;
    return in_form(form, [&] { return plc_select_in_area(which, how, area); });
  }
  if (first(kind, "image", 4))
    return in_form(form, [&] { return plc_select_in_area(plc_area_kind::kImage, how, area); });
  if (!nets && !wires) {
    // The logical elements: the component pins in the area give them, and
    // for the parts the components in the area too.
    static const struct {
      const char* name;
      size_t letters;
      plc_pick_kind kind;
    } kPicks[] = {{"logical_part", 5, plc_pick_kind::kLogicalPart}, {"physical_part", 6, plc_pick_kind::kPhysicalPart},
                  {"terminator", 4, plc_pick_kind::kTerminator},     {"pin", 3, plc_pick_kind::kPin},
                  {"subgate", 4, plc_pick_kind::kSubgate},           {"gate", 4, plc_pick_kind::kGate}};
    const auto* pick = std::find_if(std::begin(kPicks), std::end(kPicks),
                                    [kind](const auto& p) { return first(kind, p.name, p.letters); });
    plc_pick_kind pick_kind = plc_pick_kind::kPin;
    if (pick != std::end(kPicks)) {
      pick_kind = pick->kind;
    } else {
      // equivalent gate|subgate|pin; another word names nothing to pick.
      const char* what = kind + kind_word.find(' ') + 1;
      if (first(what, "gate", 4)) pick_kind = plc_pick_kind::kEquivalentGates;
      else if (first(what, "subgate", 4)) pick_kind = plc_pick_kind::kEquivalentSubgates;
      else if (first(what, "pin", 3)) pick_kind = plc_pick_kind::kEquivalentPins;
      else return 0;
    }
    std::vector<term_typ*> pins;
    std::vector<place_typ*> components;
    const bool parts = pick_kind == plc_pick_kind::kLogicalPart || pick_kind == plc_pick_kind::kPhysicalPart;
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      for (term_typ* t = c->pins; t; t = t->next_in_list)
        if (pin_meets_box(t, xlo, ylo, xhi, yhi)) pins.push_back(t);
      if (parts && component_meets_box(c, xlo, ylo, xhi, yhi)) components.push_back(c);
    }
    if (pins.empty() && components.empty()) {
      declare_undo_neutral();
      return 0;
    }
    return in_form(form, [&] { return plc_select_by_kind(pins, components, how, pick_kind); });
  }
  // The wires with a shape in the area, each once, in the index's order;
  // the index is brought up to date first as a route or a check does it,
  // so that a selection before a route leaves the route's wires as they are.
  zone_whole_design();
  std::vector<wire_typ*> found;
  link_typ* shapes = shapes_in_box(OBJ_WIRE, xlo, ylo, xhi, yhi, 0);
  for (link_typ* l = shapes; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(static_cast<shape_typ*>(l->item)->p_object);
    if (w && w->state() != WIRE_DELETED && std::find(found.begin(), found.end(), w) == found.end()) found.push_back(w);
  }
  free_links(shapes);
  return in_form(std::string(command) + " area", [&] {
    std::vector<net_typ*> done;
    for (wire_typ* w : found) {
      if (wires) {
        set_wire_selection(w, how, true);
        continue;
      }
      net_typ* n = w->net();
      if (!n || std::find(done.begin(), done.end(), n) != done.end()) continue;
      done.push_back(n);
      select_net(n, how, true, false, false);
    }
    if (!found.empty()) refresh_selected_net_lists();
    return 0;
  });
}


// The names of a form, one call each, inside one undoable command.
template <typename F>
int each_name(const char* command, const char* form, F&& act) {
  undoable_form f(std::string(command) + " " + form);
  char word[kTokenBuffer];
  int code = 0;
  int result = 0;
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) result |= act(word);
  return f.close(result);
}

// A point of the pt_pt clause that lies on a wire of the net rather than on
// a terminal: the wire is split there once the command has begun.
struct wire_split_point {
  bool wanted = false;
  int32_t x = 0, y = 0;
  int first_layer = 0, last_layer = 0;
};

// The routed wire shape of the net on the layers whose centre line passes
// through the point, or none.
shape_typ* wire_shape_at(net_typ* net, const wire_split_point& p) {
  shape_typ* found = nullptr;
  link_typ* shapes = shapes_in_box(OBJ_WIRE, p.x, p.y, p.x, p.y, 0);
  for (link_typ* l = shapes; l && !found; l = l->next) {
    auto* s = static_cast<shape_typ*>(l->item);
    auto* w = static_cast<wire_typ*>(s->p_object);
    if (w && w->net() == net && w->state() != WIRE_DELETED && !w->isUnrouted() && s->zlo >= p.first_layer &&
        s->zlo <= p.last_layer)
      found = s;
  }
  free_links(shapes);
  return found;
}

// Splits the wire under the point through a new via-less terminal there;
// that terminal, or none when the point is no inner point of the wire.
term_typ* split_wire_at_point(net_typ* net, const wire_split_point& p) {
  zone_whole_design();
  shape_typ* s = wire_shape_at(net, p);
  if (!s) return nullptr;
  term_typ* junction = create_pseudo_term(p.x, p.y, s->zlo, net, false);
  if (!junction) return nullptr;
  if (!split_wire_at(s, junction, p.x, p.y)) {
    cleanup_term_after_edit(junction, true, true, false);
    return nullptr;
  }
  net->rebuildTermLinks();
  return junction;
}

// A point of the pt_pt clause, after its "(": "ref component-pin" or
// "coord x y [layer]", up to its ")"; the net's terminal there, or none.  A
// coordinate on a wire of the net with no terminal under it gives none and
// the point to split the wire at.
term_typ* read_connection_end(net_typ* net, wire_split_point* split) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return nullptr;
  term_typ* end = nullptr;
  if (same(word, "ref")) {
    char ref[kTokenBuffer];
    if (read_token(&code, ref, TOKEN_STRIP_QUOTES) != 0) return nullptr;
    bool no_dash = false;
    end = find_pin_reference(ref, &no_dash);
    if (no_dash) {
      emit_message("unlawRefDsgntr", ref);
      return nullptr;
    }
    if (!end) {
      emit_message("pinNotFound", ref);
      return nullptr;
    }
    if (end->pnet != net) {
      emit_message("pinNotInNet", ref, net_name(net));
      return nullptr;
    }
  } else if (strncasecmp(word, "coord", std::max<size_t>(4, std::strlen(word))) == 0) {
    int32_t x = 0, y = 0;
    if (read_dimension(&x) != 0 || read_dimension(&y) != 0) return nullptr;
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return nullptr;
    int first = 1, last = design_layer_count;
    if (!same(word, ")")) {
      const layer_typ* layer = find_layer(word);
      if (!layer || layer->index < 1 || layer->index > design_layer_count) {
        emit_message("layerNotFound", word);
        return nullptr;
      }
      first = last = layer->index;
      if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return nullptr;
    }
    for (int l = first; l <= last && !end; ++l) end = find_term_near(net, x, y, l, 0);
    // A pseudo pin of the net's wiring at the point is a terminal there too.
    for (term_typ* t = net->first_term; t && !end; t = t->pterm)
      if (t->node() == XYZ && t->x == x && t->y == y && t->zlo <= last && t->zhi >= first) end = t;
    if (!same(word, ")")) return nullptr;
    if (!end) {
      const wire_split_point p{true, x, y, first, last};
      zone_whole_design();
      if (wire_shape_at(net, p)) *split = p;
    }
    return end;
  } else {
    emit_message("unrecognizedToken", word, "pt_pt");
    return nullptr;
  }
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || !same(word, ")")) return nullptr;
  return end;
}

// "pt_pt net point point" after its "(", up to its ")": the net and the two
// terminals; false after a report.
bool read_point_to_point(net_typ** net, term_typ** ends, wire_split_point* splits) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return false;
  *net = find_net(word);
  if (!*net) {
    emit_message("netNotFound", word);
    return false;
  }
  for (int i = 0; i < 2; ++i) {
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || !same(word, "(")) return false;
    ends[i] = read_connection_end(*net, &splits[i]);
    if (!ends[i] && !splits[i].wanted) return false;
  }
  return read_token(&code, word, TOKEN_STRIP_QUOTES) == 0 && same(word, ")");
}

// "(" keyword values ")" groups of the fromto form.
int select_fromto(const char* command, int mode) {
  unroute_filters filters;
  char word[kTokenBuffer];
  int code = 0;
  const std::string context = std::string(command) + " fromto";
  // The undoable command is named after the last clause.
  std::string name = context;
  net_typ* pt_pt_net = nullptr;
  term_typ* pt_pt_ends[2] = {nullptr, nullptr};
  wire_split_point pt_pt_splits[2];
  // A clause word: at least its first n characters.
  auto clause_is = [](const char* w, const char* full, size_t n) {
    const size_t len = std::strlen(w);
    return len >= n && len <= std::strlen(full) && strncasecmp(w, full, len) == 0;
  };
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    if (!same(word, "(")) {
      emit_message("expectedParens", word, context.c_str());
      return 1;
    }
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(context.c_str());
    bool ok = true;
    if (clause_is(word, "degree", 3)) {
      name = context + " degree";
      if (read_int(&filters.degree_lo) != 0 || read_int(&filters.degree_hi) != 0) {
        emit_message("tokenNotInt", "??", context.c_str());
        return 1;
      }
    } else if (clause_is(word, "length", 3)) {
      name = context + " length";
      int lo = 0, hi = 0;
      ok = read_dimension(&lo) == 0 && read_dimension(&hi) == 0;
      filters.length_min = lo, filters.length_max = hi;
    } else if (clause_is(word, "area", 3) || clause_is(word, "cross", 3)) {
      const bool area = clause_is(word, "area", 3);
      name = context + (area ? " area" : " cross");
      int32_t* box = area ? filters.area : filters.cross;
      for (int i = 0; i < 4 && ok; ++i) ok = read_dimension(&box[i]) == 0;
    } else if (clause_is(word, "pt_pt", 5)) {
      name = context + " pt_pt";
      // The clause reads its own closing parenthesis.
      pt_pt_splits[0] = pt_pt_splits[1] = wire_split_point();
      pt_pt_ends[0] = pt_pt_ends[1] = nullptr;
      if (!read_point_to_point(&pt_pt_net, pt_pt_ends, pt_pt_splits)) return 1;
      continue;
    } else {
      emit_message("unrecognizedToken", word, context.c_str());
      return 1;
    }
    if (!ok) return 1;
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(context.c_str());
    if (!same(word, ")")) {
      emit_message("expectedParens", word, context.c_str());
      return 1;
    }
  }
  undoable_form form(name);
  if (pt_pt_net) {
    irtu_DrawAllOnUndo();
    // The points on wires become terminals of their own, each split found
    // on the wiring as the splits before it left it.
    for (int i = 0; i < 2; ++i)
      if (pt_pt_splits[i].wanted && !(pt_pt_ends[i] = split_wire_at_point(pt_pt_net, pt_pt_splits[i]))) {
        irtu_DrawAllOnRedo();
        return 1;
      }
    const int result = select_connection_between(pt_pt_net, pt_pt_ends[0], pt_pt_ends[1], mode);
    irtu_DrawAllOnRedo();
    return result;
  }
  return select_filtered_unroutes(mode, filters);
}

int select_tie_downs(const char* command, const char* form, int mode) {
  const bool shields = same(form, "shielding");
  const bool routed = shields || same(form, "shield_tie_downs");
  undoable_form f(std::string(command) + " " + form);
  irtu_DrawAllOnUndo();
  char word[kTokenBuffer];
  int code = 0;
  bool any = false;
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    any = true;
    select_shield_tie_downs(word, mode, shields, true, routed);
  }
  if (!any) select_shield_tie_downs("", mode, shields, true, routed);
  irtu_DrawAllOnRedo();
  return 0;
}

}  // namespace

int cmd_select(const char* command) {
  ++command_counter;
  forget_last_message();
  const int mode = same(command, "unselect") ? SELECT_OFF : SELECT_ON;
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) {
    emit_message("unknownOption", command, "");
    return 1;
  }
  if (same(word, "all")) return select_all(command, mode);
  if (same(word, "area")) return select_area(command, mode);
  if (same(word, "fromto")) return select_fromto(command, mode);
  if (same(word, "net")) return select_named_nets(command, mode);
  if (same(word, "class"))
    return each_name(command, "class", [mode](const char* n) { return select_class(nullptr, n, mode); });
  if (first(word, "bundles", 6)) {
    int changed = 0;
    each_name(command, "bundles", [&](const char* n) { return changed |= select_bundle(nullptr, n, mode, true), 0; });
    if (changed) repaint_view(2);
    return 0;
  }
  if (first(word, "equivalent", 4)) return plc_select_equivalent(mode == SELECT_OFF);
  if (first(word, "images", 5))
    return in_form(std::string(command) + " images", [&] { return plc_select_images(mode, false); });
  if (first(word, "family", 4))
    return in_form(std::string(command) + " family", [&] { return plc_select_families(mode, false); });
  // The contents first: "room_contents" begins as "rooms" does.
  if (first(word, "room_contents", 8))
    return in_form(std::string(command) + " room_contents", [&] { return plc_select_room_contents(mode); });
  if (first(word, "rooms", 4))
    return in_form(std::string(command) + " rooms", [&] { return plc_select_room_args(mode, false); });
  if (first(word, "clusters", 5) || first(word, "supers", 5)) {
    const bool supers = first(word, "supers", 5);
    return in_form(std::string(command) + (supers ? " supers" : " clusters"),
                   [&] { return plc_select_cluster_args(mode, supers, false); });
  }
  if (part_selector select = part_kind(word, false))
    return in_form(std::string(command) + " " + word, [&] { return select(mode, false); });
  if (same(word, "group_set")) {
    const int result =
        each_name(command, "group_set", [mode](const char* n) { return select_group_sets(n, mode, false); });
    repaint_view(2);
    return result;
  }
  if (first(word, "group", 5))
    return each_name(command, "group", [mode](const char* n) { return select_groups(n, mode, false); });
  if (first(word, "component", 4)) return select_named_components(command, mode);
  if (same(word, "layer")) {
    // The routing layers are a setting of the router, not of the design.
    declare_undo_neutral();
    int result = 0;
    while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) result |= select_layers_and_relink(word, mode, false);
    return result;
  }
  if (first(word, "layer_wires", 7))
    return each_name(command, "layer_wires", [mode](const char* n) { return select_layer_wires(n, mode); });
  if (first(word, "vias", 3)) {
    // With no via named the result is the select flag itself.
    int result = mode == SELECT_OFF ? 1 : 0;
    undoable_form f(std::string(command) + " vias");
    while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) result = select_vias(word, mode, false);
    f.close(0);
    return result;
  }
  if (first(word, "worst", 5)) {
    // The summary selects the wires it names; the form answers 1 after it.
    int n = 0;
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
      unread_token();
      if (read_int_or_report(&n, command) != 0) return 1;
    }
    in_form(std::string(command) + " worst", [&] {
      wiring_completion_summary(n, mode);
      return 0;
    });
    return 1;
  }
  if (first(word, "dangling", 5)) {
    in_form(std::string(command) + " dangling", [] {
      select_dangling_wires();
      return 0;
    });
    return 1;
  }
  if (first(word, "incomplete_wires", 12)) return select_incomplete_wires(command, mode);
  if (same(word, "shielding") || same(word, "shield_tie_downs") || same(word, "unrouted_shield_tie_downs"))
    return select_tie_downs(command, word, mode);
  emit_message("unknownOption", command, word);
  return 1;
}

void register_select_commands() {
  add_cmd("select", 0, cmd_select, 2);
  add_cmd("unselect", 0, cmd_select, 2);
}

// "visit" joins the table from here: the shell calls the select parser of
// this unit, so the program links it, while a registration of its own in
// the visiting unit was dropped with that unit.
static const bool visit_family_added = (add_command_family(register_visit_command), true);
