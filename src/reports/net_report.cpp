/*
 * Builds the text report of one net: wiring summary, rules in effect with the level each value
 * comes from, layer and fromto rules, properties, terminals, connections, routing and pin
 * attributes. report_net_by_name finds the net and sets the per-layer option, report_net hands
 * write_net to write_report, and write_net prints the sections in order. For a net whose pins have
 * a fixed order, net_order_chain turns the connections into a list of terminals from one end to
 * the other, and the terminal, connection and routing sections follow it; an empty chain makes
 * them fall back to the order of the net's own lists. Some print steps turn a wire round for the
 * length of one line and must turn it back, since the wires belong to the design.
 */
#include "reports/net_report.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "checks/crosstalk.h"
#include "checks/design_defaults.h"
#include "checks/report_columns.h"
#include "checks/report_output.h"
#include "checks/rule_listing.h"
#include "reports/rules_report.h"
#include "database/component.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "place/model/place_reports.h"
#include "checks/optimize_queries.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"

namespace {

constexpr char kHeading = '#';
constexpr char kData = ' ';
const char* const kRuleLine =
    "# -------------------------------------------------------------------------------------------------\n";

// Shared state of the connection section: it selects the per-layer columns and the totals under
// them. report_net_by_name sets it before the report starts; report_net itself leaves it as it is.
bool per_layer_option = false;

// Accepts a null wire, so callers can test a pointer without checking it first.
bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

// The connections of the net: its live wires, routed or not.
std::vector<wire_typ*> connections_of(const net_typ* net) {
  // Wires with a missing end are left out, so users of the result may read from and to without a
  // null check. The pointers are borrowed from the net, and the net's list order is kept.
  std::vector<wire_typ*> out;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live(w) && w->from && w->to) out.push_back(w);
  return out;
}

// A net with a fixed order: the design gave its pins in an order.
bool fixed_order(const net_typ* net) {
  // One guide with the order flag is enough to make the whole net count as ordered.
  for (const guide_typ* g = net->first_guides; g; g = g->next)
    if (g->flags & guide_flags::kOrderLink) return true;
  return false;
}

// The terminals the network lists: METAL ones only when they are ports.
bool listed_terminal(const term_typ* t) { return t->node() != METAL || (t->flags2 & term_flags2::kPort); }

// Direction is ignored, so a connection stored as B to A is found when the chain walks from A to
// B. With several connections between the same two terminals the first in the net's list is
// returned; null means there is none.
wire_typ* connection_between(const net_typ* net, const term_typ* a, const term_typ* b) {
  for (wire_typ* w : connections_of(net))
    if ((w->from == a && w->to == b) || (w->from == b && w->to == a)) return w;
  return nullptr;
}

// -- rules in effect ------------------------------------------------------------------------

const char* source_text(bool from_net, bool from_class) {
  // The net is tested before the class, so a value that both levels set alike is credited to the
  // net. The leading space is part of the text, because callers print it straight after the value.
  if (from_net) return " (net rule)";
  if (from_class) return " (class rule)";
  return is_ic_mode() ? " (default rule)" : " (PCB rule)";
}

// The level is found by comparing values, not by tracking where the value was set. With a PCB
// width of 8 and a net width of 8, the line says net rule although the PCB rule alone would give
// the same number.
void print_value_with_source(FILE* f, int32_t value, int32_t net, int32_t cls, int32_t blank, const char* name) {
  // A value equal to the blank rule's and below 1 counts as unset and gets no line. With a blank
  // of -1, a value of -1 is skipped, while 0 differs from the blank and is printed with its
  // source. A positive value equal to the blank is printed without a source.
  if (value == blank && value < 1) return;
  out_fprintf(f, "  %25s = %9.4f", name, report_length(value));
  if (value != blank) out_fprintf(f, "%s", source_text(value == net, value == cls));
  if (std::string(name) == "max_stub") out_fprintf(f, "{Applicable only with 'Daisy' and from_to orders}");
  out_fprintf(f, "\n");
}

// Same scheme as print_value_with_source, for plain counts: the number is printed as it is,
// without conversion to report units.
void print_count_with_source(FILE* f, int value, int net, int cls, int blank, const char* name) {
  if (value == blank && value <= 0) return;
  out_fprintf(f, "  %25s = %9d", name, value);
  if (value != blank) out_fprintf(f, "%s", source_text(value == net, value == cls));
  out_fprintf(f, "\n");
}

void print_real_with_source(FILE* f, double value, double net, double cls, double blank, const char* name) {
  // Reals are compared within this tolerance rather than with ==, so that rounding in a merged or
  // multiplied factor does not hide the level it came from.
  constexpr double kTolerance = 1e-13;
  const auto same = [](double a, double b) { return std::fabs(a - b) < kTolerance; };
  if (same(value, blank) && value <= kTolerance) return;
  out_fprintf(f, "  %25s = %9.4f", name, value);
  if (!same(value, blank)) out_fprintf(f, "%s", source_text(same(value, net), same(value, cls)));
  out_fprintf(f, "\n");
}

