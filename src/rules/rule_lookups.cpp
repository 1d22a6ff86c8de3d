/*
 * Answers which rule value governs a wire, from-to, group, class or net by walking the rules
 * attached at each level, many of which carry sub-rules per layer. The lookups by kind, the
 * time-length factors and the diagonal clearance stop at the first level that sets a value; the
 * walks for shield sizes let later levels override earlier ones, and the length factor mixes both
 * ways. Where layer sub-rules are gated, the global rule_mask decides whether they are seen. The
 * last part reads coefficients from layer and net properties.
 */
#include "rules/rule_lookups.h"

#include "rules/high_speed_props.h"

#include <cmath>
#include <initializer_list>

#include "database/electrical_units.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/parasitics.h"
#include "database/units.h"
#include "database/wire.h"
#include "rules/layer_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "rules/shield_rules.h"
#include "runtime/messages.h"
#include "runtime/strings.h"

namespace {

// Real settings count as set only when they differ from the blank rule by more than this
// tolerance. A factor written with the default's own value therefore can't be told from one never
// given.
bool reals_differ(double a, double b) { return std::fabs(a - b) > 1e-12; }

const rule_typ* sub_rule(const layer_rule_cell* list, int layer) {
  for (; list; list = list->next)
    if (list->layer == layer) return list->rule;
  return nullptr;
}

// The two rules aren't merged: when fromto_rule exists, own_rule isn't looked at, even for a value
// that fromto_rule leaves unset.
const rule_typ* fromto_rule_of(const guide_typ* g) {
  if (!g) return nullptr;
  return g->fromto_rule ? g->fromto_rule : g->own_rule;
}

int wire_layer(const wire_typ* wire, int layer) { return layer > 0 ? layer : (wire ? wire->layer : 0); }

// The layer's working rule, or the PCB rule for no layer.
const rule_typ* layer_or_pcb(int layer) {
  if (layer >= 1 && layer <= design_layer_count) return layer_working_rule(layer);
  return &design_default_rule();
}

// One step of a walk. The bit gates only the rule's layer sub-rules; the rule itself is read
// whatever rule_mask holds. A null rule is skipped.
struct level {
  const rule_typ* rule;
  uint32_t bit;
};

// At each level its sub-rule for the layer first, then the rule itself.
bool walk_levels(std::initializer_list<level> levels, int layer, int kind, int32_t* out_int, double* out_real) {
  // The order of the list is the precedence: the first level that sets the kind ends the walk.
  for (const level& l : levels) {
    if (!l.rule) continue;
    if (layer_rule_kind_value(l.rule->layer_rules, l.bit, layer, kind, out_int, out_real)) return true;
    if (rule_kind_value(l.rule, kind, out_int, out_real)) return true;
  }
  return false;
}

}  // namespace

// Both outputs are reset to -1 first, even for a null rule, and at most one of them is then
// filled, depending on the kind. Real kinds must differ from the blank rule and integer kinds must
// be above zero; an unknown kind is reported as not set.
bool rule_kind_value(const rule_typ* rule, int kind, int32_t* out_int, double* out_real) {
  *out_int = -1;
  *out_real = -1.0;
  if (!rule) return false;
  const rule_typ& blank = default_rule();
  auto real = [&](double rule_typ::*f) {
    if (!reals_differ(rule->*f, blank.*f)) return false;
    *out_real = rule->*f;
    return true;
  };
  auto positive = [&](int32_t v) {
    if (v <= 0) return false;
    *out_int = v;
    return true;
  };
  switch (kind) {
    case RULE_VALUE_LENGTH_FACTOR: return real(&rule_typ::length_factor);
    case RULE_VALUE_SHIELD_GAP: return positive(rule->shield_gap);
    case RULE_VALUE_SHIELD_WIDTH: return positive(rule->shield_width);
    case RULE_VALUE_SHIELD_MIN_SEPARATION: return positive(rule->shield_min_separation);
    case RULE_VALUE_SHIELD_MIN_LENGTH: return positive(rule->shield_min_length);
    case RULE_VALUE_SHIELD_TIE_DOWN: return positive(rule->shield_tie_down_interval);
    case RULE_VALUE_TANDEM_SHIELD_DEPTH: return positive(rule->tandem_shield_depth);
    case RULE_VALUE_TANDEM_SHIELD_OVERHANG: return positive(rule->tandem_shield_overhang);
    case RULE_VALUE_TIME_LENGTH_FACTOR: return real(&rule_typ::time_length_factor);
    case RULE_VALUE_ADD_DIAG_CLEAR: return positive(rule->add_diag_clear);
    case RULE_VALUE_RESTRICTED_LENGTH_FACTOR: return real(&rule_typ::restricted_layer_length_factor);
    default: return false;
  }
}

