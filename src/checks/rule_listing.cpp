/*
 * Lists what a rule sets, leaving out many values that equal those of a reference rule. The global
 * rule_command_form picks the form: readable "name = value" lines with their source, or
 * parenthesised clauses ending in a backslash that continue a rule command. print_rule_differences
 * walks the fields through small helpers that share one printed flag. rule_clauses_on_one_line
 * runs it into a memory stream and joins the clauses, and the two layer functions build on that
 * after merging one layer's part into a temporary rule. Callers set the form before they call.
 */
#include "checks/rule_listing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "database/check_settings.h"
#include "checks/crosstalk.h"
#include "checks/report_output.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/units.h"
#include "database/width_clear.h"
#include "rules/class_pair_rules.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"
#include "database/rule_record.h"
#include "database/testpoint_rules.h"
#include "rules/pin_electrical.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

// Chooses the form for the printers below, which read it at the moment they write.
// print_testpoint_part switches it for the length of one call, so its value must not be kept
// across calls.
bool rule_command_form = false;

namespace {

// With the blank that follows it in the formats, this matches the seven blanks written out in
// print_rule_length_value, so the equals signs of both kinds of line stand in one column.
constexpr const char* kPrefix = "      ";

// The source suffix of the readable form: " (net rule)"; empty in the
// command form or without a source.
std::string suffix_of(const char* source) {
  if (rule_command_form || !source || !*source) return "";
  return std::string(" (") + source + " rule)";
}

// The end of every listed line.
void end_line(FILE* f, const char* source) {
  // The item printers leave their line open and this closes it. In the command form the backslash
  // is already written by then, so only the newline is added.
  const std::string suffix = suffix_of(source);
  if (!suffix.empty()) out_fprintf(f, " %s\n", suffix.c_str());
  else out_fprintf(f, "\n");
}

// Prints the value without testing it, zero and negative included; the tests are the caller's.
void length_line(FILE* f, const char* name, int32_t value, const char* source, bool* printed) {
  print_rule_length_value(f, name, value);
  end_line(f, source);
  *printed = true;
}

// Keeps the "name = value" layout in both forms. A value that the rule body must take back goes
// through value_line instead.
void text_line(FILE* f, const char* name, const std::string& text, const char* source, bool* printed) {
  print_rule_text_value(f, name, text.c_str());
  end_line(f, source);
  *printed = true;
}

// A value the rule body takes back as "(name value)": the clause in the
// command form, else the listing's line.
void value_line(FILE* f, const char* name, const std::string& text, const char* source, bool* printed) {
  // The source is dropped in the command form, since a clause has no place for it.
  if (!rule_command_form) return text_line(f, name, text, source, printed);
  out_fprintf(f, "(%s %s) \\\n", name, text.c_str());
  *printed = true;
}

// "      name = " before a word value.
void word_head(FILE* f, const char* name) { out_fprintf(f, "%s %25s = ", kPrefix, name); }

// A length that is set (above 0) and differs from the reference.
void length_if_changed(FILE* f, const char* name, int32_t value, int32_t reference, const char* source,
                       bool* printed) {
  // Zero counts as not set here, so a length for which 0 is a real setting needs its own test, as
  // max_stub has.
  if (value > 0 && value != reference) length_line(f, name, value, source, printed);
}

void count_if_changed(FILE* f, const char* name, int value, int reference, const char* source, bool* printed) {
  // Unlike a length, a count of 0 is a real limit and is listed: limit_vias 0 against a reference
  // of 3 prints 0. A negative count means not set.
  if (value >= 0 && value != reference) value_line(f, name, std::to_string(value), source, printed);
}

std::string fixed4(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%1.4f", v);
  return buf;
}

void factor_if_changed(FILE* f, const char* name, double value, double reference, const char* source,
                       bool* printed) {
  // Factors are compared with a tolerance because they are floating-point, and one that is not
  // above zero counts as not set.
  if (std::fabs(value - reference) > 1e-13 && value > 1e-13) value_line(f, name, fixed4(value), source, printed);
}

const char* layer_name_of(const void* item) {
  const layer_typ* l = static_cast<const layer_typ*>(item);
  return l && l->name ? l->name : "";
}

// Walks each unordered pair of object types once, with b starting at a, so wire against pin is not
// listed again as pin against wire.
void print_clearances(FILE* f, const rule_typ& r, const rule_typ& ref, const char* source, bool* printed) {
  const bool ic = is_ic_mode();
  for (int a = RULE_PIN; a <= RULE_TEST; ++a) {
    for (int b = a; b <= RULE_TEST; ++b) {
      if (ic && (a == RULE_SMD || b == RULE_SMD)) continue;
      // Both sides are compared after scaling, in the unit that is printed, so two raw values that
      // scale to the same length make no line.
      const int32_t v = scaled(r.clearance[a][b]);
      if (v == scaled(ref.clearance[a][b])) continue;
      const bool with_test = a == RULE_TEST || b == RULE_TEST;
      // Negative means not set. Zero is passed over too, except in a pair with a test point, where
      // it is a setting of its own.
      if (v < 1 && !(with_test && v == 0)) continue;
      print_clearance_line(f, a, b, v, kPrefix);
      end_line(f, source);
      *printed = true;
    }
  }
}

void print_reorder(FILE* f, const rule_typ& r, const rule_typ& ref, const char* source, bool* printed) {
  if (r.reorder == 0) return;
  // The daisy type counts only when the order is daisy (2); two starburst rules with different
  // leftover daisy types are equal.
  const bool differs = r.reorder != ref.reorder || (r.reorder == 2 && r.daisy_type != ref.daisy_type);
  if (!differs) return;
  if (rule_command_form) {
    // The clause the rule body takes back.
    static const char* const types[] = {"", " (type balanced)", " (type mid_driven)"};
    // The type is checked against the size of the table before it is used as an index; a type
    // above 2 is written as plain daisy.
    if (r.reorder == 1) out_fprintf(f, "(reorder starburst) \\\n");
    else if (r.reorder == 2) out_fprintf(f, "(reorder daisy%s) \\\n", r.daisy_type <= 2 ? types[r.daisy_type] : "");
    *printed = true;
    return;
  }
  word_head(f, "reorder");
  if (r.reorder == 1) {
    out_fprintf(f, "STARBURST");
  } else if (r.reorder == 2) {
    out_fprintf(f, "DAISY");
    if (r.daisy_type == 2) out_fprintf(f, ", (type mid_driven)");
    if (r.daisy_type == 1) out_fprintf(f, ", (type balanced)");
  }
  end_line(f, source);
  *printed = true;
}

void print_via_at_smd(FILE* f, const rule_typ& r, const rule_typ& ref, const char* source, bool* printed) {
  namespace b = via_at_smd_bits;
  const uint8_t v = r.via_at_smd;
  // The unset bit means that the rule says nothing about vias on pads. Otherwise the whole byte is
  // compared, so a change in one sub-item lists the complete setting.
  if ((v & b::kUnset) || v == ref.via_at_smd) return;
  const bool ic = is_ic_mode();
  if (rule_command_form) {
    // The clause the rule body takes back: "on" or "off" gives the first
    // bit and clears the others, each sub-item sets one again; the centre
    // enclosure rides on "(fit off ...)".
    std::string clause = std::string("(") + (ic ? "via_on_pin" : "via_at_smd") + ((v & b::kOn) ? " on" : " off");
    // Fit and centre enclosure share one sub-item and fit wins when both bits are set. On, fit and
    // grid outside IC mode give "(via_at_smd on (fit on) (grid on)) \".
    if (v & b::kFit) clause += " (fit on)";
    else if (v & b::kCentreEnclosed) clause += " (fit off (via_center_enclosed on))";
    if (v & b::kGrid) clause += " (grid on)";
    if (v & b::kThru) clause += " (thru on)";
    out_fprintf(f, "%s) \\\n", clause.c_str());
    *printed = true;
    return;
  }
  word_head(f, ic ? "via_on_pin" : "via_at_smd");
  const bool thru = v & b::kThru, fit = v & b::kFit, grid = v & b::kGrid;
  const char* enclosed = (v & b::kCentreEnclosed) ? "ON" : "OFF";
  // The joining "&" is written only when fit or grid follows. On, thru and grid give "THRU &
  // GRID", with the centre enclosure added in IC mode; on and thru without either stop at "THRU",
  // since none of the branches below then applies.
  if (thru) out_fprintf(f, "THRU%s", fit || grid ? " & " : "");
  if (fit && grid) out_fprintf(f, "FIT & GRID");
  else if (grid && ic) out_fprintf(f, "GRID & VIA_CENTER_ENCLOSED %s", enclosed);
  else if (grid) out_fprintf(f, "GRID");
  else if (fit) out_fprintf(f, "FIT");
  else if (!(v & b::kOn)) out_fprintf(f, "OFF");
  else if (!thru && ic) out_fprintf(f, "ON & VIA_CENTER_ENCLOSED %s", enclosed);
  else if (!thru) out_fprintf(f, "ON");
  end_line(f, source);
  *printed = true;
}

void print_shield(FILE* f, const rule_typ& r, const rule_typ& ref, const char* source, bool* printed) {
  // Zero means that no shield is given; an explicit OFF is 1 and is listed. The nets are compared
  // by pointer, so the same kind of shield with another net counts as a difference.
  if (r.shield == 0 || (r.shield == ref.shield && r.shield_use_net == ref.shield_use_net &&
                        r.shield_use_net2 == ref.shield_use_net2))
    return;
  static const char* const kinds[] = {"", "OFF", "PARALLEL", "TANDEM", "COAX"};
  word_head(f, "shield");
  out_fprintf(f, "%s", r.shield <= 4 ? kinds[r.shield] : "");
  // Only the kinds from PARALLEL on need a net. The second net is looked at only when the first is
  // set.
  if (r.shield >= 2) {
    if (r.shield_use_net) {
      out_fprintf(f, ", use_net = %s", net_name(r.shield_use_net));
      if (r.shield_use_net2) out_fprintf(f, ", use_net = %s", net_name(r.shield_use_net2));
    } else {
      out_fprintf(f, ", no use_net specified");
    }
  }
  end_line(f, source);
  *printed = true;
}

// Ends the line itself, so print_lists must not call end_line after a set.
void print_layer_set_members(FILE* f, const layer_set_typ* set) {
  out_fprintf(f, " { ");
  for (const link_typ* m = set->layers; m; m = m->next) out_fprintf(f, "%s ", layer_name_of(m->item));
  out_fprintf(f, " }\n");
}

void print_lists(FILE* f, const rule_typ& r, const rule_typ& ref, const char* source, bool* printed) {
  // The lists are compared by their first link, not by content: two separate lists that name the
  // same vias count as different.
  if (r.use_via && r.use_via != ref.use_via) {
    word_head(f, "use_via");
    for (const link_typ* l = r.use_via; l; l = l->next) {
      const padstack_typ* p = static_cast<const padstack_typ*>(l->item);
      out_fprintf(f, " %s", p && p->name ? p->name : "");
    }
    end_line(f, source);
    *printed = true;
  }
  // Not compared with the reference: the layers are listed whenever the rule has them, and the
  // same holds for the layer sets below.
  if (r.use_layer) {
    word_head(f, "use_layer");
    for (const link_typ* l = r.use_layer; l; l = l->next) out_fprintf(f, " %s", layer_name_of(l->item));
    end_line(f, source);
    *printed = true;
  }
  // This line starts with blanks and not with a parenthesis, so rule_clauses_on_one_line passes
  // over it.
  if (r.use_layerset && rule_command_form) {
    // The circuit item's words, so that the file names the sets again.
    word_head(f, "use_layerset");
    for (const link_typ* l = r.use_layerset; l; l = l->next)
      if (const auto* set = static_cast<const layer_set_typ*>(l->item)) out_fprintf(f, " %s", set->name);
    if (r.rule_flags & rule_flag_bits::kExclusiveLayerSets) out_fprintf(f, " (exclusive_layer_set on)");
    end_line(f, source);
    *printed = true;
  } else if (r.use_layerset) {
    word_head(f, "use_layerset");
    // The first set stands on the heading line and the later ones on lines of their own below it.
    // A link without a set is skipped and does not use up the first place.
    bool first = true;
    for (const link_typ* l = r.use_layerset; l; l = l->next) {
      const layer_set_typ* set = static_cast<const layer_set_typ*>(l->item);
      if (!set) continue;
      if (first) out_fprintf(f, " %s", set->name);
      else out_fprintf(f, "%s %32s", kPrefix, set->name);
      first = false;
      print_layer_set_members(f, set);
    }
    // The 35 blanks are the six of the prefix, one more, the 25 of the name and the three of " =
    // ", so the text starts in the value column.
    out_fprintf(f, "%35s%s", "",
                (r.rule_flags & rule_flag_bits::kExclusiveLayerSets) ? "Exclusive Layerset  ON"
                                                                     : "Exclusive Layerset  OFF");
    end_line(f, source);
    *printed = true;
  }
}

void print_via_array_extension(FILE* f, const rule_typ& r, const rule_typ& ref, const char* source, bool* printed) {
  const bool differs = r.extend_via_array_max != ref.extend_via_array_max ||
                       r.extend_via_array_threshold != ref.extend_via_array_threshold ||
                       r.extend_via_array_threshold2 != ref.extend_via_array_threshold2;
  // A negative maximum means that the extension is not given, so nothing is listed even when the
  // thresholds differ.
  if (!differs || r.extend_via_array_max < 0) return;
  // "on" alone leaves the extension unlimited; an unlimited limit of a
  // conditional extension is given as -1.
  const auto limit = [](int32_t v) { return v == INT32_MAX ? -1.0 : report_length(v); };
  const int32_t max = r.extend_via_array_max, threshold = r.extend_via_array_threshold;
  const int32_t threshold2 = r.extend_via_array_threshold2;
  // In the command form the item is the clause the rule body takes back.
  const char* head = rule_command_form ? "(" : " ";
  const char* tail = rule_command_form ? ") \\" : "";
  // A threshold of 0 or more makes the extension conditional, and all three numbers are then
  // written. A threshold of 2 user units with both limits open gives "(conditional_extension 2 -1
  // -1)".
  if (threshold >= 0)
    out_fprintf(f, "%s%sextend_via_array on (conditional_extension %g %g %g)%s", rule_command_form ? "" : kPrefix,
                head, report_length(threshold), limit(threshold2), limit(max), tail);
  else if (max == INT32_MAX)
    out_fprintf(f, "%s%sextend_via_array on%s", rule_command_form ? "" : kPrefix, head, tail);
  else
    out_fprintf(f, "%s%sextend_via_array on (max_extension %g)%s", rule_command_form ? "" : kPrefix, head,
                report_length(max), tail);
  if (rule_command_form) out_fprintf(f, "\n");
  else end_line(f, source);
  *printed = true;
}

// Settings here are 2 for on and 1 for off, with 0 for not given. Callers test for 0 first, as
// that would leave the value empty.
void on_off_line(FILE* f, int setting, const char* prefix, const char* name, const char* source) {
  out_fprintf(f, "%s %25s = ", prefix, name);
  if (setting == 2) out_fprintf(f, "ON");
  else if (setting == 1) out_fprintf(f, "OFF");
  end_line(f, source);
}

// The items of a test-point part that the rule command takes back, as one
// "(testpoint ...)" clause; the others stay in the listing's own lines.
void print_testpoint_clause(FILE* f, const testpoint_rule_typ& t, bool* printed) {
  std::string clause;
  auto on_off = [&](const char* name, int setting) {
    // The name goes in only with a setting of 1 or 2, so an item that is not given leaves no trace
    // in the clause.
    if (setting == 1 || setting == 2) clause += std::string(" (") + name + (setting == 2 ? " on)" : " off)");
  };
  auto length = [&](const char* name, int32_t value) {
    // For test points 0 is a real length and only a negative one means not set, unlike in
    // length_if_changed.
    if (value < 0) return;
    char buf[64];
    std::snprintf(buf, sizeof buf, " (%s %.4f)", name, report_length(value));
    clause += buf;
  };
  on_off("insert", t.insert);
  if (t.side >= 1 && t.side <= 3) clause += t.side == 1 ? " (side front)" : t.side == 2 ? " (side back)" : " (side both)";
  length("center_center", t.center_center);
  length("comp_edge_center", t.comp_edge_center);
  length("image_outline_clearance", t.image_outline_clearance);
  // A pin_allow limited to certain components does not fit into the clause. It is left out here,
  // and print_testpoint_part lists it together with the components.
  if (!t.pin_allow_components) on_off("pin_allow", t.pin_allow);
  on_off("allow_antenna", t.allow_antenna);
  length("max_len", t.max_len);
  if (clause.empty()) return;
  // The line stays open after the backslash; print_testpoint_part adds the newline, also when the
  // clause was empty.
  out_fprintf(f, "(testpoint%s) \\", clause.c_str());
  *printed = true;
}

// The test-point, diode or tie part of a rule; each item only when set.
void print_testpoint_part(FILE* f, const testpoint_rule_typ& t, const char* source, bool* printed) {
  // A part with neither bit is a plain test-point rule. Diode and tie parts have no clause and are
  // listed line by line in both forms.
  const bool diode_tie = (t.use & (testpoint_use_bits::kDiode | testpoint_use_bits::kTie)) != 0;
  if (rule_command_form && !diode_tie) {
    print_testpoint_clause(f, t, printed);
    out_fprintf(f, "\n");
    // What the clause cannot say is listed as the report lists it.
    if (t.grid_x < 0 && t.grid_y < 0 && !t.use_vias && !t.pin_allow_components) return;
    // A working copy in which everything the clause has said is put back to not given: 0 for the
    // switches and the side, -1 for the lengths. The second call then lists only the grid, the
    // vias and a pin_allow with components.
    testpoint_rule_typ rest = t;
    rest.insert = 0;
    rest.side = 0;
    rest.center_center = rest.comp_edge_center = rest.image_outline_clearance = rest.max_len = -1;
    if (!rest.pin_allow_components) rest.pin_allow = 0;
    rest.allow_antenna = 0;
    const bool saved = rule_command_form;
    // Needed before the call: with the flag still set, the call would enter this branch again and,
    // as the grid or a list is still there, go on calling itself without end.
    rule_command_form = false;
    print_testpoint_part(f, rest, source, printed);
    rule_command_form = saved;
    return;
  }
  const bool diode = (t.use & testpoint_use_bits::kDiode) != 0;
  bool head = false;
  // Writes the title once, just before the first item that is set, so a part without settings
  // prints nothing and leaves printed as it was.
  auto heading = [&] {
    if (head) return;
    head = true;
    *printed = true;
    out_fprintf(f, "%s %25s\n", kPrefix, !diode_tie ? "testpoint rules:" : diode ? "diode rules" : "tie rules");
  };
  if (t.insert) heading(), on_off_line(f, t.insert, kPrefix, "insert", source);
  // One given axis is enough. print_grid_values ends its own lines, so no end_line follows.
  if (t.grid_x >= 0 || t.grid_y >= 0) {
    heading();
    print_grid_values(f, !diode_tie ? "testpoint grid:" : diode ? "Diode grid:" : "Tie grid:", t.grid_x, t.grid_y,
                      t.grid_x_offset, t.grid_y_offset, nullptr);
  }
  // The side, like the centre distances and max_len further down, is listed for test points only;
  // a diode or tie part that holds one is passed over.
  if (!diode_tie && t.side) {
    static const char* const sides[] = {"", "FRONT", "BACK", "BOTH"};
    heading();
    word_head(f, "side");
    out_fprintf(f, "%s", t.side <= 3 ? sides[t.side] : "");
    end_line(f, source);
  }
  if (t.use_vias) {
    heading();
    word_head(f, "use_via");
    for (const link_typ* l = t.use_vias; l; l = l->next) {
      const padstack_typ* p = static_cast<const padstack_typ*>(l->item);
      out_fprintf(f, " %s", p && p->name ? p->name : "");
    }
    end_line(f, source);
  }
  if (!diode_tie) {
    if (t.center_center >= 0) heading(), length_line(f, "center_center", t.center_center, source, printed);
    if (t.comp_edge_center >= 0) heading(), length_line(f, "center_comp_edge", t.comp_edge_center, source, printed);
    if (t.image_outline_clearance >= 0)
      heading(), length_line(f, "image_outline_clear", t.image_outline_clearance, source, printed);
  }
  if (t.pin_allow) {
    heading();
    on_off_line(f, t.pin_allow, kPrefix, "pin_allow", source);
    // The component list is reached only when pin_allow itself is given; it narrows that setting
    // and is not listed by itself.
    if (t.pin_allow_components) {
      word_head(f, "pin_allow components");
      for (const link_typ* l = t.pin_allow_components; l; l = l->next) {
        const place_typ* c = static_cast<const place_typ*>(l->item);
        out_fprintf(f, " %s", c && c->pname ? c->pname : "");
      }
      end_line(f, source);
    }
  }
  if (t.allow_antenna) heading(), on_off_line(f, t.allow_antenna, kPrefix, "allow_antenna", source);
  if (!diode_tie && t.max_len >= 0) heading(), length_line(f, "max_len", t.max_len, source, printed);
}

// The clearances of one width threshold: for each kind the first entry
// that gives it, with its second-level limit.
struct width_kind_values {
  // -1 marks a kind that no entry of the group has given yet; the limit and the second clearance
  // stay -1 when the entry has no second level.
  int32_t clearance = -1, limit = -1, second = -1;
  bool adjacent = false;
};

// Works through the list in runs of neighbours with the same width threshold. The headings read
// correctly only when the thresholds fall along the list and equal ones stand together: 10 then 5
// gives "width >= 10" and "10 > width >= 5".
void print_width_clearances(FILE* f, const width_clear_typ* list, bool* printed) {
  namespace w = width_clear_flags;
  static const struct {
    const char* name;
    uint32_t bit;
  } kKinds[] = {{"wire_wire clearance", w::kWireWire}, {"wire_pin clearance", w::kPinWire},
                {"wire_via clearance", w::kViaWire},   {"wire_area clearance", w::kAreaWire},
                {"via_pin clearance", w::kViaPin},     {"via_via clearance", w::kViaVia},
                {"via_area clearance", w::kViaArea}};
  const width_clear_typ* group = list;
  int32_t previous = -1;
  while (group) {
    // Made afresh for each group, so a kind that the wider group gave is not carried into the
    // narrower one.
    width_kind_values values[7];
    const width_clear_typ* e = group;
    for (; e && e->width_threshold == group->width_threshold; e = e->next)
      for (int k = 0; k < 7; ++k) {
        // One entry may carry several kind bits, and each kind keeps the first clearance that it
        // meets. An earlier entry of the group therefore wins over a later one.
        if (!(e->flags & kKinds[k].bit) || values[k].clearance >= 0) continue;
        values[k].clearance = e->clearance;
        if (e->length_threshold > 0) {
          values[k].limit = e->length_threshold;
          values[k].second = e->long_clearance;
          values[k].adjacent = (e->flags & w::kAdjacentWidth) != 0;
        }
      }
    if (group == list)
      out_fprintf(f, "\n    Width Based Clearance with width >= %9.4f :\n", report_length(group->width_threshold));
    else
      out_fprintf(f, "\n    Width Based Clearance with %9.4f > width >= %9.4f :\n", report_length(previous),
                  report_length(group->width_threshold));
    for (int k = 0; k < 7; ++k) {
      const width_kind_values& v = values[k];
      if (v.clearance <= 0) continue;
      print_rule_length_value(f, kKinds[k].name, v.clearance);
      if (v.limit <= 0) out_fprintf(f, "\n");
      else
        out_fprintf(f, v.adjacent ? "   (With adjacent wire width >= %9.4f, clearance = %9.4f)\n"
                                  : "   (With wire length >= %9.4f, clearance = %9.4f)\n",
                    report_length(v.limit), report_length(v.second));
      *printed = true;
    }
    previous = group->width_threshold;
    // The inner loop has passed at least the group's own first entry, so each round moves on and
    // the loop ends with the list.
    group = e;
  }
}

}  // namespace