// The effective rule of the net and the two rules it is made of; a missing
// class or net rule stands as the blank rule.
struct net_rules {
  // effective is a copy that the constructor may change; net, cls and blank refer to records owned
  // elsewhere, which must outlive this object. Because net and cls are replaced by the blank rule
  // when missing, the print functions read their fields without null checks.
  rule_typ effective;
  const rule_typ* net;
  const rule_typ* cls;
  const rule_typ& blank;
  explicit net_rules(const net_typ* n)
      : effective(design_default_rule()),
        net(n->own_rule ? n->own_rule : &default_rule()),
        cls(n->class_rule ? n->class_rule : &default_rule()),
        blank(default_rule()) {
    // The class rule is merged before the net rule, on top of a copy of the design default.
    // source_text tests the levels the other way round, net first, to match this order.
    effective.merge(*cls);
    effective.merge(*net);
  }
};

// Every pair of the clearance matrix, set or not, with the level it comes
// from.
void print_clearances_with_source(FILE* f, const net_rules& r) {
  const bool ic = is_ic_mode();
  for (int a = RULE_PIN; a <= RULE_TEST; ++a) {
    // Starting b at a visits each unordered pair once, the diagonal included: three object types
    // would give six lines. Just the entries with a <= b are read, so the matrix must hold its
    // values there.
    for (int b = a; b <= RULE_TEST; ++b) {
      // In IC mode the SMD rows and columns are left out of the listing.
      if (ic && (a == RULE_SMD || b == RULE_SMD)) continue;
      const int32_t v = scaled(r.effective.clearance[a][b]);
      print_clearance_line(f, a, b, v, " ");
      // Without the v > 0 test an unset clearance would match the equally unset entry of a missing
      // net or class rule and be credited to it. Unset entries fall through to the default or PCB
      // text instead. Both sides go through scaled, so the compared numbers are in the same units.
      const bool from_net = v > 0 && v == scaled(r.net->clearance[a][b]);
      const bool from_class = v > 0 && v == scaled(r.cls->clearance[a][b]);
      out_fprintf(f, "%s\n", source_text(from_net, from_class));
    }
  }
}

void print_order_words(FILE* f, const net_rules& r) {
  const rule_typ& e = r.effective;
  out_fprintf(f, "  %25s = ", "reorder");
  // 0 means not set and 1 means starburst; both print STARBURST, but 0 gets no source text below.
  // From 2 up the order is daisy, and daisy_type adds its variant.
  if (e.reorder < 2) {
    out_fprintf(f, "STARBURST");
  } else {
    out_fprintf(f, "DAISY");
    if (e.daisy_type == 2) out_fprintf(f, ", (type mid_driven)");
    if (e.daisy_type == 1) out_fprintf(f, ", (type balanced)");
  }
  if (e.reorder) out_fprintf(f, "%s", source_text(e.reorder == r.net->reorder, e.reorder == r.cls->reorder));
  // For tjunction and junction_type 2 is the restricting setting. Both 0 and 1 print the
  // permissive word, and 0 again goes without a source, as nothing has set it.
  out_fprintf(f, "\n  %25s = %9s", "tjunction", e.tjunction == 2 ? "OFF" : "ON");
  if (e.tjunction) out_fprintf(f, "%s", source_text(e.tjunction == r.net->tjunction, e.tjunction == r.cls->tjunction));
  out_fprintf(f, "\n  %25s = %9s", "junction_type", e.junction_type == 2 ? "TERM_ONLY" : "ALL");
  if (e.junction_type)
    out_fprintf(f, "%s", source_text(e.junction_type == r.net->junction_type, e.junction_type == r.cls->junction_type));
  if (!is_ic_mode()) {
    const uint8_t mode = e.via_at_smd;
    // The unset bit wins over the others: the word is then OFF and the source is the PCB rule
    // whatever the remaining bits say. Otherwise fit and grid refine ON and count just while the
    // on bit is present.
    const bool unset = (mode & via_at_smd_bits::kUnset) != 0;
    const char* word = "ON";
    if (unset || !(mode & via_at_smd_bits::kOn)) word = "OFF";
    else if ((mode & via_at_smd_bits::kFit) && (mode & via_at_smd_bits::kGrid)) word = "FIT/GRID";
    else if (mode & via_at_smd_bits::kGrid) word = "GRID";
    else if (mode & via_at_smd_bits::kFit) word = "FIT";
    out_fprintf(f, "\n  %25s = %25s", "via_at_smd", word);
    // The whole mode byte is compared, so a net that differs from the effective mode in one bit is
    // not named as the source.
    out_fprintf(f, "%s", unset ? " (PCB rule)" : source_text(mode == r.net->via_at_smd, mode == r.cls->via_at_smd));
  }
  out_fprintf(f, "\n");
}

