#include "ic/pinopt/antenna_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "checks/conflict_markers.h"
#include "database/component.h"
#include "database/ic/antenna_list.h"
#include "database/ic/pin_opt_language.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/keywords.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/units.h"

int antenna_settings = antenna_setting::kSumGate | antenna_setting::kMarkWire;

namespace {

// Differences smaller than this are rounding, not a violation or a capacity.
constexpr double kTiny = 0.00001;

bool setting(int bit) { return (antenna_settings & bit) != 0; }

struct layer_rule {
  int layer = 0;
  double area_coeff = 0.0, perimeter_coeff = 0.0;
  int violations = 0;
};

struct rule_set {
  int bottom = 0, top = 0;
  std::vector<layer_rule> rules;
  std::vector<int> index;  // layer number to its rule's position, or -1
  const layer_rule* rule_of(int layer) const {
    if (layer <= 0 || layer >= static_cast<int>(index.size()) || index[layer] < 0) return nullptr;
    return &rules[index[layer]];
  }
};

// The shape lies on one layer and that layer has a rule.
bool takes_part(const rule_set& set, const shape_typ* s) {
  return s && !s->isDeleted() && s->zlo == s->zhi && set.rule_of(s->zlo);
}

double layer_coefficient(layer_typ* layer, int selector) {
  double value = 0.0;
  antenna_property(layer, PROP_LAYER, selector, &value);
  return value;
}

// The layer rules run from the first antenna layer with a coefficient up to
// the next antenna layer without one: a process checks its lower metals.
bool build_rule_set(rule_set& set) {
  const int layers = design_layer_count;
  for (int z = 1; z <= layers; ++z) {
    layer_typ* layer = layer_record(z);
    if (!layer || !layer_function_name(layer, nullptr)) continue;
    const double area = layer_coefficient(layer, ANT_SEL_AREA);
    const double perimeter = layer_coefficient(layer, ANT_SEL_PERIMETER);
    if (area > 0 || perimeter > 0) {
      if (set.rules.empty()) set.bottom = z;
      set.rules.push_back({z, area, perimeter, 0});
    } else if (!set.rules.empty()) {
      set.top = z;
      break;
    }
  }
  if (set.rules.empty()) {
    emit_message("missingAntennaRule");
    return true;
  }
  if (!set.top) set.top = set.rules.back().layer;
  set.index.assign(static_cast<size_t>(layers) + 1, -1);
  for (size_t i = 0; i < set.rules.size(); ++i) set.index[set.rules[i].layer] = static_cast<int>(i);
  return false;
}

struct pin_item {
  term_typ* term = nullptr;
  shape_typ* shape = nullptr;
  bool gate = false, has_capacity = false;
  bool io = false;  // a port or IO pin: its result is recorded, it is never tested
  double capacity = 0.0, used_up = 0.0, area = 0.0, perimeter = 0.0;
};

struct wire_item {
  shape_typ* shape = nullptr;
};

// One layer's conductors of a net: pins first, then wires, numbered in that
// order; islands are kept as a disjoint-set forest over those numbers.
struct layer_items {
  std::vector<pin_item> pins;
  std::vector<wire_item> wires;
  std::vector<int> parent;
  int find(int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void join(int a, int b) { parent[find(a)] = find(b); }
  const shape_typ* shape(int i) const {
    const int n = static_cast<int>(pins.size());
    return i < n ? pins[i].shape : wires[i - n].shape;
  }
};

bool boxes_meet(const box_typ& a, const box_typ& b) {
  return a.xlo <= b.xhi && b.xlo <= a.xhi && a.ylo <= b.yhi && b.ylo <= a.yhi;
}

bool orthogonal(const shape_typ* s) { return s->xpt == s->xsize || s->ypt == s->ysize; }

bool share_end(const shape_typ* a, const shape_typ* b) {
  auto same = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return x1 == x2 && y1 == y2; };
  return same(a->xpt, a->ypt, b->xpt, b->ypt) || same(a->xpt, a->ypt, b->xsize, b->ysize) ||
         same(a->xsize, a->ysize, b->xpt, b->ypt) || same(a->xsize, a->ysize, b->xsize, b->ysize);
}

bool inside(const box_typ& b, int32_t x, int32_t y) { return x >= b.xlo && x <= b.xhi && y >= b.ylo && y <= b.yhi; }

// What the net's wires already count inside the terminal's shape, which
// the shape's own area and perimeter must not count twice.
void wire_parts_inside(const term_typ* term, const shape_typ* pin, double* area, double* perimeter) {
  const net_typ* net = term->net();
  if (!net) return;
  const double W = to_user_units(pin->xhi - pin->xlo), H = to_user_units(pin->yhi - pin->ylo);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->from != term && w->to != term) continue;
    for (shape_typ* s = w->shape; s; s = s->next) {
      if (!s->isPath() || s->isDeleted() || s->zlo != pin->zlo) continue;
      const bool first = inside(*pin, s->xpt, s->ypt), second = inside(*pin, s->xsize, s->ysize);
      if (!first && !second) continue;
      const double width = to_user_units(s->diameter);
      const bool vertical = s->xpt == s->xsize, horizontal = s->ypt == s->ysize;
      if (!vertical && !horizontal) {
        *area -= std::min(width, W) * std::min(width, H) / 2;
        *perimeter -= (std::min(width, W) + std::min(width, H)) / 2;
        continue;
      }
      const double across = vertical ? std::min(width, W) : std::min(width, H);
      double d;
      if (first && second) {
        d = to_user_units(vertical ? std::abs(s->ysize - s->ypt) : std::abs(s->xsize - s->xpt));
      } else {
        // From the inner end to the edge the segment leaves by.
        const int32_t x = first ? s->xpt : s->xsize, y = first ? s->ypt : s->ysize;
        const int32_t ox = first ? s->xsize : s->xpt, oy = first ? s->ysize : s->ypt;
        if (vertical) d = to_user_units(oy > y ? pin->yhi - y : y - pin->ylo);
        else d = to_user_units(ox > x ? pin->xhi - x : x - pin->xlo);
      }
      *area -= across * d;
      *perimeter -= 2 * d + across;
    }
  }
}