// Leaves the line open in both forms; the caller writes the newline. In the command form the name
// goes out as it is, so it must be the word that the rule reader knows. A width of 5 user units
// gives "(width    5.0000) \".
void print_rule_length_value(FILE* f, const char* name, int32_t length) {
  if (rule_command_form) out_fprintf(f, "(%s %9.4f) \\", name, report_length(length));
  else out_fprintf(f, "       %25s = %9.4f", name, report_length(length));
}

void print_rule_text_value(FILE* f, const char* name, const char* text) {
  out_fprintf(f, "       %25s = %9s", name, text);
}

void print_clearance_line(FILE* f, int type_a, int type_b, int32_t value, const char* prefix) {
  // The clause has a fixed layout, so the prefix is used in the readable form only, where null is
  // taken as empty. Like the other value printers, this one leaves the line open.
  if (rule_command_form) {
    const std::string type = std::string(rule_object_word(type_a)) + "_" + rule_object_word(type_b);
    out_fprintf(f, "(clearance %9.4f (type %s)) \\", report_length(value), type.c_str());
    return;
  }
  const std::string name = std::string(rule_object_word(type_a)) + "_" + rule_object_word(type_b);
  out_fprintf(f, "%s %25s clearance = %9.4f", prefix ? prefix : "", name.c_str(), report_length(value));
}