// With the level's bit off in rule_mask the sub-rules are treated as absent and the outputs are
// left at -1.
bool layer_rule_kind_value(const layer_rule_cell* list, uint32_t level_bit, int layer, int kind, int32_t* out_int,
                           double* out_real) {
  *out_int = -1;
  *out_real = -1.0;
  if (!(rule_mask & level_bit)) return false;
  const rule_typ* sub = sub_rule(list, layer);
  return sub && rule_kind_value(sub, kind, out_int, out_real);
}

// Precedence runs from-to, group, net, class, then the layer's working rule. With 2.0 on the net
// and 1.5 on its class the answer is 2.0. The wire's own fromto_rule is used only when it has no
// guide, and a layer of 0 becomes the wire's layer.
bool wire_rule_kind_value(const wire_typ* wire, int layer, int kind, int32_t* out_int, double* out_real) {
  if (wire) {
    layer = wire_layer(wire, layer);
    const guide_typ* g = wire->guide;
    const net_typ* net = wire->net();
    if (walk_levels({{g ? fromto_rule_of(g) : wire->fromto_rule, rule_mask_bits::kWire},
                     {wire->groupRule(), rule_mask_bits::kFromTo},
                     {net ? net->own_rule : nullptr, rule_mask_bits::kNet},
                     {net ? net->class_rule : nullptr, rule_mask_bits::kClass}},
                    layer, kind, out_int, out_real))
      return true;
    if (rule_kind_value(layer_or_pcb(layer), kind, out_int, out_real)) return true;
  }
  // The blank rule doesn't differ from itself, so a real kind ends as -1.0 here, while an integer
  // kind takes the default's value if positive. The false result tells the caller that no level
  // set it.
  rule_kind_value(&default_rule(), kind, out_int, out_real);
  return false;
}

// Has the same precedence as the wire lookup, but layer 0 is kept as given, so the last step is
// then the PCB rule and no layer's working rule is read.
bool fromto_rule_kind_value(const guide_typ* fromto, int layer, int kind, int32_t* out_int, double* out_real) {
  if (fromto) {
    const net_typ* net = guide_net(fromto);
    if (walk_levels({{fromto_rule_of(fromto), rule_mask_bits::kWire},
                     {fromto->group_rule, rule_mask_bits::kFromTo},
                     {net ? net->own_rule : nullptr, rule_mask_bits::kNet},
                     {net ? net->class_rule : nullptr, rule_mask_bits::kClass}},
                    layer, kind, out_int, out_real))
      return true;
    if (rule_kind_value(layer_or_pcb(layer), kind, out_int, out_real)) return true;
  }
  rule_kind_value(&default_rule(), kind, out_int, out_real);
  return false;
}

// ---------------------------------------------------------------------------
// Length factors

namespace {
// Overrides v by the rule's factor and then its sub-rule's; true when changed.
bool take_factor(double* v, const rule_typ* rule, int layer) {
  if (!rule) return false;
  const double blank = default_rule().length_factor;
  bool changed = false;
  // The sub-rule comes second so that it wins over the rule it belongs to. Unlike the lookups by
  // kind, this doesn't consult rule_mask.
  for (const rule_typ* r : {rule, sub_rule(rule->layer_rules, layer)})
    if (r && reals_differ(r->length_factor, blank)) {
      *v = r->length_factor;
      changed = true;
    }
  return changed;
}

// Later steps override earlier ones: the layer's working rule, the from-to, then the group. Net
// and class are tried only when neither from-to nor group set a factor, and the class only when
// the net set none. With 1.2 on the layer, 1.5 on the from-to, 2.0 on the group and 3.0 on the net
// the result is 2.0. A final value that isn't positive is answered as 1.0.
double factor_of_walk(const wire_typ* wire, const guide_typ* guide, const net_typ* net, int layer, bool* any) {
  double v = default_rule().length_factor;
  bool set = false;
  if (layer >= 1 && layer <= design_layer_count) {
    const rule_typ* working = layer_working_rule(layer);
    if (reals_differ(working->length_factor, v)) v = working->length_factor, set = true;
  }
  // A wire's own rule stands for its from-to's: the wire takes the from-to's
  // rule as its own when it inherits it.
  const rule_typ* fromto = wire && wire->own_rule ? wire->own_rule
                           : guide                ? fromto_rule_of(guide)
                           : wire                 ? wire->fromto_rule
                                                  : nullptr;
  const rule_typ* group = guide ? guide->group_rule : nullptr;
  bool fromto_changed = false;
  fromto_changed |= take_factor(&v, fromto, layer);
  fromto_changed |= take_factor(&v, group, layer);
  if (!fromto_changed && net) {
    if (!take_factor(&v, net->own_rule, layer)) {
      if (take_factor(&v, net->class_rule, layer)) set = true;
    } else {
      set = true;
    }
  }
  if (any) *any = set || fromto_changed;
  return v > 0 ? v : 1.0;
}
}  // namespace