// The pin's item on the lowest rule layer it has a shape on; its capacity,
// area and perimeter come from its image pin's data for that layer.
void collect_pin(const rule_set& set, term_typ* term, std::vector<layer_items>& per_rule) {
  const bool component_pin = term->isPinOrSmd() && term->component();
  if (!component_pin && term->node() != METAL) return;
  const antenna_list* data = nullptr;
  bool io = false;
  if (component_pin) {
    const place_typ* c = term->component();
    const term_typ* image_pin = c->pimage ? find_image_pin(c->pimage, term->pname) : nullptr;
    if (!image_pin) {
      emit_message("pinNotFindInImage", term->pname ? term->pname : "", c->pimage ? c->pimage->name : "");
    } else if (is_io_pin(image_pin)) {
      // An IO pin reaches outside the cell: the charge drains there, so it
      // is weighed as conductor and never tested as a gate.
      io = true;
    } else {
      data = term_antenna_list(image_pin);
    }
  }
  shape_typ* lowest = nullptr;
  for (shape_typ* s = term->shape; s; s = s->next)
    if (!s->isPath() && takes_part(set, s) && (!lowest || s->zlo < lowest->zlo)) lowest = s;
  if (!lowest) return;
  pin_item item;
  item.term = term;
  item.shape = lowest;
  item.io = io;
  const layer_typ* layer = layer_record(lowest->zlo);
  const antenna_entry* entry = data && layer ? find_antenna_entry(data, layer->name) : nullptr;
  if (entry) {
    item.gate = true;
    item.capacity = entry->capacity;
    item.area = entry->area;
    item.perimeter = entry->perimeter;
    item.has_capacity = item.capacity >= kTiny;
  } else {
    // A component pin without data is a gate that tolerates nothing.
    item.gate = item.has_capacity = component_pin && !io;
  }
  if (!item.gate) {
    item.area = to_user_units(lowest->xhi - lowest->xlo) * to_user_units(lowest->yhi - lowest->ylo);
    item.perimeter = 2 * (to_user_units(lowest->xhi - lowest->xlo) + to_user_units(lowest->yhi - lowest->ylo));
  }
  wire_parts_inside(term, lowest, &item.area, &item.perimeter);
  per_rule[set.index[lowest->zlo]].pins.push_back(item);
}