namespace {

// One axis of a grid as a grid command; nothing for a grid that is not positive.
void print_grid_command(FILE* f, const char* name, const char* direction, int32_t grid, int32_t offset,
                        const char* extra) {
  if (grid <= 0) return;
  out_fprintf(f, "grid %s ", name);
  // The extra words stand between the grid's name and its value; null and empty both leave them
  // out.
  if (extra && *extra) out_fprintf(f, "%s ", extra);
  out_fprintf(f, "%8.4f (direction %s) ", report_length(grid), direction);
  if (offset > 0) out_fprintf(f, "(offset %8.4f)\n", report_length(offset));
}

}  // namespace

void print_grid_values(FILE* f, const char* name, int32_t x_grid, int32_t y_grid, int32_t x_offset, int32_t y_offset,
                       const char* extra) {
  // A grid of 0 is still given and gets the title in the readable form, while print_grid_command
  // writes only positive grids.
  if (x_grid >= 0 || y_grid >= 0) {
    if (rule_command_form) {
      print_grid_command(f, name, "x", x_grid, x_offset, extra);
      print_grid_command(f, name, "y", y_grid, y_offset, extra);
      return;
    }
    out_fprintf(f, "         %s:\n", name);
  }
  if (x_grid >= 0) print_rule_length_value(f, "x grid", x_grid), out_fprintf(f, "\n");
  // An offset is listed whenever it is not 0, negative ones included, and independently of its
  // grid.
  if (x_offset != 0) print_rule_length_value(f, "x grid offset", x_offset), out_fprintf(f, "\n");
  if (y_grid >= 0) print_rule_length_value(f, "y grid", y_grid), out_fprintf(f, "\n");
  if (y_offset != 0) print_rule_length_value(f, "y grid offset", y_offset), out_fprintf(f, "\n");
}

