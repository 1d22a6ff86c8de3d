/*
 * Answers electrical and naming questions about terminals, finds the ends of a connection, and
 * works out or changes wire widths. The pin and via queries read a user property through
 * term_property first; direction and via resistance then fall back to the pin type bits or a
 * routing default. net_width_on_layer goes through the rule holders from the general to the
 * specific, and set_wire_width keeps the wire's width and the diameters of its path shapes in
 * step.
 */
#include "rules/pin_electrical.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "database/shapes/shape_clearance.h"
#include "database/check_services.h"
#include "database/electrical_units.h"
#include "database/component.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "rules/routing_controls.h"
#include "rules/layer_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"

bool wire_width_conflict_check = false;

namespace {

bool pin_or_smd(const term_typ* t) { return t && (t->node() == PIN || t->node() == SMD); }

// A property of the terminal (falling back to its image pin).
bool term_property(const term_typ* term, const char* name, property_value_text* value, int* kind) {
  int object_kind = PROP_COMPONENT_PIN;
  if (term->isVia()) object_kind = PROP_VIA;
  return find_object_property(const_cast<term_typ*>(term), &object_kind, name, value, kind, false) == 0;
}

bool number_property(const term_typ* term, const char* name, double* out) {
  property_value_text value;
  int kind = 0;
  if (!term_property(term, name, &value, &kind)) return false;
  // Kind 1 is read as an integer and kind 2 as a real; other kinds go through strtod, so the text
  // "2.5" gives 2.5 and text with no leading number gives 0, still reported as found.
  if (kind == 1) *out = value.int_value;
  else if (kind == 2) *out = value.real_value;
  else *out = std::strtod(value.text.c_str(), nullptr);
  return true;
}

// The first letter of the "signal_direction" property; 0 without one.
int direction_letter(const term_typ* term, bool* has) {
  property_value_text value;
  int kind = 0;
  *has = term_property(term, "signal_direction", &value, &kind);
  // A property that is present but empty or not of kind 3 gives 0 with *has still true, so the pin
  // is then neither input nor output and its pin_type is not consulted.
  if (!*has || kind != 3 || value.text.empty()) return 0;
  return std::tolower(static_cast<unsigned char>(value.text[0]));
}

}  // namespace

bool is_output_pin(const term_typ* term) {
  if (!pin_or_smd(term)) return false;
  bool has = false;
  const int letter = direction_letter(term, &has);
  if (has) return letter == 'o';
  return (term->pin_type & term_pin_type::kSource) != 0;
}

bool is_input_pin(const term_typ* term) {
  if (!pin_or_smd(term)) return false;
  bool has = false;
  const int letter = direction_letter(term, &has);
  if (has) return letter == 'i';
  return (term->pin_type & term_pin_type::kLoad) != 0;
}

double via_resistance(const term_typ* term) {
  if (!term || !term->isVia() || !term->p_pads) return 0.0;
  double v;
  double r = number_property(term, "via_resistance", &v) ? v * electrical_resolution(3)
                                                          : static_cast<double>(route_controls.default_via_resistance);
  // The cuts of an array via conduct in parallel, so the resistance of one is divided by their
  // number: 200 with 4 cuts gives 50. An array without a template keeps the undivided value.
  if (term->kind_word & term_kind::kViaArray) {
    int cuts = 0;
    for (const via_cut_typ* c = term->p_pads->va_template ? term->p_pads->va_template->cuts : nullptr; c; c = c->next)
      ++cuts;
    if (cuts > 1) r /= cuts;
  }
  return r;
}

double via_resistance_in_units(const term_typ* term) { return via_resistance(term) * unit_scale_factor(3); }

int pin_current(const term_typ* term, double* value) {
  *value = 0.0;
  if (!pin_or_smd(term)) return 0;
  double v;
  if (!number_property(term, "current", &v)) return 0;
  *value = v * electrical_resolution(2);
  return 1;
}

bool is_multi_layer_via(const term_typ* term) { return term && term->isVia() && term->zlo != term->zhi; }

connection_point connection_start(const wire_typ* connection) {
  connection_point p;
  if (!connection) return p;
  if (const shape_typ* s = connection->shape) {
    p.x = s->xpt, p.y = s->ypt, p.layer = s->zlo;
  } else if (const term_typ* t = connection->termFrom()) {
    p.x = t->x, p.y = t->y, p.layer = t->zlo;
  }
  return p;
}

connection_point connection_end(const wire_typ* connection) {
  connection_point p;
  if (!connection) return p;
  if (const shape_typ* s = connection->shape) {
    while (s->next) s = s->next;
    // A path shape holds its far end in xsize and ysize, so the last shape of the chain gives the
    // end of the connection.
    p.x = s->xsize, p.y = s->ysize, p.layer = s->zlo;
  } else if (const term_typ* t = connection->termTo()) {
    p.x = t->x, p.y = t->y, p.layer = t->zlo;
  }
  return p;
}

std::string terminal_label(const term_typ* term) {
  if (!term) return "";
  const std::string pin = term->name() ? term->name() : "";
  if (term->kind_word & term_kind::kVirtualMember) return "Virt Pin " + pin;
  if (term->flags2 & term_flags2::kPort) return "Port " + pin;
  const place_typ* c = term->component();
  return std::string(c && c->name() ? c->name() : "") + "-" + pin;
}