double wire_length_factor(const wire_typ* wire) {
  if (!wire) return 1.0;
  return factor_of_walk(wire, wire->guide, wire->net(), wire->layer, nullptr);
}

// Runs the same walk as wire_length_factor but keeps only whether some level set a factor, so it
// can be true although the factor itself comes out as 1.0.
bool wire_has_length_factor(const wire_typ* wire) {
  if (!wire) return false;
  bool any = false;
  factor_of_walk(wire, wire->guide, wire->net(), wire->layer, &any);
  return any;
}

// Layer 0 leaves out every layer's working rule, so only the from-to, group, net and class rules
// can set the factor.
double guide_length_factor(const guide_typ* guide) {
  if (!guide) return 1.0;
  return factor_of_walk(nullptr, guide, guide_net(guide), 0, nullptr);
}

double net_length_factor(const net_typ* net) {
  if (!net) return 1.0;
  return factor_of_walk(nullptr, nullptr, net, 0, nullptr);
}

// ---------------------------------------------------------------------------
// Time-length factors

double fallback_time_length_factor() {
  // Makes one unit of length stand for one unit of time, in counts of each: a time resolution of
  // 1000 over a length resolution of 100 gives 10.
  const double resolution = current_resolution();
  const int time_resolution = electrical_resolution(0);
  if (resolution <= 0 || time_resolution <= 0) return 1.0;
  return static_cast<double>(time_resolution) / resolution;
}

namespace {
// Returns false so that callers can hand it straight back, yet still fills *out with the fallback
// factor. A false result from the time-length lookups thus means "estimated", not "no value".
bool warn(bool report, const char* kind, const char* name, double* out) {
  if (report) emit_message("delayRuleIgnore", kind, name ? name : "");
  *out = fallback_time_length_factor();
  return false;
}
// Tests only for a positive value, without comparing with the blank rule as rule_kind_value does.
// On failure *out is left alone for the next level to fill.
bool positive_factor(const rule_typ* rule, double* out) {
  if (rule && rule->time_length_factor > 0) {
    *out = rule->time_length_factor;
    return true;
  }
  return false;
}
}  // namespace

bool fromto_net_time_length_factor(const wire_typ* wire, bool report, int layer, double* out) {
  int32_t i;
  // A factor that is set but not positive is refused too, and the fallback replaces it.
  if (wire_rule_kind_value(wire, layer, RULE_VALUE_TIME_LENGTH_FACTOR, &i, out) && *out > 0) return true;
  if (wire && wire->guide) {
    char* label = format_guide_label(wire->guide);
    const bool r = warn(report, "fromto", label, out);
    free_string(label);
    return r;
  }
  return warn(report, "net", wire ? net_name(wire->net()) : "", out);
}

// Layer 0 asks for the smallest positive factor over all layers: 1.2 and 0.9 give 0.9, and layers
// without one are passed over. Any other layer is looked up by itself.
bool fromto_time_length_factor(const guide_typ* fromto, bool report, int layer, double* out) {
  int32_t i;
  double v;
  if (layer == 0) {
    double best = -1.0;
    for (int l = 1; l <= design_layer_count; ++l)
      if (fromto_rule_kind_value(fromto, l, RULE_VALUE_TIME_LENGTH_FACTOR, &i, &v) && v > 0 && (best < 0 || v < best))
        best = v;
    if (best > 0) {
      *out = best;
      return true;
    }
  } else if (fromto_rule_kind_value(fromto, layer, RULE_VALUE_TIME_LENGTH_FACTOR, &i, &v) && v > 0) {
    *out = v;
    return true;
  }
  char* label = fromto ? format_guide_label(fromto) : nullptr;
  const bool r = warn(report, "fromto", label ? label : "", out);
  // The label is freed only after warn has used it in the message.
  free_string(label);
  return r;
}