std::string format_clearance_cell(int32_t value) {
  char buf[64];
  // An unset clearance shows as -1. Six digits and three blanks make it nine characters wide, the
  // same as the "%9.4f" of a real value, so the table columns hold.
  if (value < 0) std::snprintf(buf, sizeof buf, "%6.0f   ", -1.0);
  else std::snprintf(buf, sizeof buf, "%9.4f", report_length(value));
  return buf;
}

void print_inter_layer_commands(FILE* f, const char* head, const inter_layer_typ* list) {
  if (!list) return;
  const bool ic = is_ic_mode();
  // A record read is put at the head of its list: the last one first.
  std::vector<const inter_layer_typ*> records;
  // Inserting at the front turns the list round: records linked as C, B, A come out as A, B, C,
  // the order in which they were read.
  for (const inter_layer_typ* il = list; il; il = il->next) records.insert(records.begin(), il);
  std::vector<std::string> clauses;
  for (const inter_layer_typ* il : records) {
    // all_layers is a depth and not a plain flag: a non-zero value is written as the layer depth,
    // and only with 0 do the two layers count.
    const std::string where = il->all_layers ? " (layer_depth " + std::to_string(il->all_layers) + ")"
                                             : std::string(" (layer_pair ") + report_layer_name(il->first_layer) +
                                                   " " + report_layer_name(il->last_layer) + ")";
    // The values in the order of their first pair, each with its pairs.
    std::vector<std::pair<int32_t, std::string>> values;
    size_t pairs = 0;
    for (int a = RULE_PIN; a <= RULE_TEST; ++a)
      for (int b = a; b <= RULE_TEST; ++b) {
        if (ic && (a == RULE_SMD || b == RULE_SMD)) continue;
        // Counted before the test for unset values, so a record with a gap holds fewer pairs than
        // this total and cannot pass for one value that covers every pair.
        ++pairs;
        const int32_t v = scaled(il->clearance[a][b]);
        if (v < 0) continue;
        // A linear search keeps the values in the order in which they first appear. If three pairs
        // hold 5, 7 and 5, the result is 5 with the first and third pair, then 7 with the second.
        auto at = values.begin();
        while (at != values.end() && at->first != v) ++at;
        if (at == values.end()) at = values.insert(values.end(), {v, std::string()});
        // Each pair adds exactly one blank, at its front. The test for a full list below counts
        // those blanks, so the object words themselves must not contain any.
        at->second += std::string(" ") + rule_object_word(a) + "_" + rule_object_word(b);
      }
    for (const auto& [v, types] : values) {
      char value[48];
      std::snprintf(value, sizeof value, "%.4f", report_length(v));
      // A value every pair holds is the clause without a type list.
      const bool all = values.size() == 1 && static_cast<size_t>(std::count(types.begin(), types.end(), ' ')) == pairs;
      clauses.push_back(std::string("(inter_layer_clearance ") + value + (all ? "" : " (type" + types + ")") + where +
                        ")");
    }
  }
  // The head is held back until a clause exists, so a list whose clearances are all unset does not
  // leave a command without a body. The last clause gets no backslash, which ends the command.
  if (clauses.empty()) return;
  out_fprintf(f, "%s \\\n", head);
  for (size_t k = 0; k < clauses.size(); ++k)
    out_fprintf(f, "%s%s\n", clauses[k].c_str(), k + 1 < clauses.size() ? " \\" : "");
}