// The pin's result on the island's layer becomes (part of) its antenna
// list, which the antenna report prints.
void record_result(const layer_rule& rule, term_typ* term, double value, double area, double perimeter, bool violation) {
  const layer_typ* layer = layer_record(rule.layer);
  antenna_list* result = new_antenna_list();
  antenna_entry* entry = new_antenna_entry(layer && layer->name ? layer->name : "");
  auto put = [entry](double* slot, int bit, double v) {
    *slot = v;
    if (v != 0.0) entry->flags |= bit;
  };
  put(&entry->capacity, antenna_flags::kCapacity, value);
  if (!(setting(antenna_setting::kSumWire) && !setting(antenna_setting::kSumGate))) {
    if (rule.area_coeff > 0) put(&entry->area, antenna_flags::kArea, area);
    if (rule.perimeter_coeff > 0) put(&entry->perimeter, antenna_flags::kPerimeter, perimeter);
  }
  result->head = entry;
  result->violated = violation ? 1 : 0;
  term_antenna_merge(term, result);
  delete_antenna_list(result);
}

double wire_area(const shape_typ* s, double* perimeter) {
  const double dx = to_user_units(s->xsize - s->xpt), dy = to_user_units(s->ysize - s->ypt);
  const double length = s->xpt == s->xsize ? std::abs(dy) : s->ypt == s->ysize ? std::abs(dx) : std::hypot(dx, dy);
  *perimeter = 2 * length;
  return length * to_user_units(s->diameter);
}

// Joins the layer's items into islands and tests every island that holds
// a gate; the violations found are counted on the layer rule.
int check_layer(layer_rule& rule, layer_items& items) {
  const int pins = static_cast<int>(items.pins.size());
  const int count = pins + static_cast<int>(items.wires.size());
  items.parent.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) items.parent[i] = i;
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < i; ++j) {
      const shape_typ* a = items.shape(i);
      const shape_typ* b = items.shape(j);
      if (!boxes_meet(*a, *b)) continue;
      if (i >= pins && j >= pins && !(orthogonal(a) && orthogonal(b)) && !share_end(a, b)) continue;
      if (i < pins && j < pins) {
        // Overlapping pin shapes count their common part once.
        const double w = to_user_units(std::min(a->xhi, b->xhi) - std::max(a->xlo, b->xlo));
        const double h = to_user_units(std::min(a->yhi, b->yhi) - std::max(a->ylo, b->ylo));
        if (!items.pins[i].gate) {
          items.pins[i].area -= w * h;
          items.pins[i].perimeter -= 2 * (w + h);
        }
      }
      items.join(i, j);
    }
  int violations = 0;
  for (int root = 0; root < count; ++root) {
    if (items.find(root) != root) continue;
    double area = 0, perimeter = 0, capacity = 0;
    bool has_gate = false;
    for (int i = 0; i < count; ++i) {
      if (items.find(i) != root) continue;
      double a, p;
      if (i < pins) {
        const pin_item& pin = items.pins[i];
        a = pin.area, p = pin.perimeter;
        capacity += pin.capacity;
        if (pin.gate && pin.has_capacity) has_gate = true;
      } else {
        a = wire_area(items.wires[i - pins].shape, &p);
      }
      if (rule.area_coeff > 0) area += a;
      if (rule.perimeter_coeff > 0) perimeter += p;
    }
    if (!has_gate) continue;
    const double value = rule.area_coeff * area + rule.perimeter_coeff * perimeter;
    const bool sum_gate = setting(antenna_setting::kSumGate), sum_wire = setting(antenna_setting::kSumWire);
    // What an IO pin of the island may still take: the island's capacity,
    // or, for gates tested alone, what the weakest gate has left.
    double weakest = 0;
    bool any_gate = false;
    for (int i = 0; i < pins; ++i) {
      const pin_item& pin = items.pins[i];
      if (items.find(i) != root || !pin.gate || !pin.has_capacity) continue;
      weakest = any_gate ? std::min(weakest, pin.capacity - pin.used_up) : pin.capacity - pin.used_up;
      any_gate = true;
    }
    double largest = 0;
    for (int i = 0; i < pins; ++i) {
      if (items.find(i) != root) continue;
      pin_item& pin = items.pins[i];
      if (pin.io) {
        record_result(rule, pin.term, sum_gate ? capacity : sum_wire ? weakest - value : weakest, area, perimeter, false);
        continue;
      }
      if (!pin.gate || !pin.has_capacity) continue;
      const double excess = sum_gate ? value - capacity : value + pin.used_up - pin.capacity;
      const bool violation = excess >= kTiny;
      if (violation) {
        ++violations;
        add_antenna_marker(pin.shape, pin.shape->zlo, excess, false);
        largest = std::max(largest, excess);
      }
      if (pin.term->component())
        record_result(rule, pin.term, sum_gate ? capacity : pin.capacity - pin.used_up - value, area, perimeter, violation);
      if (sum_wire) pin.used_up += value;
    }
    if (largest > 0 && setting(antenna_setting::kMarkWire))
      for (int i = pins; i < count; ++i)
        if (items.find(i) == root) add_antenna_marker(items.wires[i - pins].shape, rule.layer, largest, false);
  }
  rule.violations += violations;
  return violations;
}

