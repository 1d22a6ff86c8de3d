#include "route/fanout/end_caps.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/conflict_markers.h"
#include "checks/report_output.h"
#include "database/conflict_marker.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/routing/via_arrays.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/zones/zone.h"
#include "geometry/check_kinds.h"
#include "geometry/shape.h"
#include "route/maze/via_end_caps.h"
#include "route/optimize/via_substitution.h"
#include "route/push/push_around.h"
#include "runtime/messages.h"
#include "runtime/units.h"
#include "undo/undo_commands.h"

namespace {

namespace dir = end_cap_dir;
constexpr uint32_t kEndCapKinds = end_cap_marker::kByWire | end_cap_marker::kByArray | end_cap_marker::kMinArea;

end_cap_repair_settings repair_settings;
// The rule set of the running repair: the checks it runs use it rather
// than make (and warn about) their own.
end_cap_entry* repair_rules = nullptr;

// A rule set for one check, and whether the check frees it.
struct check_rules {
  end_cap_entry* list;
  bool own;
  check_rules() : list(repair_rules ? repair_rules : build_end_cap_rules()), own(!repair_rules) {}
  ~check_rules() {
    if (own) free_end_cap_entries(list);
  }
  check_rules(const check_rules&) = delete;
  check_rules& operator=(const check_rules&) = delete;
};

// The vias the running repair has rebuilt: another marker of one of them
// (its other layer) was mended with it.
std::vector<const term_typ*> rebuilt_vias;

bool skipped(const net_typ* n) { return !n || (n->flags & net_flags::kSkip) != 0; }

// The minimum area of the layer's base rule (square database units).
double layer_min_area(int layer) {
  const layer_typ* l = layer_record(layer);
  if (!l) return 0.0;
  const rule_typ* r = l->working_rule ? l->working_rule : l->layer_rule;
  return r ? r->min_area : 0.0;
}

bool property_on(term_typ* via, const char* name) {
  int kind = PROP_VIA, value_kind = 0;
  property_value_text value;
  if (find_object_property(via, &kind, name, &value, &value_kind, true) != 0) return false;
  return strcasecmp(value.text.c_str(), "on") == 0;
}

// Whether the rule named can act on the padstack: only an array template
// can take it, and a template that is the same both ways has no end cap.
bool end_cap_applies(const padstack_typ* p, const char* name, bool* error) {
  if (!p->va_template || !p->va_template->cuts) {
    emit_message("endCapRuleForViaArray", name, p->name ? p->name : "");
    *error = true;
    return false;
  }
  for (const via_cut_typ* c = p->va_template->cuts; c; c = c->next)
    if (c->size_x != c->size_y || c->overhang1_x != c->overhang1_y || c->overhang2_x != c->overhang2_y) return true;
  return false;
}

std::vector<min_area_layer> min_area_layers(const padstack_typ* p) {
  std::vector<min_area_layer> out;
  auto add = [&out](int layer) {
    const double area = layer_min_area(layer);
    if (area <= 0) return;
    for (const min_area_layer& m : out)
      if (m.layer == layer) return;
    out.push_back({layer, area});
  };
  for (const via_cut_typ* c = p->va_template ? p->va_template->cuts : nullptr; c; c = c->next) {
    add(c->connect1);
    if (c->connect2 != c->connect1) add(c->connect2);
  }
  return out;
}

// The padstack's end-cap record: what each cut of the array overhangs on
// its two metal layers against what the template asks for.
// The record is refreshed in place: a rule set made earlier in the same
// operation (the repair's, around the check's own) keeps pointing at it.
void refresh_end_cap_record(padstack_typ* p, const padstack_typ* tmpl) {
  if (!p->end_cap) p->end_cap = new end_cap_rule_typ;
  end_cap_rule_typ* record = p->end_cap;
  *record = end_cap_rule_typ{};
  const via_array_instance_typ* a = p->va_instance;
  if (a) record->array_rows = a->rows, record->array_columns = a->columns;
  int index = 0;
  for (const via_cut_typ* c = tmpl->va_template->cuts; c; c = c->next, ++index) {
    end_cap_row_typ row;
    row.cut_layer = index;
    row.metal[0] = c->connect1;
    row.metal[1] = c->connect2;
    row.required[0][0] = c->overhang1_x, row.required[0][1] = c->overhang1_y;
    row.required[1][0] = c->overhang2_x, row.required[1][1] = c->overhang2_y;
    if (a && index < static_cast<int>(a->cuts.size())) {
      for (int side = 0; side < 2; ++side)
        for (int axis = 0; axis < 2; ++axis) row.present[side][axis] = a->cuts[index].overhang[side][axis];
    } else {
      std::copy(&row.required[0][0], &row.required[0][0] + 4, &row.present[0][0]);
    }
    record->rows.push_back(row);
  }
}

// Every padstack of the template (the template, which a via may use as its
// one-cut array, and each array made from it) gets its record and an entry.
void add_template_entries(end_cap_entry** list, padstack_typ* tmpl, int modes, const std::vector<min_area_layer>& areas) {
  auto add = [&](padstack_typ* p) {
    refresh_end_cap_record(p, tmpl);
    end_cap_entry* e = new_end_cap_entry(p->end_cap, modes, areas);
    e->next = *list;
    *list = e;
  };
  add(tmpl);
  for (padstack_typ* p = tmpl->va_instances; p; p = p->va_instance ? p->va_instance->next : nullptr) add(p);
}

bool carries_min_area(const end_cap_entry* list) {
  for (; list; list = list->next)
    if (list->modes & end_cap_mode::kMinArea) return true;
  return false;
}

// -- repair ----------------------------------------------------------------------------------

// What a repair needs of one marker; read before any via is rebuilt, since
// rebuilding refreshes the markers.
struct marker_copy {
  term_typ* via;
  int layer;
  uint32_t kind;
};

bool is_end_cap_marker(const conflict_marker* m) {
  if (!(m->rule_flags & kEndCapKinds) || m->shape.check_marks != 8) return false;
  const auto* via = static_cast<const term_typ*>(m->shape.p_object);
  return via && static_cast<const void*>(via) != static_cast<const void*>(m) && m->shapeA() &&
         m->shapeA()->objKind() == OBJ_TERM && m->shapeA()->term() == via && via->isVia();
}

std::vector<marker_copy> end_cap_markers(const end_cap_repair_settings* area) {
  std::vector<marker_copy> out;
  for (shape_typ* s = first_conflict_marker() ? &first_conflict_marker()->shape : nullptr; s; s = s->next) {
    auto* m = dynamic_cast<conflict_marker*>(penalty_marker::of(s));
    if (!m || !is_end_cap_marker(m)) continue;
    if (area && !(s->xlo < area->xhi && area->xlo < s->xhi && s->ylo < area->yhi && area->ylo < s->yhi)) continue;
    out.push_back({static_cast<term_typ*>(m->shape.p_object), s->zlo, m->rule_flags & kEndCapKinds});
  }
  return out;
}

// The via's template when the via is one of its arrays and the set holds
// the template's rule (an array the repair has just made is asked by its
// template).
padstack_typ* repairable_template(end_cap_entry* rules, const term_typ* via) {
  if (!via || !via->isVia() || skipped(via->net()) || !via->p_pads) return nullptr;
  padstack_typ* tmpl = via_array_template_of(via->p_pads);
  if (!tmpl || !tmpl->end_cap || !find_end_cap_entry(rules, tmpl->end_cap)) return nullptr;
  return tmpl;
}

// Draws the via again as its array with other overhangs (first connect
// layer x, y, second x, y; -1 keeps one).  A via that would then break a
// clearance has the wiring pushed away first, or stays as it was.
int rebuild_via_overhangs(term_typ* via, const int32_t overhang[4]) {
  int first = 0, second = 0;
  if (!single_cut_layers(via, &first, &second)) return 0;
  term_typ* model = via_array_with_overhangs(via, first, second, overhang);
  if (!model || !model->p_pads) return 0;
  if (model->p_pads == via->p_pads)
    return std::find(rebuilt_vias.begin(), rebuilt_vias.end(), via) != rebuilt_vias.end() ? 1 : 0;
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  if (!redraw_via_with(via, model->p_pads, via->zlo, via->zhi)) {
    restore_checkpoint(checkpoint);
    return 0;
  }
  auto conflicts = [via] {
    for (shape_typ* s = via->shape; s; s = s->next)
      if (object_has_conflict(s)) return true;
    return false;
  };
  if (repair_settings.check_clearance && conflicts()) {
    const bool pushed = repair_settings.push && push_around_terminal(via, 3, 0, 0) >= 0 && !conflicts();
    if (!pushed) {
      restore_checkpoint(checkpoint);
      return 0;
    }
  }
  release_checkpoint(checkpoint);
  rebuilt_vias.push_back(via);
  return 1;
}

// The two overhangs of a cut layer, larger and smaller.
void overhang_pair(const via_cut_typ* c, int side, int32_t* larger, int32_t* smaller) {
  const int32_t x = side == 0 ? c->overhang1_x : c->overhang2_x;
  const int32_t y = side == 0 ? c->overhang1_y : c->overhang2_y;
  *larger = std::max(x, y);
  *smaller = std::min(x, y);
}

int fix_wire_direction(end_cap_entry* rules, term_typ* via) {
  padstack_typ* tmpl = repairable_template(rules, via);
  if (!tmpl || via->linksStale() || !tmpl->va_template->cuts || tmpl->va_template->cuts->next) return 0;
  const via_cut_typ* c = tmpl->va_template->cuts;
  const bool turned = via_quarter_turned(via);
  int32_t ov[4] = {-1, -1, -1, -1};
  const int layers[2] = {c->connect1, c->connect2};
  for (int side = 0; side < 2; ++side) {
    const int mask = via_wire_directions(via, layers[side]);
    const bool across_x = (mask & (dir::kE | dir::kW)) != 0, across_y = (mask & (dir::kN | dir::kS)) != 0;
    if (across_x == across_y) continue;
    int32_t larger, smaller;
    overhang_pair(c, side, &larger, &smaller);
    // The longer overhang lies along the wires; a quarter turn swaps x and y.
    const bool x_long = across_x != turned;
    ov[2 * side] = x_long ? larger : smaller;
    ov[2 * side + 1] = x_long ? smaller : larger;
  }
  if (std::all_of(ov, ov + 4, [](int32_t v) { return v < 0; })) return 0;
  return rebuild_via_overhangs(via, ov);
}

int fix_array_direction(end_cap_entry* rules, term_typ* via) {
  padstack_typ* tmpl = repairable_template(rules, via);
  if (!tmpl || !tmpl->va_template->cuts) return 0;
  const via_array_instance_typ* a = via->p_pads->va_instance;
  const bool wide = a && a->rows < a->columns;
  int32_t ov[4];
  for (int side = 0; side < 2; ++side) {
    int32_t larger, smaller;
    overhang_pair(tmpl->va_template->cuts, side, &larger, &smaller);
    ov[2 * side] = wide ? larger : smaller;
    ov[2 * side + 1] = wide ? smaller : larger;
  }
  return rebuild_via_overhangs(via, ov);
}

// The box of the metal around the via on the layer, made symmetric about
// the via, and the sides through which its wires leave it (8 left, 4 right,
// 2 below, 1 above).
struct area_region {
  box_typ box;
  int exits = 0;
};

area_region min_area_region(const term_typ* via, const shape_typ* own, int layer) {
  area_region r{box_typ(own->xlo, own->ylo, own->xhi, own->yhi), 0};
  std::vector<const shape_typ*> paths;
  ZoneSearch* z = zone_search_begin(own->xlo, own->ylo, own->xhi, own->yhi, layer, layer, 0, 0, false,
                                    route_zone_index());
  while (shape_typ* s = z->next()) {
    if (s->isDeleted() || s->zlo > layer || s->zhi < layer || s->p_object == via) continue;
    const int kind = s->objKind();
    if (kind < OBJ_WIRE || kind > OBJ_WIRE_KEEPOUT || !s->canHaveNet() || s->getNet() != via->net()) continue;
    if (s->shapeKind() == RECTANGLE) {
      r.box.xlo = std::min(r.box.xlo, s->xlo), r.box.ylo = std::min(r.box.ylo, s->ylo);
      r.box.xhi = std::max(r.box.xhi, s->xhi), r.box.yhi = std::max(r.box.yhi, s->yhi);
    } else if (s->isPath()) {
      paths.push_back(s);
    }
  }
  z->release();
  const int32_t half_w = std::min(via->x - r.box.xlo, r.box.xhi - via->x);
  const int32_t half_h = std::min(via->y - r.box.ylo, r.box.yhi - via->y);
  r.box = box_typ(via->x - half_w, via->y - half_h, via->x + half_w, via->y + half_h);
  for (const shape_typ* s : paths) {
    const int d = s->dir();
    if (d == DIR_E || d == DIR_W) {
      if (s->xlo < r.box.xlo) r.exits |= 8;
      if (s->xhi > r.box.xhi) r.exits |= 4;
    } else if (d == DIR_N || d == DIR_S) {
      if (s->ylo < r.box.ylo) r.exits |= 2;
      if (s->yhi > r.box.yhi) r.exits |= 1;
    }
  }
  return r;
}

// Mode 1 grows the height, 2 the width, 3 both to a square.
int grow_for_min_area(term_typ* via, const via_cut_typ* c, int mode, int layer, double need, int32_t w, int32_t h,
                      int32_t box_w, int32_t box_h) {
  int32_t new_w = box_w, new_h = box_h;
  if (mode == 1 && box_w > 0) new_h = static_cast<int32_t>(need / box_w + 1);
  if (mode == 2 && box_h > 0) new_w = static_cast<int32_t>(need / box_h + 1);
  if (mode == 3) {
    const auto side = static_cast<int32_t>(std::sqrt(need) + 1);
    new_w = std::max(new_w, side);
    new_h = std::max(new_h, side);
  }
  new_w = std::max(new_w, w);
  new_h = std::max(new_h, h);
  const int side = layer == c->connect1 ? 0 : 1;
  const int32_t old_x = side == 0 ? c->overhang1_x : c->overhang2_x;
  const int32_t old_y = side == 0 ? c->overhang1_y : c->overhang2_y;
  int32_t ov[4] = {-1, -1, -1, -1};
  if (new_w > w) ov[2 * side] = raise_to_layer_pitch(old_x + (new_w - w + 1) / 2, layer);
  if (new_h > h) ov[2 * side + 1] = raise_to_layer_pitch(old_y + (new_h - h + 1) / 2, layer);
  if (ov[2 * side] < 0 && ov[2 * side + 1] < 0) return 0;
  return rebuild_via_overhangs(via, ov);
}

int fix_min_area(end_cap_entry* rules, term_typ* via, int layer) {
  padstack_typ* tmpl = repairable_template(rules, via);
  const double need = layer_min_area(layer);
  if (!tmpl || !tmpl->va_template->cuts || need <= 0) return 0;
  const via_cut_typ* c = tmpl->va_template->cuts;
  if (layer != c->connect1 && layer != c->connect2) return 0;
  const shape_typ* own = nullptr;
  for (const shape_typ* s = via->shape; s && !own; s = s->next)
    if (s->zlo == layer && s->zhi == layer) own = s;
  if (!own) return 0;
  const int32_t w = own->xhi - own->xlo, h = own->yhi - own->ylo;
  const area_region r = min_area_region(via, own, layer);
  const int32_t box_w = r.box.xhi - r.box.xlo, box_h = r.box.yhi - r.box.ylo;
  if (static_cast<double>(box_w) * box_h >= need) return 0;
  const bool sideways = (r.exits & 12) != 0, upright = (r.exits & 3) != 0;
  int first;
  if (sideways == upright) {
    const layer_typ* l = layer_record(layer);
    first = l && l->direction == LAYER_HORIZONTAL ? 2 : 1;
  } else {
    // Wires leaving to the sides leave the height free to grow, and the
    // other way round.
    first = sideways ? 1 : 2;
  }
  for (int mode : {first, 3 - first, 3})
    if (grow_for_min_area(via, c, mode, layer, need, w, h, box_w, box_h)) return 1;
  return 0;
}

int fix_end_cap_marker(end_cap_entry* rules, const marker_copy& m, bool* found) {
  int fixed = 0;
  if (m.kind & end_cap_marker::kMinArea) {
    *found = true;
    fixed += fix_min_area(rules, m.via, m.layer);
  }
  if (m.kind & end_cap_marker::kByArray) {
    *found = true;
    fixed += fix_array_direction(rules, m.via);
  } else if (m.kind & end_cap_marker::kByWire) {
    *found = true;
    fixed += fix_wire_direction(rules, m.via);
  }
  return fixed;
}

void run_repair(bool in_area) {
  emit_message("fixEndCapRuleStart");
  set_rules_for_wire(nullptr);
  end_cap_repair_settings& s = repair_settings;
  int fixed = 0;
  bool found = false;
  rebuilt_vias.clear();
  if (end_cap_entry* rules = build_end_cap_rules()) {
    repair_rules = rules;
    if (in_area) check_area_conflicts(-1, s.xlo, s.ylo, s.xhi, s.yhi, -1);
    else check_all_conflicts(-1);
    // The check leaves end-cap markers only when its end-cap type is on;
    // the repair wants them whatever the user checks.
    if (!check_type_on(check_bit::kEndCap)) {
      if (in_area) {
        clear_conflict_marker_list();
        check_end_caps_in_area(false, s.xlo, s.ylo, s.xhi, s.yhi);
        prepend_running_markers();
      } else {
        check_end_caps(false);
      }
    }
    // A via rebuilt for one marker is looked at again for its next one.
    for (const marker_copy& m : end_cap_markers(in_area ? &s : nullptr)) fixed += fix_end_cap_marker(rules, m, &found);
    // A via drawn again, kept or taken back, has new shapes, and the
    // markers made for the old ones are stale: the area pass looks again at
    // its area, and the whole pass, which the closing check of its command
    // skips, at the design.
    if (found) {
      if (in_area) check_area_conflicts(-1, s.xlo, s.ylo, s.xhi, s.yhi, -1);
      else check_all_conflicts(-1);
    }
    repair_rules = nullptr;
    free_end_cap_entries(rules);
  }
  if (found) emit_message("fixEndCapRuleCount", std::to_string(fixed).c_str());
  else emit_message("fixEndCapRuleNoFound");
  emit_message("fixEndCapRuleEnd");
}

int announce(bool on, int count) {
  if (!on) return count;
  if (count) emit_message("endCapRuleError", std::to_string(count).c_str());
  else emit_message("noEndCapRuleError");
  return count;
}

}  // namespace