// name_of is a plain function pointer, so a lambda passed here must not capture anything. It
// receives the untyped item of a link and has to cast it to the type that the chosen list holds.
void print_name_list(FILE* f, const net_rules& r, const char* keyword, link_typ* rule_typ::*list,
                     const char* (*name_of)(const void*)) {
  const link_typ* mine = r.effective.*list;
  if (!mine) return;
  out_fprintf(f, "  %25s = ", keyword);
  for (const link_typ* l = mine; l; l = l->next) out_fprintf(f, " %9s", name_of(l->item));
  // The source is told by the identity of the list head, not by its contents. Two lists with the
  // same names but separate links do not match, and a list that is neither the net's nor the
  // class's is printed without a source.
  if (mine == r.net->*list) out_fprintf(f, " (net rule)");
  else if (mine == r.cls->*list) out_fprintf(f, " (class rule)");
  out_fprintf(f, "\n");
}

// The test-point rule in effect, each item with the level it comes from:
// the net's or the class's own test-point part when that sets the same.
void print_testpoint_rules_in_effect(FILE* f, const net_typ* net) {
  // Null means no test-point rule applies to the net, and the section is then left out, heading
  // included.
  const testpoint_rule_typ* effective = get_net_testpoint_rule(net);
  if (!effective) return;
  const testpoint_rule_typ& e = *effective;
  // A level without a test-point part matches nothing.
  const testpoint_rule_typ none;
  // Returns a reference, either to the rule's own part or to none above, so none has to stay alive
  // as long as n and c are used.
  const auto part = [&](const rule_typ* r) -> const testpoint_rule_typ& {
    return r && r->testpoint_rule ? *static_cast<const testpoint_rule_typ*>(r->testpoint_rule) : none;
  };
  const testpoint_rule_typ* classes = get_class_testpoint_rule(net);
  const testpoint_rule_typ &n = part(net->own_rule), &c = classes ? *classes : none;
  // The heading is printed by the first item that has something to show and suppressed afterwards.
  // An effective rule with nothing set therefore leaves no lone heading behind.
  bool head = false;
  const auto heading = [&] {
    if (!head) out_fprintf(f, " %25s\n", "testpoint rules:");
    head = true;
  };
  // These settings have three states: 0 is not set and prints nothing, 2 is ON, and other values
  // are OFF.
  const auto setting = [&](const char* name, uint8_t testpoint_rule_typ::*field) {
    if (!(e.*field)) return;
    heading();
    out_fprintf(f, "  %25s = %9s", name, e.*field == 2 ? "ON" : "OFF");
    out_fprintf(f, "%s\n", source_text(e.*field == n.*field, e.*field == c.*field));
  };
  // Negative means not set, so 0 is a real length here and is printed. As -1 is passed for the
  // blank, a value that gets this far differs from it and carries a source.
  const auto length = [&](const char* name, int32_t testpoint_rule_typ::*field) {
    if (e.*field < 0) return;
    heading();
    print_value_with_source(f, e.*field, n.*field, c.*field, -1, name);
  };
  // As in print_name_list, the source is found by comparing list heads, not the names in them.
  const auto names = [&](const char* name, link_typ* testpoint_rule_typ::*list, const char* (*name_of)(const void*)) {
    if (!(e.*list)) return;
    heading();
    out_fprintf(f, "  %25s = ", name);
    for (const link_typ* l = e.*list; l; l = l->next) out_fprintf(f, " %s", name_of(l->item));
    out_fprintf(f, "%s\n", source_text(e.*list == n.*list, e.*list == c.*list));
  };
  setting("insert", &testpoint_rule_typ::insert);
  // One grid direction is enough to print the block. A pitch left at -1 equals the blank given to
  // print_value_with_source, which then skips that line.
  if (e.grid_x >= 0 || e.grid_y >= 0) {
    heading();
    print_value_with_source(f, e.grid_x, n.grid_x, c.grid_x, -1, "x grid");
    print_value_with_source(f, e.grid_y, n.grid_y, c.grid_y, -1, "y grid");
    // An offset comes with its grid pitch.
    const auto offset = [](const testpoint_rule_typ& t, bool x) {
      return (x ? t.grid_x : t.grid_y) < 0 ? -1 : x ? t.grid_x_offset : t.grid_y_offset;
    };
    // For the net and the class, an offset counts only when that level also sets the pitch. If the
    // net has grid_x -1 and offset 0 while the class has grid_x 100 and offset 0, the net's offset
    // is taken as -1 and the line is credited to the class.
    print_value_with_source(f, e.grid_x_offset, offset(n, true), offset(c, true), -1, "x offset");
    print_value_with_source(f, e.grid_y_offset, offset(n, false), offset(c, false), -1, "y offset");
  }
  if (e.side) {
    static const char* const kSides[] = {"", "FRONT", "BACK", "BOTH"};
    heading();
    // The range test keeps the index inside the four-entry table; a larger value prints an empty
    // word.
    out_fprintf(f, "  %25s = %9s", "side", e.side <= 3 ? kSides[e.side] : "");
    out_fprintf(f, "%s\n", source_text(e.side == n.side, e.side == c.side));
  }
  names("use_via", &testpoint_rule_typ::use_vias, [](const void* p) {
    const auto* pad = static_cast<const padstack_typ*>(p);
    return pad && pad->name ? static_cast<const char*>(pad->name) : "";
  });
  length("center_center", &testpoint_rule_typ::center_center);
  length("center_comp_edge", &testpoint_rule_typ::comp_edge_center);
  length("image_outline_clearance", &testpoint_rule_typ::image_outline_clearance);
  setting("pin_allow", &testpoint_rule_typ::pin_allow);
  // The component list qualifies pin_allow and is looked at just when that setting has been given.
  if (e.pin_allow)
    names("pin_allow components", &testpoint_rule_typ::pin_allow_components, [](const void* p) {
      const auto* comp = static_cast<const place_typ*>(p);
      return comp && comp->pname ? static_cast<const char*>(comp->pname) : "";
    });
  setting("allow_antenna", &testpoint_rule_typ::allow_antenna);
  length("max_len", &testpoint_rule_typ::max_len);
}