// Stand-in until vias, the ports of nets, pin groups and the carrying of islands up
// through vias are collected: each net is checked layer by layer on its
// pins and wires alone.
int check_net(rule_set& set, net_typ* net) {
  // The results of an earlier check of the net give way to this one's.
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isPinOrSmd() && t->component()) term_antenna_free(t);
  std::vector<layer_items> per_rule(set.rules.size());
  for (term_typ* t = net->first_term; t; t = t->pterm) collect_pin(set, t, per_rule);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    for (shape_typ* s = w->shape; s; s = s->next)
      if (s->isPath() && takes_part(set, s)) per_rule[set.index[s->zlo]].wires.push_back({s});
  int violations = 0;
  for (size_t r = 0; r < set.rules.size(); ++r)
    if (!per_rule[r].pins.empty()) violations += check_layer(set.rules[r], per_rule[r]);
  return violations;
}

int count_and_report(const rule_set& set, bool report) {
  int total = 0;
  for (const layer_rule& r : set.rules) {
    total += r.violations;
    if (report && r.violations) {
      const layer_typ* layer = layer_record(r.layer);
      emit_message("antannaRuleLayerError", format_int(r.violations), layer && layer->name ? layer->name : "");
    }
  }
  if (report) {
    if (total) emit_message("antannaRuleError", format_int(total));
    else emit_message("noAntannaRuleError");
  }
  return total;
}

}  // namespace

int antenna_check_nets(bool report) {
  rule_set set;
  if (build_rule_set(set) || check_image_antenna_data()) return -1;
  bool any_selected = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (!(n->flags & net_flags::kSkip) && (n->flags & net_flags::kSelected)) any_selected = true;
  if (any_selected && report) emit_message("antennaRuleChkSel");
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->flags & net_flags::kSkip) continue;
    if (any_selected && !(n->flags & net_flags::kSelected)) continue;
    check_net(set, n);
  }
  return count_and_report(set, report);
}

void antenna_rule_check(bool announce) { antenna_check_nets(announce); }