end_cap_entry* build_end_cap_rules() {
  end_cap_entry* list = nullptr;
  bool error = false;
  for (term_typ* v = first_via_definition(); v; v = v->next_in_list) {
    padstack_typ* p = v->p_pads;
    // The arrays made from a template follow their template.
    if (!p || (p->va_instance && !p->va_template)) continue;
    int modes = 0;
    for (auto [bit, name] : {std::pair{end_cap_mode::kByWire, "overhang_by_wire"},
                             std::pair{end_cap_mode::kByArray, "overhang_by_array"}})
      if (property_on(v, name) && end_cap_applies(p, name, &error)) modes |= bit;
    std::vector<min_area_layer> areas = min_area_layers(p);
    if (!areas.empty()) modes |= end_cap_mode::kMinArea;
    if (modes) add_template_entries(&list, p, modes, areas);
  }
  for (int layer = 1; layer <= design_layer_count; ++layer)
    if (layer_min_area(layer) > 0 && !carries_min_area(list)) {
      emit_message("minAreaRuleIgnored", layer_record(layer)->name);
      error = true;
    }
  if (error) emit_message("endCapRuleHasError");
  return list;
}

int check_end_caps(bool announce_count) {
  const check_rules set;
  end_cap_entry* rules = set.list;
  if (!rules) return 0;
  int count = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (skipped(n)) continue;
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->isVia()) count += check_via_end_caps(rules, t, true);
  }
  return announce(announce_count, count);
}