void print_net_rules_in_effect(const net_typ* net, FILE* f) {
  out_fprintf(f, "== Rules In Effect ========================================\n");
  // The class rules are compiled ones: made again first when stale.
  refresh_stale_rules();
  // Built after the refresh because its constructor copies and merges the rules at that moment; a
  // later refresh would not reach the merged copy.
  const net_rules r(net);
  const rule_typ &e = r.effective, &n = *r.net, &c = *r.cls, &b = r.blank;
  print_value_with_source(f, e.width, n.width, c.width, b.width, "width");
  print_clearances_with_source(f, r);
  // The mode also changes the words: IC mode reports several of the same fields under other
  // keywords, such as pin_via_same_net for smd_via_same_net.
  const bool ic = is_ic_mode();
  print_value_with_source(f, e.smd_via_same_net, n.smd_via_same_net, c.smd_via_same_net, b.smd_via_same_net,
                          ic ? "pin_via_same_net" : "smd_via_same_net");
  print_value_with_source(f, e.via_via_same_net, n.via_via_same_net, c.via_via_same_net, b.via_via_same_net,
                          "via_via_same_net");
  print_value_with_source(f, e.buried_via_gap, n.buried_via_gap, c.buried_via_gap, b.buried_via_gap,
                          ic ? "non_planar_via_gap" : "buried_via_gap");
  print_value_with_source(f, e.pin_to_turn_gap, n.pin_to_turn_gap, c.pin_to_turn_gap, b.pin_to_turn_gap,
                          ic ? "pin_to_turn_gap" : "pad_to_turn_gap");
  if (!ic)
    print_value_with_source(f, e.smd_to_turn_gap, n.smd_to_turn_gap, c.smd_to_turn_gap, b.smd_to_turn_gap,
                            "smd_to_turn_gap");
  print_value_with_source(f, e.antipad_gap, n.antipad_gap, c.antipad_gap, b.antipad_gap, "antipad_gap");
  print_value_with_source(f, e.drill_gap, n.drill_gap, c.drill_gap, b.drill_gap, "drill_gap");
  print_order_words(f, r);
  print_value_with_source(f, e.max_stub, n.max_stub, c.max_stub, b.max_stub, "max_stub");
  report_method_rules(f, &e, &n, &c, &b);
  print_value_with_source(f, e.accordion_gap, n.accordion_gap, c.accordion_gap, b.accordion_gap, "min_accordion_gap");
  report_hs_props(f, &e, &n, &c, &b);
  print_value_with_source(f, e.effective_via_length, n.effective_via_length, c.effective_via_length,
                          b.effective_via_length, "effective_via_length");
  print_real_with_source(f, e.length_factor, n.length_factor, c.length_factor, b.length_factor, "length_factor");
  // The factor is multiplied by the resolution for the report. All four levels are scaled alike,
  // otherwise the comparisons that find the source would not match.
  const double resolution = current_resolution();
  print_real_with_source(f, e.time_length_factor * resolution, n.time_length_factor * resolution,
                         c.time_length_factor * resolution, b.time_length_factor * resolution, "time_length_factor");
  print_count_with_source(f, e.limit_bends, n.limit_bends, c.limit_bends, b.limit_bends, "limit_bends");
  print_count_with_source(f, e.limit_crossings, n.limit_crossings, c.limit_crossings, b.limit_crossings,
                          "limit_crossing");
  print_count_with_source(f, e.limit_vias, n.limit_vias, c.limit_vias, b.limit_vias, "limit_vias");
  print_value_with_source(f, e.limit_way, n.limit_way, c.limit_way, b.limit_way, "limit_way");
  print_count_with_source(f, e.max_total_vias, n.max_total_vias, c.max_total_vias, b.max_total_vias, "max_total_vias");
  print_value_with_source(f, e.max_stagger, n.max_stagger, c.max_stagger, b.max_stagger,
                          is_ic_mode() ? "max_segment" : "max_stagger");
  print_count_with_source(f, e.priority, n.priority, c.priority, b.priority, "priority");
  print_count_with_source(f, e.timing_severity, n.timing_severity, c.timing_severity, b.timing_severity,
                          "timing_severity");
  if (e.shield) {
    static const char* const kShield[] = {"", "OFF", "PARALLEL", "TANDEM", "COAX"};
    // Values above 4 are shown as OFF, which also keeps the index inside the table. The net names
    // follow only for a kind above 1, that is for a real shield.
    out_fprintf(f, "  %25s = %s", "shield", kShield[e.shield <= 4 ? e.shield : 1]);
    if (e.shield > 1) {
      if (!e.shield_use_net) out_fprintf(f, ", no use_net specified");
      for (const net_typ* s : {e.shield_use_net, e.shield_use_net2})
        if (s) out_fprintf(f, ", use_net = %s", s->name ? s->name : "");
    }
    // Kind and first shield net must both agree with a level before it is named. A net rule that
    // asks for the same kind with another use_net is not the source.
    if (e.shield == n.shield && e.shield_use_net == n.shield_use_net) out_fprintf(f, " (net rule)");
    else if (e.shield == c.shield && e.shield_use_net == c.shield_use_net) out_fprintf(f, " (class rule)");
    out_fprintf(f, "\n");
  }
  print_value_with_source(f, e.shield_gap, n.shield_gap, c.shield_gap, b.shield_gap, "shield_gap");
  print_value_with_source(f, e.shield_width, n.shield_width, c.shield_width, b.shield_width, "shield_width");
  print_value_with_source(f, e.shield_min_separation, n.shield_min_separation, c.shield_min_separation,
                          b.shield_min_separation, "shield_min_separation");
  print_value_with_source(f, e.tandem_shield_overhang, n.tandem_shield_overhang, c.tandem_shield_overhang,
                          b.tandem_shield_overhang, "tandem_shield_overhang");
  print_value_with_source(f, e.add_diag_clear, n.add_diag_clear, c.add_diag_clear, b.add_diag_clear, "add_diag_clear");
  print_name_list(f, r, "use_via", &rule_typ::use_via, [](const void* p) {
    const auto* pad = static_cast<const padstack_typ*>(p);
    return pad && pad->name ? static_cast<const char*>(pad->name) : "";
  });
  print_name_list(f, r, "use_layer", &rule_typ::use_layer, [](const void* p) {
    const auto* layer = static_cast<const layer_typ*>(p);
    return layer && layer->name ? static_cast<const char*>(layer->name) : "";
  });
  print_count_with_source(f, e.track_id, n.track_id, c.track_id, b.track_id, "track_id");
  print_testpoint_rules_in_effect(f, net);
  // print_rule_set returns 0 when it found nothing to print, and the section then says so rather
  // than staying empty.
  if (print_rule_set(f, "", " Net Crosstalk Rules", &e) == 0) out_fprintf(f, " No Net Crosstalk Rules Defined\n");
}