void print_inter_layer_rule(FILE* f, const char* prefix, const inter_layer_typ* record) {
  if (!record) return;
  const bool ic = is_ic_mode();
  if (rule_command_form) out_fprintf(f, "inter_layer_clearance \\");
  else if (record->all_layers)
    out_fprintf(f, "\n%sBetween Any Two Layers With Depth %d :\n", prefix, record->all_layers);
  else
    out_fprintf(f, "\n%sBetween %s And %s :\n", prefix, report_layer_name(record->first_layer),
                report_layer_name(record->last_layer));
  // The rows of the staircase, each holding its type against the rows before.
  std::vector<int> rows = {RULE_AREA, RULE_PIN, RULE_SMD, RULE_VIA, RULE_WIRE, RULE_TEST};
  // Position 2 is the SMD row, which IC mode does not have; the number must follow any change to
  // the order of the list above.
  if (ic) rows.erase(rows.begin() + 2);
  const auto row_name = [](int t) -> const char* {
    switch (t) {
      case RULE_AREA: return "Area";
      case RULE_PIN: return "Pin";
      case RULE_SMD: return "SMD";
      case RULE_VIA: return "Via";
      case RULE_WIRE: return "Wire";
      default: return "Testpoint";
    }
  };
  if (!ic || !rule_command_form) out_fprintf(f, "%s              %s\n", prefix, "Area");
  for (size_t n = 0; n < rows.size(); ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%9s", row_name(rows[n]));
    std::string line = std::string(prefix) + " " + name;
    // Row n has n + 1 cells, its type against itself and the rows before. The row's type is the
    // first index here, whereas the clause printers read the lower type first, so the two agree
    // only while the matrix is symmetric.
    for (size_t k = 0; k <= n; ++k) line += " " + format_clearance_cell(scaled(record->clearance[rows[n]][rows[k]]));
    // The next row's name heads the next column.
    if (n + 1 < rows.size()) {
      // The longer the next name, the smaller the gap: two blanks before Testpoint, which follows
      // Wire, four before Wire, which follows Via, and five before the shorter ones.
      const int gap = rows[n] == RULE_WIRE ? 2 : rows[n] == RULE_VIA ? 4 : 5;
      line += std::string(gap, ' ') + row_name(rows[n + 1]);
    }
    out_fprintf(f, "%s\n", line.c_str());
  }
}