int check_end_caps_in_area(bool announce_count, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  const check_rules set;
  end_cap_entry* rules = set.list;
  if (!rules) return 0;
  std::vector<term_typ*> seen;
  int count = 0;
  ZoneSearch* z = zone_search_begin(xlo, ylo, xhi, yhi, 1, design_layer_count, 0, 0, false, route_zone_index());
  while (shape_typ* s = z->next()) {
    if (s->isDeleted() || s->objKind() != OBJ_TERM || s->shapeKind() != RECTANGLE || !s->term()) continue;
    term_typ* via = s->term();
    if (!via->isVia() || skipped(via->net())) continue;
    if (std::find(seen.begin(), seen.end(), via) != seen.end()) continue;
    seen.push_back(via);
    count += check_via_end_caps(rules, via, false);
  }
  z->release();
  return announce(announce_count, count);
}

int report_end_cap_violations(const char* destination, void*) {
  const char* chosen = destination ? destination : "";
  if (report_to_window(chosen)) return report_begin("endcap.tmp", "End Cap Rule Violations", report_end_cap_violations, nullptr);
  FILE* f = report_open_file(chosen, "$/endcap.rpt", "w");
  if (!f) return 1;
  const char* rule_line = "======================================================\n";
  std::fputs("== End Cap Rule Violation Report ======================\n", f);
  std::fputs(rule_line, f);
  int number = 0;
  for (shape_typ* s = first_conflict_marker() ? &first_conflict_marker()->shape : nullptr; s; s = s->next) {
    auto* m = dynamic_cast<conflict_marker*>(penalty_marker::of(s));
    if (!m || !is_end_cap_marker(m)) continue;
    const auto* via = static_cast<const term_typ*>(m->shape.p_object);
    if (!via->p_pads) continue;
    const char* kind = (m->rule_flags & end_cap_marker::kByWire)    ? "Wire direction end cap"
                       : (m->rule_flags & end_cap_marker::kByArray) ? "Array direction end cap"
                                                                      : "Min area";
    const layer_typ* layer = layer_record(s->zlo);
    std::fprintf(f, "#%d: %s rule violation on layer %s in via %s\n", ++number, kind, layer ? layer->name : "",
                 via->p_pads->name ? via->p_pads->name : "");
    std::fprintf(f, "RECT: %.4f %.4f to %.4f %.4f\n", to_user_units(s->xlo), to_user_units(s->ylo), to_user_units(s->xhi),
                 to_user_units(s->yhi));
    if (const net_typ* n = via->net()) std::fprintf(f, "Net: %s\n", n->name ? n->name : "");
  }
  if (number == 0) std::fputs("No end cap rule violation.\n", f);
  std::fputs(rule_line, f);
  report_info_file(chosen, "$/endcap.rpt", "End Cap Rule Violations", f);
  return 0;
}

end_cap_repair_settings& end_cap_repair() { return repair_settings; }

void fix_end_cap_pass() { run_repair(false); }
void fix_end_cap_pass_area() { run_repair(true); }

int32_t raise_to_layer_pitch(int32_t v, int layer) {
  int32_t pitch = 0;
  int by_centre = 0;
  get_layer_pitch(&pitch, &by_centre, layer);
  if (pitch <= 0 || v % pitch == 0) return v;
  return (v / pitch + 1) * pitch;
}

void install_end_cap_hooks() {
  wire_grid_hooks.end_cap_check = check_end_caps;
  wire_grid_hooks.end_cap_check_area = check_end_caps_in_area;
}