// The layer rules that apply for the name, as their differences from the
// PCB rule; "No ... Rules In Effect" when none does.
void print_layer_rules_in_effect(FILE* f, const rule_typ* rule, const char* name, bool pcb) {
  // The design default is the base of the comparison in both branches: the layer listing shows
  // where a layer departs from it.
  const rule_typ* base = &design_default_rule();
  bool printed = false;
  // With pcb set the rule argument is not read; the rules come from the layer records. Otherwise
  // they come from the layer parts of the given rule, which may be null or have none.
  if (pcb) {
    for (int l = 1; l <= design_layer_count; ++l) {
      const layer_typ* layer = layer_record(l);
      // A layer whose rule is the base itself has nothing to differ in and is skipped, as is a
      // layer without a record or a rule.
      if (!layer || !layer->layer_rule || layer->layer_rule == base) continue;
      const std::string source = std::string(name) + " " + report_layer_name(l);
      print_rule_differences(f, layer->layer_rule, base, &printed, source.c_str(), true);
    }
  } else if (rule && rule->layer_rules) {
    if (!is_ic_mode() && design_layer_count > 0) out_fprintf(f, "The layer rules have been merged with PCB rules.\n");
    print_layer_parts(f, rule, name, true, &printed, base);
  }
  // printed is set by the print helpers, so this line also appears when layer rules exist but none
  // of them produced output.
  if (!printed) out_fprintf(f, "  ** No %s Rules In Effect **\n", name);
}

// "Group rules ...", padstack rules and region rules that may act on the net.
void print_other_rules_notice(FILE* f, const net_typ* net) {
  std::vector<std::string> kinds;
  bool group_rule = false;
  for (const group_typ* g = first_group(); g && !group_rule; g = g->next) {
    // Groups without a rule, and those with a kind bit set in their flags, do not count here. Both
    // loops stop at the first fromto owned by this net, since the notice needs just a yes or no.
    if (!g->rule || (g->flags & group_flag_bits::kKindMask)) continue;
    for (const link_typ* l = g->members; l && !group_rule; l = l->next) {
      const auto* m = static_cast<const group_member_typ*>(l->item);
      group_rule = m && m->fromto && m->fromto->owner == net;
    }
  }
  if (group_rule) kinds.push_back("Group rules including fromtos in this net");
  bool padstack_rule = false;
  // Padstack and region rules are looked for in the whole design and not matched against the net,
  // which is why the notice says they may affect it.
  for (const padstack_typ* p = first_padstack(); p && !padstack_rule; p = p->next) padstack_rule = p->rule != nullptr;
  if (padstack_rule) kinds.push_back(std::string(fanout_word(1)) + " rules");
  if (rule_region_list) kinds.push_back("Region rules");
  if (kinds.empty()) return;
  for (size_t i = 0; i < kinds.size(); ++i) out_fprintf(f, "%s%s", i ? ", " : "", kinds[i].c_str());
  out_fprintf(f, " have been specified, \n");
  out_fprintf(f, "and may affect the actual working rules in the net.  Please check the details in each report.\n");
}