bool group_set_time_length_factor(const group_set_typ* set, bool report, bool use_pcb, double* out) {
  if (set && positive_factor(set->rule, out)) return true;
  if (use_pcb && positive_factor(&design_default_rule(), out)) return true;
  return warn(report, "group_set", set ? set->name : "", out);
}

bool group_time_length_factor(const fromto_group_typ* group, bool report, bool use_pcb, double* out) {
  if (group) {
    if (positive_factor(group->rule, out) || positive_factor(group->set_rule, out)) return true;
    // The inner calls neither report nor try the PCB rule; otherwise the first set without a
    // factor would warn, or take the PCB's value before the remaining sets were asked. A miss
    // leaves the fallback in *out, which whatever follows overwrites.
    for (link_typ* l = group->group_sets; l; l = l->next)
      if (group_set_time_length_factor(static_cast<group_set_typ*>(l->item), false, false, out)) return true;
  }
  if (use_pcb && positive_factor(&design_default_rule(), out)) return true;
  return warn(report, "group", group ? group->name : "", out);
}

// The class's working rule is asked before the rule it was given, and the PCB rule only when the
// caller allows it.
bool class_time_length_factor(const net_class_typ* cls, bool report, bool use_pcb, double* out) {
  if (cls && (positive_factor(cls->working_rule, out) || positive_factor(cls->rule, out))) return true;
  if (use_pcb && positive_factor(&design_default_rule(), out)) return true;
  return warn(report, "class", cls ? cls->name : "", out);
}

bool net_time_length_factor(const net_typ* net, bool report, bool use_pcb, double* out) {
  if (net) {
    if (positive_factor(net->own_rule, out) || positive_factor(net->class_rule, out)) return true;
    // The classes are tried in list order, again without reports or the PCB rule, so the first
    // class with a positive factor decides.
    for (link_typ* l = net->classes; l; l = l->next)
      if (class_time_length_factor(static_cast<net_class_typ*>(l->item), false, false, out)) return true;
  }
  if (use_pcb && positive_factor(&design_default_rule(), out)) return true;
  return warn(report, "net", net ? net->name : "", out);
}

// ---------------------------------------------------------------------------
// Shield sizes and diagonal clearance

namespace {
// The value along PCB, layer, class, net, group, group set and wire levels
// (each rule, then its sub-rule for the layer) where the getter is positive.
template <typename Get>
int32_t shield_walk(const wire_typ* wire, int layer, Get get, int32_t start) {
  int32_t v = start;
  // The last level with a positive value wins, not the largest: 12 on the class and 8 on the wire
  // give 8. Without a wire only the starting value and the layer's own rule take part.
  auto take = [&](const rule_typ* r) {
    if (r && get(r) > 0) v = get(r);
  };
  take(layer_own_rule(layer));
  if (wire) {
    const net_typ* net = wire->net();
    const guide_typ* g = wire->guide;
    const rule_typ* levels[] = {net ? net->class_rule : nullptr, net ? net->own_rule : nullptr,
                                g ? g->group_rule : nullptr, g ? g->group_set_rule : nullptr, wire->own_rule};
    for (const rule_typ* r : levels) {
      take(r);
      if (r) take(sub_rule(r->layer_rules, layer));
    }
  }
  return v;
}
}  // namespace

// Gap and clearance are walked separately and compared only at the end, so a gap from any level
// beats even a more specific clearance: a gap of 6 on the class wins over a clearance of 10 on the
// wire. The clearance is the answer while no shielding rules are present.
int32_t shield_gap_for_wire(const wire_typ* wire, int layer) {
  const rule_typ& pcb = design_default_rule();
  const int32_t clearance =
      shield_walk(wire, layer, [](const rule_typ* r) { return scaled(r->clearance[RULE_WIRE][RULE_WIRE]); },
                  scaled(pcb.clearance[RULE_WIRE][RULE_WIRE]));
  const int32_t gap = shield_walk(wire, layer, [](const rule_typ* r) { return r->shield_gap; }, pcb.shield_gap);
  return shielding_rules_present() && gap > 0 ? gap : clearance;
}

// Chosen like the gap: a shield width set at any level comes first, and the wire width in force
// stands in when there is none or no shielding rules are present.
int32_t shield_width_for_wire(const wire_typ* wire, int layer) {
  const rule_typ& pcb = design_default_rule();
  const int32_t width = shield_walk(wire, layer, [](const rule_typ* r) { return r->width; }, pcb.width);
  const int32_t shield = shield_walk(wire, layer, [](const rule_typ* r) { return r->shield_width; }, pcb.shield_width);
  return shielding_rules_present() && shield > 0 ? shield : width;
}