// The result tells whether this call counted a listed item. printed_out is only ever raised and
// never cleared, so one flag can gather the results of many calls. The order of the steps below is
// the order of the listing.
bool print_rule_differences(FILE* f, const rule_typ* rule, const rule_typ* reference, bool* printed_out,
                            const char* source, bool with_crosstalk) {
  if (!f || !rule) return false;
  const rule_typ& r = *rule;
  // Without a reference the rule is measured against the design's default rule, so values equal to
  // the defaults stay out.
  const rule_typ& ref = reference ? *reference : default_rule();
  const bool ic = is_ic_mode();
  bool printed = false;
  length_if_changed(f, "width", r.width, ref.width, source, &printed);
  print_clearances(f, r, ref, source, &printed);
  // IC mode only, and not compared with the reference: the groups are listed whenever the rule has
  // them.
  if (ic && r.width_based_clear) print_width_clearances(f, r.width_based_clear, &printed);
  if (r.min_area > 0 && rule_command_form) {
    // The reader takes the area in square user units.
    const double res = current_resolution();
    char buf[64];
    // An area needs the resolution twice: 500 square database units at a resolution of 10 give 500
    // / 100 = 5.0000. A resolution that is not positive leaves the area unconverted.
    std::snprintf(buf, sizeof buf, "%.4f", res > 0 ? r.min_area / (res * res) : r.min_area);
    value_line(f, "min_area", buf, source, &printed);
  } else if (r.min_area > 0) {
    // Square database units shown as square user units.
    print_rule_length_value(f, "minimum area", static_cast<int32_t>(std::lround(r.min_area / current_resolution())));
    end_line(f, source);
  }
  // The same field goes by another name in IC mode; the pairs of names below follow the same
  // pattern.
  length_if_changed(f, ic ? "pin_via_same_net" : "smd_via_same_net", r.smd_via_same_net, ref.smd_via_same_net, source,
                    &printed);
  length_if_changed(f, "via_via_same_net", r.via_via_same_net, ref.via_via_same_net, source, &printed);
  length_if_changed(f, ic ? "non_planar_via_gap" : "buried_via_gap", r.buried_via_gap, ref.buried_via_gap, source,
                    &printed);
  length_if_changed(f, ic ? "pin_to_turn_gap" : "pad_to_turn_gap", r.pin_to_turn_gap, ref.pin_to_turn_gap, source,
                    &printed);
  if (!ic) length_if_changed(f, "smd_to_turn_gap", r.smd_to_turn_gap, ref.smd_to_turn_gap, source, &printed);
  length_if_changed(f, "antipad_gap", r.antipad_gap, ref.antipad_gap, source, &printed);
  length_if_changed(f, "drill_gap", r.drill_gap, ref.drill_gap, source, &printed);
  print_reorder(f, r, ref, source, &printed);
  if (r.tjunction && r.tjunction != ref.tjunction && rule_command_form) {
    value_line(f, "tjunction", r.tjunction == 1 ? "on" : "off", source, &printed);
  } else if (r.tjunction && r.tjunction != ref.tjunction) {
    word_head(f, "tjunction");
    out_fprintf(f, "%s", r.tjunction == 1 ? "ON" : "OFF");
    end_line(f, source);
    printed = true;
  }
  if (r.junction_type && r.junction_type != ref.junction_type && rule_command_form) {
    static const char* const words[] = {"", "all", "term_only", "supply_only"};
    // The type is checked before it is used as an index; in the command form a value above 3
    // writes no clause.
    if (r.junction_type <= 3) value_line(f, "junction_type", words[r.junction_type], source, &printed);
  } else if (r.junction_type && r.junction_type != ref.junction_type) {
    static const char* const kinds[] = {"", "ALL", "TERM_ONLY", "SUPPLY_ONLY"};
    word_head(f, "junction_type");
    out_fprintf(f, "%s", r.junction_type <= 3 ? kinds[r.junction_type] : "");
    end_line(f, source);
    printed = true;
  }
  print_via_at_smd(f, r, ref, source, &printed);
  // Tested here and not through length_if_changed because a stub length of 0 is a real limit; only
  // a negative one means not set.
  if (r.max_stub >= 0 && r.max_stub != ref.max_stub) {
    print_rule_length_value(f, "max_stub", r.max_stub);
    out_fprintf(f, "{Applicable only with 'Daisy' and from_to orders}");
    end_line(f, source);
    printed = true;
  }
  // In a rules file the limits must be rules the file sets again, not notes.
  if (rule_command_form) write_method_rule_clauses(f, &r, &ref, &printed);
  else report_method_rules_of_rule(f, &r, &ref, suffix_of(source).c_str(), &printed);
  length_if_changed(f, "min_accordion_gap", r.accordion_gap, ref.accordion_gap, source, &printed);
  if (rule_command_form) write_hs_prop_clauses(f, &r, &ref, &printed);
  else report_hs_props_of_rule(f, &r, &ref, suffix_of(source).c_str(), &printed);
  length_if_changed(f, "effective_via_length", r.effective_via_length, ref.effective_via_length, source, &printed);
  factor_if_changed(f, "length_factor", r.length_factor, ref.length_factor, source, &printed);
  if (std::fabs(r.time_length_factor - ref.time_length_factor) > 1e-13 && r.time_length_factor > 1e-13) {
    const double v = convert_value_units(r.time_length_factor, 0) * current_resolution();
    char buf[64];
    if (rule_command_form) {
      // Every digit the reader can take back, not the listing's four.
      std::snprintf(buf, sizeof buf, "%.9g", v);
      value_line(f, "time_length_factor", buf, source, &printed);
    } else {
      // Four decimals would show a small factor as 0.0000. Below 0.01 the format changes to four
      // significant digits, so 0.00001234 prints as 1.234e-05.
      std::snprintf(buf, sizeof buf, v >= 0.01 ? "%1.4f" : "%8.4g", v);
      text_line(f, "time_length_factor", buf, source, &printed);
    }
  }
  factor_if_changed(f, "restricted_layer_length_factor", r.restricted_layer_length_factor,
                    ref.restricted_layer_length_factor, source, &printed);
  count_if_changed(f, "limit_bends", r.limit_bends, ref.limit_bends, source, &printed);
  count_if_changed(f, "limit_crossing", r.limit_crossings, ref.limit_crossings, source, &printed);
  count_if_changed(f, "limit_vias", r.limit_vias, ref.limit_vias, source, &printed);
  // Listed when either side has a positive limit, so a rule that lifts the reference's limit is
  // listed as well. Only two sides without a limit are passed over.
  if (r.limit_way != ref.limit_way && (r.limit_way > 0 || ref.limit_way > 0))
    length_line(f, "limit_way", r.limit_way, source, &printed);
  count_if_changed(f, "max_total_vias", r.max_total_vias, ref.max_total_vias, source, &printed);
  length_if_changed(f, ic ? "max_segment" : "max_stagger", r.max_stagger, ref.max_stagger, source, &printed);
  if (r.sd_strapping >= 0 && r.sd_strapping != ref.sd_strapping) {
    out_fprintf(f, "       %25s = %d%s", "sd_strapping", r.sd_strapping,
                (r.rule_flags & rule_flag_bits::kStrappingByCut) ? " cut" : " percent");
    end_line(f, source);
    printed = true;
  }
  if (r.priority != 0 && r.priority != ref.priority)
    text_line(f, "priority", std::to_string(r.priority), source, &printed);
  // The whole value is compared but only its low four bits are shown, so a stored 18 prints as 2.
  if (r.timing_severity >= 0 && r.timing_severity != ref.timing_severity)
    text_line(f, "timing_severity", std::to_string(r.timing_severity & 15), source, &printed);
  print_shield(f, r, ref, source, &printed);
  length_if_changed(f, "shield_gap", r.shield_gap, ref.shield_gap, source, &printed);
  length_if_changed(f, "shield_width", r.shield_width, ref.shield_width, source, &printed);
  length_if_changed(f, "shield_min_separation", r.shield_min_separation, ref.shield_min_separation, source, &printed);
  length_if_changed(f, "tandem_shield_overhang", r.tandem_shield_overhang, ref.tandem_shield_overhang, source,
                    &printed);
  length_if_changed(f, "add_diag_clear", r.add_diag_clear, ref.add_diag_clear, source, &printed);
  print_lists(f, r, ref, source, &printed);
  // Not compared with the reference: a track id is listed whenever it is above 0.
  if (r.track_id > 0) value_line(f, "track_id", std::to_string(r.track_id), source, &printed);
  // The given bit separates "off in both directions" from "not mentioned". The taper is listed
  // whenever it is given, whatever the reference holds.
  if (r.rule_flags & rule_flag_bits::kTaperGiven) {
    out_fprintf(f, "%s %25s = %s; %s = %s", kPrefix, "Pin Width Taper UP",
                (r.rule_flags & rule_flag_bits::kTaperUp) ? "on" : "off", "DOWN",
                (r.rule_flags & rule_flag_bits::kTaperDown) ? "on" : "off");
    if (r.max_taper_length > 0) out_fprintf(f, "; max_taper_length = %.4f", report_length(r.max_taper_length));
    end_line(f, source);
    printed = true;
  }
  if (view_engr && (r.rule_flags & rule_flag_bits::kScalingGiven)) {
    out_fprintf(f, "%s %25s = %s", kPrefix, "ENGR: Scale Via Array Up",
                (r.rule_flags & rule_flag_bits::kScaleUp) ? "on" : "off");
    end_line(f, source);
    out_fprintf(f, "%s %25s = %s", kPrefix, "ENGR: Scale Via Array DOWN",
                (r.rule_flags & rule_flag_bits::kScaleDown) ? "on" : "off");
    end_line(f, source);
    printed = true;
  }
  print_via_array_extension(f, r, ref, source, &printed);
  // The mode is a small number packed into the flags: 0 for not given, then 1 to 4 as indexes into
  // the word tables below. It is not compared with the reference.
  const uint32_t stack_mode = (r.rule_flags & rule_flag_bits::kStackViaMask) >> rule_flag_bits::kStackViaShift;
  if (stack_mode && stack_mode <= 4 && rule_command_form) {
    static const char* const words[] = {"", "off", "exact", "any_overlap", "any_overlap (stack_cut)"};
    value_line(f, "stack_via", words[stack_mode], source, &printed);
  } else if (const uint32_t stack = stack_mode) {
    static const char* const modes[] = {"", "off", "exact", "any_overlap", "any_overlap with stack_cut option"};
    out_fprintf(f, "%s %25s = %s", kPrefix, "Stack Via", stack <= 4 ? modes[stack] : "");
    end_line(f, source);
    printed = true;
  }
  if (ic && r.min_mask_edge_length != ref.min_mask_edge_length && r.min_mask_edge_length > 0)
    length_line(f, "Min Mask Edge Length", r.min_mask_edge_length, source, &printed);
  // 2 is on, another non-zero value is off, and 0 means not given.
  if (r.redundant_wiring && rule_command_form) {
    value_line(f, "allow_redundant_wiring", r.redundant_wiring == 2 ? "on" : "off", source, &printed);
  } else if (r.redundant_wiring) {
    out_fprintf(f, "%s %25s = %s", kPrefix, "Redundant Wiring", r.redundant_wiring == 2 ? "on" : "off");
    end_line(f, source);
    printed = true;
  }
  // A setting of the design and not of this rule, so the line does not count towards printed.
  if (design_check_settings.bbv_ctr2ctr)
    out_fprintf(f, "%s %25s = %s\n", kPrefix, "Blind/Buried Via Gap Measured Center to Center", "on");
  if (r.testpoint_rule)
    print_testpoint_part(f, *static_cast<const testpoint_rule_typ*>(r.testpoint_rule), source, &printed);
  // The crosstalk set between blank lines; a rule without one adds no
  // blank lines, so that a rule with nothing to list prints nothing.
  if (with_crosstalk && has_crosstalk_rules(&r)) {
    // In the command form the items continue the rule command.
    if (!rule_command_form) out_fprintf(f, "\n");
    print_rule_set(f, "", " Crosstalk Rules", &r);
    if (!rule_command_form) out_fprintf(f, "\n");
  }
  // Raises the caller's flag only when something was counted, so an earlier call's true is kept.
  if (printed && printed_out) *printed_out = true;
  return printed;
}