// -- sections --------------------------------------------------------------------------------

void print_network(FILE* f, const net_typ* net, const std::vector<term_typ*>& chain) {
  const report_column_formats& c = report_columns();
  out_fprintf(f,
              "# === Network =====================================================================================\n");
  out_fprintf(f, c.row[TERMINAL_SHORT_ROW], kHeading, "Pin", "Type", is_ic_mode() ? "" : fanout_word(1), "X", "Y");
  out_fprintf(f, "Layer\n%s", kRuleLine);
  // The chain is printed as it stands, in pin order. The listed_terminal filter applies just to
  // the fallback, which walks the net's own terminal list.
  if (!chain.empty()) {
    for (const term_typ* t : chain) print_terminal_line(f, net, t, true);
  } else {
    for (const term_typ* t = net->first_term; t; t = t->pterm)
      if (listed_terminal(t)) print_terminal_line(f, net, t, true);
  }
  out_fprintf(f, "\n");
}

// Terminals of the net that the chain misses go next to the terminal whose
// wire reaches them, or at the end.
void insert_extra_terminals(std::vector<term_typ*>& chain, const net_typ* net) {
  // Terminals are tested against the growing chain, so none is inserted twice.
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!listed_terminal(t) || std::find(chain.begin(), chain.end(), t) != chain.end()) continue;
    // The position is worked out afresh for each terminal, because inserting into a vector
    // invalidates its earlier iterators.
    auto at = chain.end();
    for (const wire_typ* w : connections_of(net)) {
      const term_typ* other = w->from == t ? w->to : (w->to == t ? w->from : nullptr);
      const auto found = std::find(chain.begin(), chain.end(), other);
      if (other && found != chain.end()) {
        at = found + 1;
        break;
      }
    }
    chain.insert(at, t);
  }
}

// Only the terminals that end a connection of the net.
std::vector<term_typ*> keep_connection_terminals(const std::vector<term_typ*>& list, const net_typ* net) {
  // Keeps the order of the list. Terminals added to the chain without a connection are dropped, so
  // that print_connections does not pair them with a neighbour.
  std::vector<term_typ*> out;
  const std::vector<wire_typ*> connections = connections_of(net);
  for (term_typ* t : list)
    if (std::any_of(connections.begin(), connections.end(),
                    [t](const wire_typ* w) { return w->from == t || w->to == t; }))
      out.push_back(t);
  return out;
}

// A connection printed with its ends as the chain walks; the connection
// itself is left as it was.
void print_chain_connection(FILE* f, wire_typ* w, const term_typ* from, const net_typ* net,
                            std::vector<double>& totals) {
  // The chain decides the direction: for a connection stored as B to A and walked from A, the ends
  // are swapped so that the line reads A to B.
  const bool turned = w->from != from;
  if (turned) std::swap(w->from, w->to);
  print_connection_line(f, w, net, true, per_layer_option);
  // Must follow the print directly: the wire belongs to the design, and the lengths gathered below
  // are to see it in its stored direction.
  if (turned) std::swap(w->from, w->to);
  if (per_layer_option) print_net_layer_lengths(f, w, totals);
}

void print_connections(FILE* f, const net_typ* net, const std::vector<term_typ*>& chain) {
  const report_column_formats& c = report_columns();
  const bool ic = is_ic_mode();
  out_fprintf(f,
              "# === Connections =================================================================================\n");
  if (per_layer_option) {
    out_fprintf(f, c.row[CONNECTION_ROW_OPEN], kHeading, "", "", "", "", "Manhattan", "Actual");
    out_fprintf(f, c.row[LAYER_LENGTH_ROW], "", "Wiring");
    out_fprintf(f, c.row[CONNECTION_ROW_OPEN], kHeading, "From", "Type", "To", "Type", "Length", "Length");
    out_fprintf(f, c.row[LAYER_LENGTH_ROW], "Layer", "Length");
  } else {
    out_fprintf(f, c.row[CONNECTION_ROW], kHeading, "", "", "", "", "Manhattan", "Actual");
    out_fprintf(f, c.row[CONNECTION_ROW_OPEN], kHeading, "From", "Type", "To", "Type", "Length", "Length");
    out_fprintf(f, "Belongs to Group(s)\n");
  }
  if (ic) {
    out_fprintf(f, c.row[CONNECTION_ROW_OPEN], kHeading, "", "", "", "", "(Ctr to Ctr)", "");
    out_fprintf(f, "\n");
  }
  out_fprintf(f, "%s", kRuleLine);
  // The column heads are already out at this point, so in pause mode the section still appears,
  // with this note in place of its lines.
  if (pause_mode) {
    out_fprintf(f, "\n  * Connection Information cannot be displayed during pause mode *\n\n");
    return;
  }
  // Layers are numbered from 1, so one extra slot lets the layer number serve as the index.
  std::vector<double> totals(static_cast<size_t>(design_layer_count) + 1, 0.0);
  if (!chain.empty()) {
    const std::vector<term_typ*> ends = keep_connection_terminals(chain, net);
    // Each neighbouring pair is looked up as a connection, and pairs without one print nothing.
    // Writing the test as i + 1 < size keeps it right for an empty list, where size - 1 would wrap
    // round.
    for (size_t i = 0; i + 1 < ends.size(); ++i)
      if (wire_typ* w = connection_between(net, ends[i], ends[i + 1]))
        print_chain_connection(f, w, ends[i], net, totals);
  } else {
    for (wire_typ* w : connections_of(net)) print_chain_connection(f, w, w->from, net, totals);
  }
  out_fprintf(f, "\n");
  // The totals were filled by print_chain_connection under the same option, so without it there is
  // nothing to sum up. Layers with a total of zero are left out.
  if (!per_layer_option) return;
  for (int l = 1; l <= design_layer_count; ++l)
    if (totals[static_cast<size_t>(l)] != 0)
      out_fprintf(f, "  Total wiring length on layer %s = %10.3f\n", report_layer_name(l),
                  totals[static_cast<size_t>(l)]);
  out_fprintf(f, "\n");
}