std::string terminal_netlist_name(const term_typ* term, const char* separator) {
  if (!term) return "";
  const std::string pin = term->name() ? term->name() : "";
  // The port test comes first here and second in terminal_label: a terminal with both bits is
  // listed under its net but labelled as a virtual pin.
  if (term->flags2 & term_flags2::kPort) return net_name(term->net());
  if (term->kind_word & term_kind::kVirtualMember) return pin;
  const place_typ* c = term->component();
  return std::string(c && c->name() ? c->name() : "") + (separator ? separator : "") + pin;
}

// A level that gives a positive width replaces the one before, even with a smaller value. With a
// default of 10, a layer rule of 8, classes of 12 and 15 and a group of 9, the steps are 10, 8,
// 15, 9, and a net rule without a width leaves 9.
int32_t net_width_on_layer(const net_typ* net, int layer) {
  int32_t w = design_default_rule().width;
  if (const rule_typ* own = layer_own_rule(layer); own && own->width > 0) w = own->width;
  if (!net) return w;
  int32_t widest = 0;
  for (link_typ* l = net->classes; l; l = l->next) {
    const auto* c = static_cast<const net_class_typ*>(l->item);
    const rule_typ* r = c->working_rule ? c->working_rule : c->rule;
    if (r && r->width > widest) widest = r->width;
  }
  if (widest > 0) w = widest;
  widest = 0;
  for (const guide_typ* g = net->first_guides; g; g = g->next)
    for (link_typ* l = g->memberships; l; l = l->next) {
      const group_typ* group = static_cast<group_member_typ*>(l->item)->group;
      if (group->rule && group->rule->width > widest) widest = group->rule->width;
    }
  // The guides' own rules count when no group gave a width; a group's 6 therefore stands against a
  // guide's 20.
  if (widest <= 0)
    for (const guide_typ* g = net->first_guides; g; g = g->next)
      if (g->own_rule && g->own_rule->width > widest) widest = g->own_rule->width;
  if (widest > 0) w = widest;
  if (net->own_rule && net->own_rule->width > 0) w = net->own_rule->width;
  return w;
}

int set_wire_width(wire_typ* wire, int32_t width, bool* changed) {
  if (changed) *changed = false;
  if (!wire || wire->width == width) return 0;
  const int32_t old = wire->width;
  if (!wire->shape) {
    wire->width = width;
    if (changed) *changed = true;
    return 0;
  }
  std::vector<int32_t> saved;
  // A shape must leave the zone index before its diameter changes and return after refresh, so
  // that it is removed under its old extent and found under its new one. Shapes that were not
  // indexed stay out.
  auto apply = [wire](int32_t w, std::vector<int32_t>* keep) {
    for (shape_typ* s = wire->shape; s; s = s->next) {
      if (!s->isPath()) continue;
      if (keep) keep->push_back(s->diameter);
      const bool zoned = s->zoned();
      if (zoned) unzone_shape(s);
      s->diameter = w;
      s->refresh();
      if (zoned) zone_add_shape(s);
    }
  };
  apply(width, &saved);
  wire->width = width;
  // Narrowing cannot bring the wire closer to a neighbour, so the search is for widening alone. It
  // runs after apply, on shapes that already have the new width.
  if (width > old && wire_width_conflict_check) {
    // Objects of other nets closer than the layer's wire clearance.
    int conflicts = 0;
    for (shape_typ* s = wire->shape; s && !conflicts; s = s->next) {
      if (!s->zoned()) continue;
      link_typ* found = nullptr;
      find_conflicts(&found, s, nullptr, 0, false, false);
      const int32_t c = std::max(0, scaled(layer_working_rule(s->zlo)->clearance[RULE_WIRE][RULE_WIRE]));
      for (link_typ* l = found; l && !conflicts; l = l->next) {
        auto* other = static_cast<shape_typ*>(l->item);
        if (other->canHaveNet() && other->getNet() == wire->net()) continue;
        if (shapes_within_clearance(s, other, c)) ++conflicts;
      }
      free_links(found);
    }
    if (conflicts > 0) {
      // saved has entries for path shapes only, in chain order, so i advances after the same
      // isPath test that filled it.
      size_t i = 0;
      for (shape_typ* s = wire->shape; s; s = s->next) {
        if (!s->isPath()) continue;
        const bool zoned = s->zoned();
        if (zoned) unzone_shape(s);
        s->diameter = saved[i++];
        s->refresh();
        if (zoned) zone_add_shape(s);
      }
      wire->width = old;
      return 1;
    }
  }
  if (changed) *changed = true;
  return 0;
}

double convert_value_units(double value, int unit_code) {
  switch (unit_code) {
    case -1:
      return value * 0.001;
    case -2: {
      const double r = current_resolution();
      // Without a positive resolution the value passes through unchanged here, while the quantity
      // units below give 0. With a resolution of 1000, 2500 becomes 2.5.
      return r > 0 ? value / r : value;
    }
    case -3:
      return value > 0 ? 1.0 : value < 0 ? -1.0 : 0.0;
    default:
      if (unit_code >= 0 && unit_code <= 6) {
        const int r = electrical_resolution(unit_code);
        return r > 0 ? value / r : 0.0;
      }
      return 0.0;
  }
}