// Gives the clauses as one string by running the normal listing into memory. It needs
// rule_command_form set by the caller, because the lines of the readable form are not clauses and
// are dropped.
std::string rule_clauses_on_one_line(const rule_typ* rule, const rule_typ* reference, bool with_crosstalk,
                                     bool* printed) {
  char* text = nullptr;
  size_t size = 0;
  FILE* m = ::open_memstream(&text, &size);
  if (!m) return {};
  print_rule_differences(m, rule, reference, printed, "", with_crosstalk);
  // The stream must be closed before text and size are read; open_memstream brings them up to date
  // only on a flush or close.
  std::fclose(m);
  if (!text) return {};
  std::string clauses;
  std::istringstream in(std::string(text, size));
  // The buffer comes from the C library, so it is released with free and not delete[]. The string
  // stream already holds its own copy.
  std::free(text);
  for (std::string line; std::getline(in, line);) {
    const size_t a = line.find_first_not_of(" \t");
    // Only lines that open with a parenthesis are clauses; blank lines and the listing's own lines
    // are passed over.
    if (a == std::string::npos || line[a] != '(') continue;
    // The indent goes here and the trailing blanks and backslash just below, so "(width    5.0000)
    // \" becomes "(width    5.0000)" and can stand in the middle of a line.
    std::string t = line.substr(a);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\\' || t.back() == '\r')) t.pop_back();
    // Each clause brings its own leading blank, so callers can put the result straight after
    // "(rule".
    clauses += " " + t;
  }
  return clauses;
}