void print_routing(FILE* f, const net_typ* net, const std::vector<term_typ*>& chain) {
  const report_column_formats& c = report_columns();
  out_fprintf(f,
              "# === Routing =====================================================================================\n");
  out_fprintf(f, c.row[WIRE_DETAIL_ROW], kHeading, "", "From", "Type", "X", "Y", "To", "Type", "X", "Y", "Attribute",
              "Layer", "Width");
  out_fprintf(f, "%s", kRuleLine);
  if (pause_mode) {
    out_fprintf(f, "  * Routing Information cannot be displayed during pause mode *\n");
    return;
  }
  std::vector<wire_typ*> wires;
  if (!chain.empty()) {
    wires = order_net_wires(chain);
  } else {
    // Without a chain the routed wires are taken in list order. A wire without a shape is an
    // unrouted connection and does not belong in this section.
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (live(w) && w->shape) wires.push_back(w);
  }
  if (wires.empty()) {
    out_fprintf(f, "# Net is not routed\n");
    return;
  }
  // Positions in the chain decide the direction. In a chain A, B, C a wire from C to B runs from
  // position 2 to position 1 and is shown turned; one from B to C is shown as stored. Without a
  // chain no wire is turned.
  for (size_t i = 0; i < wires.size(); ++i) {
    wire_typ* w = wires[i];
    // A wire that runs against the chain is shown turned round and left as
    // it was: a report changes nothing in the design.
    const bool turned = !chain.empty() && std::find(chain.begin(), chain.end(), w->from) != chain.end() &&
                        std::find(chain.begin(), chain.end(), w->to) != chain.end() &&
                        std::find(chain.begin(), chain.end(), w->from) > std::find(chain.begin(), chain.end(), w->to);
    if (turned) w->invert();
    print_wire_line(f, w, true);
    if (turned) w->invert();
  }
}

void print_pin_attributes(FILE* f, const net_typ* net) {
  const report_column_formats& c = report_columns();
  out_fprintf(f, "# === Pin Attributes =========================================\n");
  out_fprintf(f, c.row[TERMINATION_ROW], kHeading, "Pin", "Attributes", "");
  out_fprintf(f, "# ------------------------------------------------------------\n");
  for (const term_typ* t = net->first_term; t; t = t->pterm) {
    // A METAL terminal counts just when it is a port, the same test as in listed_terminal. Unnamed
    // terminals are skipped because the name is the key of the line.
    const bool port = t->node() == METAL && (t->flags2 & term_flags2::kPort);
    if ((!t->isPinOrSmd() && !port) || !t->pname) continue;
    std::string name = t->pname;
    if (!port) {
      // A pin is shown as component-pin, for example U1-3, so one without a named component is
      // left out. A port belongs to no component here and keeps its bare name.
      const place_typ* comp = t->component();
      if (!comp || !comp->pname) continue;
      name = std::string(comp->pname) + "-" + t->pname;
    }
    // Source is tested before Terminator, so a pin with both bits is listed as a source. A pin
    // with neither is a load.
    const char* role = (t->pin_type & term_pin_type::kSource)       ? "Source"
                       : (t->pin_type & term_pin_type::kTerminator) ? "Terminator"
                                                                    : "Load";
    out_fprintf(f, c.row[TERMINATION_ROW], kData, name.c_str(), role,
                (t->pin_type & term_pin_type::kExpose) ? "Exposed" : "");
  }
  out_fprintf(f, "\n");
}