// Here the most specific level wins and ends the search. From-to and group look at the layer's
// sub-rule before the rule itself; net and class are read without sub-rules. The layer's own rule
// counts only while bit 3 of rule_mask is on. Without a wire only the PCB rule is asked, and -1
// means that nothing sets a value.
int32_t add_diag_clear_for_wire(const wire_typ* wire, int layer) {
  const rule_typ& pcb = design_default_rule();
  if (wire) {
    if (layer == 0) layer = wire->layer;
    const guide_typ* g = wire->guide;
    const net_typ* net = wire->net();
    const rule_typ* fromto_levels[] = {g ? fromto_rule_of(g) : wire->fromto_rule, g ? g->group_rule : nullptr};
    for (const rule_typ* r : fromto_levels) {
      if (!r) continue;
      if (const rule_typ* sub = sub_rule(r->layer_rules, layer); sub && sub->add_diag_clear > 0) return sub->add_diag_clear;
      if (r->add_diag_clear > 0) return r->add_diag_clear;
    }
    const rule_typ* net_levels[] = {net ? net->own_rule : nullptr, net ? net->class_rule : nullptr};
    for (const rule_typ* r : net_levels)
      if (r && r->add_diag_clear > 0) return r->add_diag_clear;
    if (rule_mask & (1u << 3))
      if (const rule_typ* own = layer_own_rule(layer); own && own->add_diag_clear > 0) return own->add_diag_clear;
  }
  return pcb.add_diag_clear > 0 ? pcb.add_diag_clear : -1;
}

// ---------------------------------------------------------------------------
// Capacitance coefficients

namespace {
// Accepts integer and real values and fails for any other kind. The object kind is copied to a
// local because the lookup takes its address.
bool real_property(void* object, int kind, const char* name, double* out) {
  property_value_text value;
  int value_kind = 0;
  int object_kind = kind;
  if (find_object_property(object, &object_kind, name, &value, &value_kind, false) != 0) return false;
  if (value_kind == 1) *out = value.int_value;
  else if (value_kind == 2) *out = value.real_value;
  else return false;
  return true;
}
}  // namespace

// On failure *out keeps what the caller put there, so callers set their default beforehand.
bool layer_real_property(int layer, const char* name, double* out) {
  layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  return l && real_property(l, PROP_LAYER, name, out);
}

// True only when both coefficients exist. A false result may still leave one of them filled in, so
// the outputs are not a complete pair unless the call succeeds.
bool layer_capacitance_coeffs(int layer, double* area, double* side_wall) {
  *area = *side_wall = 0.0;
  layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  if (!l) return false;
  const bool side = real_property(l, PROP_LAYER, "side_wall_capacitance_coeff", side_wall);
  if (!real_property(l, PROP_LAYER, "area_capacitance_coeff", area)) return false;
  return side;
}

double capacitance_layer_factor(int layer) {
  double area = 0, side_wall = 0;
  if (!layer_capacitance_coeffs(layer, &area, &side_wall)) return 1.0;
  // The layer's thickness property, in design units.
  double thickness = 0;
  // The result isn't tested: without the property the thickness stays 0 and the side-wall term
  // drops out.
  layer_real_property(layer, "thickness", &thickness);
  const double t = thickness / current_resolution();
  const double d = 1.0 / current_resolution();
  // With resolution 100, thickness 200, side wall 3, area 1 and a parasitic scale of 1, t is 2 and
  // the factor (2 * 3 + 2 * 1) * 0.01 = 0.08.
  return (t * side_wall + 2 * area) * parasitic_scale * d;
}

// Stand-in until the high-speed rules keep keyview entries: no net carries
// matched-length entries.
int32_t net_keyview_max(const net_typ*) { return 0; }

// Stand-in until the high-speed rules keep keyview entries: as
// net_keyview_max, gated by the class marks instead of the net's own
// matched-length rules (every class of the net gives the same answer).
int32_t net_keyview_max_by_class(const net_typ* net) { return net_keyview_max(net); }

// The net's "hs_time_length_factor" (kept in thousandths); 1.0 without one.
double net_property_per_mille(const net_typ* net) {
  int32_t v, v2;
  // A stored 1500 gives 1.5; zero or a negative number is treated as if the property were absent.
  if (hs_prop_of_net(net, HS_TIME_LENGTH_FACTOR, &v, &v2) && !hs_value_unset(v) && v > 0) return v * 0.001;
  return 1.0;
}