std::string layer_part_items(const rule_typ* rule, const rule_typ* reference) {
  std::string items;
  for (int j = 1; j <= design_layer_count; ++j) {
    // Both sides start from the same empty clone and take on only their own part for layer j. What
    // the rule and the reference say outside their layer parts therefore does not show up as a
    // difference.
    rule_typ* mine = rule_typ::clone(nullptr);
    rule_typ* theirs = rule_typ::clone(nullptr);
    if (rule) merge_object_layer_rule(mine, rule->layer_rules, j);
    if (reference) merge_object_layer_rule(theirs, reference->layer_rules, j);
    const std::string clauses = rule_clauses_on_one_line(mine, theirs, true);
    // The clauses are a string of their own, so both temporary rules can go before the text is
    // used. They are made anew for each layer and must be destroyed in each round.
    rule_typ::destroy(mine);
    rule_typ::destroy(theirs);
    // A layer without differences adds nothing. Otherwise the item reads " (layer_rule NAME (rule
    // (width    5.0000)))", with its own leading blank so that items can be joined.
    if (!clauses.empty()) items += std::string(" (layer_rule ") + report_layer_name(j) + " (rule" + clauses + "))";
  }
  return items;
}

void print_layer_parts(FILE* f, const rule_typ* rule, const char* source_word, bool with_crosstalk, bool* printed,
                       const rule_typ* base, const char* define_head) {
  if (!rule || !rule->layer_rules) return;
  // The base is both the start of each working rule and its reference, so the default must be
  // filled in before the loops.
  if (!base) base = &default_rule();
  if (rule_command_form) {
    for (int j = 1; j <= design_layer_count; ++j) {
      // The working rule is the base with layer j's part laid over it. Compared with that same
      // base, it differs only in what the layer part changes.
      rule_typ* working = rule_typ::clone(base);
      merge_object_layer_rule(working, rule->layer_rules, j);
      const std::string clauses = rule_clauses_on_one_line(working, base, with_crosstalk, printed);
      rule_typ::destroy(working);
      if (clauses.empty()) continue;
      // With a head the line is a complete define command that can be read back; without one the
      // clauses go out as a comment line that starts with "#".
      if (define_head)
        out_fprintf(f, "define (%s (layer_rule %s (rule%s)))\n", define_head, report_layer_name(j), clauses.c_str());
      else
        out_fprintf(f, "# %s %s:%s\n", source_word, report_layer_name(j), clauses.c_str());
    }
    return;
  }
  for (int j = 1; j <= design_layer_count; ++j) {
    rule_typ* working = rule_typ::clone(base);
    merge_object_layer_rule(working, rule->layer_rules, j);
    // The layer's name becomes part of the source, so a source word "net" on a layer named TOP
    // ends its lines with "(net TOP rule)".
    const std::string source = std::string(source_word) + " " + report_layer_name(j);
    print_rule_differences(f, working, base, printed, source.c_str(), with_crosstalk);
    rule_typ::destroy(working);
  }
}