// The callback that report_net gives to write_report; argument must be a net_typ pointer and is
// not checked for null here.
void write_net(FILE* f, void* argument) {
  net_typ* net = static_cast<net_typ*>(argument);
  out_fprintf(f, "== Net %s ===============================================\n", net->name ? net->name : "");
  print_net_wiring_summary(f, net, true);
  print_net_rules_in_effect(net, f);
  out_fprintf(f, "== Layer Rules In Effect ==================================\n");
  print_layer_rules_in_effect(f, &design_default_rule(), "PCB_layer", true);
  // The class part is printed whenever the net has a class rule, so it can say that there are no
  // class layer rules. The net part is left out altogether unless the net has layer rules of its
  // own.
  if (net->class_rule) print_layer_rules_in_effect(f, net->class_rule, "class_layer", false);
  if (net->own_rule && net->own_rule->layer_rules) print_layer_rules_in_effect(f, net->own_rule, "net_layer", false);
  // Power nets get neither fromto rules nor a connection list, but their terminals, routing and
  // pin attributes are still reported.
  if (!net->isPower()) {
    out_fprintf(f, "== FromTo Rules In Effect =================================\n");
    if (print_net_fromto_rules(net, f, false) == 0) out_fprintf(f, "  -- No FromTo Rules Defined --\n");
  }
  if (net->properties) {
    out_fprintf(f, "\n== Net Properties =========================================\n");
    print_property_table(f, net->properties);
  }
  print_other_rules_notice(f, net);
  std::vector<term_typ*> chain = net_order_chain(net);
  // The empty chain must stay empty: it tells the sections below that the net has no usable order.
  // Filling it here would make them walk neighbours that no connection joins.
  if (!chain.empty()) insert_extra_terminals(chain, net);
  print_network(f, net, chain);
  if (!net->isPower()) print_connections(f, net, chain);
  print_routing(f, net, chain);
  out_fprintf(f, "\n");
  print_pin_attributes(f, net);
  out_fprintf(f,
              "# =================================================================================================\n");
}

}  // namespace

// Returns the terminals from one end of the net to the other, or an empty list when the net is
// null, has no fixed order or no connections, or does not form a single line.
std::vector<term_typ*> net_order_chain(const net_typ* net) {
  std::vector<term_typ*> chain;
  if (!net || !fixed_order(net)) return chain;
  std::vector<wire_typ*> rest = connections_of(net);
  if (rest.empty()) return chain;
  // The first connection seeds the chain, and the rest are attached at either end. With
  // connections B-C, A-B and C-D the chain grows from B, C to A, B, C and then to A, B, C, D,
  // whatever order they are stored in.
  chain = {rest.front()->from, rest.front()->to};
  rest.erase(rest.begin());
  // Each pass removes one connection from rest or gives up, so the loop ends. The search starts
  // again from the front after a success, because a connection passed over before may fit the new
  // end.
  while (!rest.empty()) {
    bool attached = false;
    for (auto it = rest.begin(); it != rest.end(); ++it) {
      wire_typ* w = *it;
      const auto in_chain = [&](const term_typ* t) { return std::find(chain.begin(), chain.end(), t) != chain.end(); };
      // A second connection between two chained terminals adds nothing.
      if (in_chain(w->from) && in_chain(w->to)) {
        // Erasing invalidates the iterator, so the inner loop has to be left at once, here and
        // after attaching a terminal below.
        rest.erase(it);
        attached = true;
        break;
      }
      term_typ* tail = chain.back();
      term_typ* head = chain.front();
      if (w->from == tail || w->to == tail) chain.push_back(w->from == tail ? w->to : w->from);
      else if (w->from == head || w->to == head) chain.insert(chain.begin(), w->from == head ? w->to : w->from);
      else continue;
      rest.erase(it);
      attached = true;
      break;
    }
    // Nothing left touches either end: the net branches from the middle of the chain or falls into
    // separate pieces. The partial chain is dropped, so callers get a full order or none.
    if (!attached) return {};
  }
  return chain;
}

// Collects the routed wires pair by pair along the chain, in either direction. Several wires
// between the same two terminals are all kept, in list order; a pair without a routed wire adds
// nothing.
std::vector<wire_typ*> order_net_wires(const std::vector<term_typ*>& chain) {
  std::vector<wire_typ*> out;
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    const term_typ* a = chain[i];
    const term_typ* b = chain[i + 1];
    // The net is taken from the first terminal of the pair, so the chain is the sole input. A
    // terminal that belongs to no net is skipped.
    const net_typ* net = a->pnet;
    if (!net) continue;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (live(w) && w->shape && ((w->from == a && w->to == b) || (w->from == b && w->to == a))) out.push_back(w);
  }
  return out;
}

int report_net(const char* destination, void* argument) {
  // Without a net there is nothing to report; 1 is returned before write_report is called, so no
  // output is started.
  if (!argument) return 1;
  const net_typ* net = static_cast<net_typ*>(argument);
  const std::string title = std::string("Net ") + (net->name ? net->name : "");
  return write_report(destination, argument, report_net, "net.tmp", title.c_str(), "$/net.rpt", "Net", write_net);
}

int report_net_by_name(const char* destination, const char* name, bool per_layer) {
  // A null name is handled like an unknown one: the message shows an empty name and the result is
  // 1.
  net_typ* net = name ? find_net(name) : nullptr;
  if (!net) {
    emit_message("unknownObjectType", "net", name ? name : "");
    token_error_context_off();
    return 1;
  }
  // Set just before the report, after the lookup has succeeded, so a failed call leaves the option
  // unchanged.
  per_layer_option = per_layer;
  return report_net(destination, net);
}