antenna_penalty_rules* find_missing_antenna_rules() {
  rule_set set;
  if (build_rule_set(set)) return nullptr;
  auto* rules = new antenna_penalty_rules;
  for (const layer_rule& r : set.rules) {
    const layer_typ* layer = layer_record(r.layer);
    rules->layers.push_back({layer && layer->name ? layer->name : "", r.area_coeff, r.perimeter_coeff});
  }
  rules->sum_gate = setting(antenna_setting::kSumGate);
  rules->sum_wire = setting(antenna_setting::kSumWire);
  return rules;
}

namespace {

void write_result_entries(FILE* f, const term_typ* t, const antenna_list* list) {
  out_fprintf(f, "    ( \"%s\"\t; Location= %.4f %.4f\n", t->pname ? t->pname : "", to_user_units(t->x), to_user_units(t->y));
  for (const antenna_entry* e = list->head; e; e = e->next) {
    out_fprintf(f, "\t( \"%s\" %g %g %g", e->layer_name ? e->layer_name : "", e->area, e->perimeter, e->capacity);
    if (e->group) {
      out_fprintf(f, " (");
      for (const antenna_pin_ref* r = e->group; r; r = r->next) out_fprintf(f, " \"%s\"", r->name ? r->name : "");
      out_fprintf(f, " )");
    }
    out_fprintf(f, " )\n");
  }
  out_fprintf(f, "    )\n");
}

// One block of owners (nets or components) and their terminals that carry
// results; nothing at all when none does.
template <typename Owner, typename Terms>
void write_rule_block(FILE* f, const char* opening, Owner first, Terms terms_of) {
  bool opened = false;
  for (auto o = first; o; o = o->next) {
    bool named = false;
    terms_of(o, [&](const term_typ* t, const char* owner_name) {
      const antenna_list* list = term_antenna_list(t);
      if (!list) return;
      if (!opened) out_fprintf(f, "%s", opening);
      opened = true;
      if (!named) out_fprintf(f, "  ( \"%s\"\n", owner_name ? owner_name : "");
      named = true;
      write_result_entries(f, t, list);
    });
    if (named) out_fprintf(f, "  )\n");
  }
  if (opened) out_fprintf(f, ")\n");
}

}  // namespace

void antenna_write_framework_rules(FILE* f) {
  write_rule_block(f, "netAntennaRule(\n", net_typ::firstNet(), [](net_typ* n, auto&& each) {
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->node() == METAL && (t->flags2 & term_flags2::kPort)) each(t, n->name);
  });
  write_rule_block(f, "instAntennaRule(\n", place_typ::firstPlace(), [](place_typ* c, auto&& each) {
    for (term_typ* t = c->pins; t; t = t->next_in_list)
      if (is_io_pin(t)) each(t, c->pname);
  });
}

// Stand-in until the area form collects the nets whose shapes lie in the
// box: the area check checks the whole design after its conflict check.
void antenna_area_prepare(int32_t, int32_t, int32_t, int32_t) {}
void antenna_area_check(bool announce, int32_t, int32_t, int32_t, int32_t) { antenna_check_nets(announce); }

int parse_antenna_settings(const char* option_name) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word) != 0) return -1;
  for (;;) {
    if (!is_open(word)) {
      report_expected_parens(word, option_name);
      return -1;
    }
    char option[kTokenBuffer];
    if (read_token(&code, option) != 0) {
      report_unexpected_eof(option_name);
      return -1;
    }
    int bit = 0;
    if (word_is(option, "sum_gate")) bit = antenna_setting::kSumGate;
    else if (word_is(option, "sum_wire")) bit = antenna_setting::kSumWire;
    else if (word_is(option, "mark_wire")) bit = antenna_setting::kMarkWire;
    if (!bit) {
      emit_message("setUnknownOption", option);
      return -1;
    }
    bool on = false;
    if (read_pin_option_on_off(&on, option) != 0) return -1;
    if (read_token(&code, word) != 0 || !is_close(word)) {
      report_expected_parens(word, option_name);
      return -1;
    }
    antenna_settings = on ? antenna_settings | bit : antenna_settings & ~bit;
    if (read_token(&code, word) != 0) return 0;
  }
}
