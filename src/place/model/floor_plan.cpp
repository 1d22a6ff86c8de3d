/*
 * Writes the rooms, clusters, image type words and device row rules of the current plan as one
 * parenthesised floor_plan section, and reads such a section back from a file. Writing walks the
 * shared state that floor_plan() returns and sends text through a file_writer, whose failed flag
 * decides the result. The text depends on order: the resolution statement fixes the unit first,
 * unit statements may change it before a block of rules, and clusters go out before the ones that
 * name them. Rule lengths are rewritten in the unit in force at that point. Reading checks the
 * section's opening here and leaves its body to read_floor_plan.
 */
#include "place/model/floor_plan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include <strings.h>

#include "database/component.h"
#include "database/library.h"
#include "database/placement/place_data.h"
#include "database/net.h"
#include "database/units.h"
#include "database/display/colour_table.h"
#include "ic/devplace/row_reports.h"
#include "ic/devplace/rows.h"
#include "output/output_files.h"
#include "output/wires_writer.h"
#include "place/files/placement_file.h"
#include "place/model/floor_plan_model.h"
#include "database/keywords.h"
#include "reader/parser_section.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/lexers.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "runtime/product.h"

namespace {

// Indexed by role, 0 to 3, in the same order as the lists of a room's components and clusters;
// changing the order here alone would file members under the wrong role.
const char* kRoleHeads[4] = {"    (include (type soft) ", "    (include (type hard) ", "    (exclude (type soft) ",
                             "    (exclude (type hard) "};

// Names go through design_name_text before they reach the file, so a new statement that prints a
// name should use this too.
std::string name_text(const std::string& name) { return design_name_text(name.c_str()); }

// The database units of an inch, when they are whole.
int32_t units_per_inch() {
  struct unit_inch {
    const char* name;
    double per_inch;
  };
  // How many of the unit make one inch. A design in mm with 1000 database units per mm gives 25.4
  // * 1000 = 25400.
  static constexpr unit_inch kUnits[] = {{"inch", 1.0}, {"mil", 1000.0}, {"mm", 25.4}, {"cm", 2.54}, {"um", 25400.0}};
  for (const unit_inch& u : kUnits)
    if (strcasecmp(master_unit_name(), u.name) == 0) {
      const double v = u.per_inch * master_resolution();
      // The product may miss a whole number by floating-point error, so a tiny difference is
      // accepted. One database unit per mm gives 25.4, which is not whole; the result is then 0
      // and the caller writes the design's own unit instead.
      if (std::fabs(v - std::round(v)) < 1e-9) return static_cast<int32_t>(std::round(v));
    }
  return 0;
}

void write_outline(file_writer& w, const owned_shapes& outline) {
  // A null outline writes nothing, so a room without one still gets a valid statement.
  if (!outline.get()) return;
  bool skipped = false;
  write_shape_descriptor(w, outline.get(), &skipped);
}

// The statements whose numbers are lengths; the others hold angles, counts
// or names, which read the same in any unit.
bool holds_lengths(const std::string& head) {
  static const char* const kLengths[] = {"spacing", "at", "between", "min", "max", "X_coordinate", "Y_coordinate",
                                         "max_displacement", "min_spacing"};
  // Heads match without regard to case. A statement missing from this list has its numbers copied
  // unchanged even when the unit changes, so a new one that takes lengths has to be added.
  for (const char* k : kLengths)
    if (strcasecmp(head.c_str(), k) == 0) return true;
  return false;
}

// A length typed in one unit, written in another so that it reads back as
// the same database units.  Text that is no plain number stays as it is.
std::string length_in_unit(const std::string& typed, const std::string& from, const std::string& to) {
  char* end = nullptr;
  const double value = std::strtod(typed.c_str(), &end);
  // The end pointer must reach the end of the text, so 12x or a quoted word is no number. The word
  // -1 is also passed through, never scaled as a length.
  if (typed.empty() || *end != '\0' || typed == "-1") return typed;
  int dbu = 0;
  push_unit(from.c_str());
  // Kept as an unrounded double beside the rounded dbu: the first search below aims at the length
  // as typed, the second at the database units it becomes.
  const double typed_dbu =
      value * static_cast<double>(current_resolution_num()) / static_cast<double>(current_resolution_den());
  const bool over = user_value_to_dbu(value, &dbu);
  // The unit is popped before the overflow test returns, so that both paths leave the unit stack
  // as they found it.
  pop_unit();
  if (over) return typed;
  push_unit(to.c_str());
  // The inverse of the factor above: database units to the target unit.
  const double ratio = static_cast<double>(current_resolution_den()) / static_cast<double>(current_resolution_num());
  const double typed_in_to = typed_dbu * ratio;
  // The typed length itself when a few decimals hold it (12 mil is 0.3048
  // mm), else the fewest decimals that read back as the same database
  // units; never an exponent, which the reader does not take.
  std::string text = typed;
  bool found = false;
  for (int decimals = 0; decimals <= 6 && !found; ++decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, typed_in_to);
    // The tolerance is relative above 1 and absolute below it. For 12 mil in mm, 0, 0.3, 0.30 and
    // 0.305 are refused and 0.3048 is taken.
    if (std::fabs(std::strtod(buffer, nullptr) - typed_in_to) <= 1e-9 * std::max(1.0, std::fabs(typed_in_to))) {
      text = buffer;
      found = true;
    }
  }
  // Reached when six decimals cannot hold the typed length. With 25400 units per inch, 1 mm is
  // 1000 units or 39.37007... mil; if the conversion rounds to nearest, 39 and 39.4 read back as
  // other values and 39.37 is the first to give 1000.
  for (int decimals = 0; decimals <= 12 && !found; ++decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, dbu * ratio);
    int back = 0;
    if (!user_value_to_dbu(std::strtod(buffer, nullptr), &back) && back == dbu) {
      text = buffer;
      found = true;
    }
  }
  pop_unit();
  return text;
}

}  // namespace

std::string rule_text_in_unit(const kept_place_rule& rule, const std::string& unit) {
  // A rule already in the wanted unit is returned letter for letter, with no number parsed or
  // reformatted.
  if (strcasecmp(rule.unit.c_str(), unit.c_str()) == 0) return rule.text;
  const std::string& t = rule.text;
  std::string out;
  // The heads of the statements open at this point, innermost last. In (spacing 12 (layer 3)) the
  // 12 is converted under spacing, the 3 is copied under layer, and the closing parenthesis brings
  // spacing back.
  std::vector<std::string> heads;
  bool after_open = false;
  for (size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (c == '(' || c == ')') {
      if (c == '(') after_open = true;
      else if (!heads.empty()) heads.pop_back();
      out += c;
      ++i;
      continue;
    }
    // Spaces and line breaks are copied as they are and leave after_open alone, so a head may
    // stand apart from its parenthesis.
    if (std::isspace(static_cast<unsigned char>(c))) {
      out += c;
      ++i;
      continue;
    }
    size_t j = i;
    // A quoted word runs through its closing quote, so spaces and parentheses inside it do not
    // disturb the nesting. Without a closing quote it takes the rest of the text.
    if (c == '"') {
      j = t.find('"', i + 1);
      j = j == std::string::npos ? t.size() : j + 1;
    } else {
      while (j < t.size() && t[j] != '(' && t[j] != ')' && !std::isspace(static_cast<unsigned char>(t[j]))) ++j;
    }
    const std::string word = t.substr(i, j - i);
    // The first word after an opening parenthesis is the statement's head: it is remembered and
    // copied, never converted.
    if (after_open) {
      heads.push_back(word);
      out += word;
    } else if (!heads.empty() && holds_lengths(heads.back())) {
      out += length_in_unit(word, rule.unit, unit);
    } else {
      out += word;
    }
    after_open = false;
    i = j;
  }
  return out;
}

namespace {

void write_kept_rules(file_writer& w, const std::vector<kept_place_rule>& rules, const std::string& unit) {
  for (const kept_place_rule& r : rules) w.put("    (place_rule %s)\n", rule_text_in_unit(r, unit).c_str());
}

// The unit the reader reads the rules' numbers in: the file's resolution
// sets it, a unit statement changes it.  The coordinates keep to the
// resolution whatever the unit, so that a rule's numbers can be read in the
// unit they were typed in.
void unit_for_rules(file_writer& w, std::string& in_force, const std::vector<kept_place_rule>& rules) {
  // The first rule decides the unit for the whole block; rules typed in another unit are converted
  // to it when written. The caller keeps in_force from block to block, so this must run before the
  // block's cluster or room is written, with the same string.
  if (rules.empty() || strcasecmp(rules.front().unit.c_str(), in_force.c_str()) == 0) return;
  in_force = rules.front().unit;
  w.put("  (unit %s)\n", in_force.c_str());
}

void write_super_placement(file_writer& w, const macro_typ& m) {
  w.put(" (super_placement");
  const place_typ* base = macro_base_component(m);
  for (const macro_element& e : m.elements) {
    if (e.kind != 1 || !e.component) continue;
    relative_place r;
    // A stored relative place wins over the present positions. Otherwise the offset is measured
    // from the base component: a base at (1000, 2000) and a member at (1500, 1800) give 500 -200.
    const place_fp_typ* fp = component_fp_if_any(e.component);
    if (fp && fp->has_relative) {
      r = fp->relative;
    } else if (base) {
      r.x = e.component->x - base->x;
      r.y = e.component->y - base->y;
      r.side = e.component->side;
      // Components hold hundredths of a degree, a relative place holds degrees: 9000 becomes 90.
      r.rotation = e.component->rotation / 100.0;
      r.mirror = e.component->mirror;
    }
    w.put("\n                  (place %s %d %d %s", name_text(e.component->name()).c_str(), r.x, r.y,
          r.side ? "back" : "front");
    if (std::fabs(r.rotation - std::round(r.rotation)) < 1e-9) w.put(" %d", static_cast<int>(std::round(r.rotation)));
    else w.put(" %.4f", r.rotation);
    // Only a chip's members are mirrored apart from their side.
    if (is_ic_mode() && r.mirror >= 1 && r.mirror <= 3) w.put("%s", placement_mirror_text(r.mirror));
    w.put(")");
  }
  w.put(")");
}

void write_cluster(file_writer& w, const macro_typ& m, const std::string& unit) {
  w.put("  (cluster %s\n", name_text(m.name).c_str());
  // The kind of the statement still open, 0 for none. Neighbouring elements of one kind share a
  // statement, so components A and B followed by subcluster C give (comp A B) and (subcluster C),
  // and element order is kept.
  int open_kind = 0;
  for (const macro_element& e : m.elements) {
    if (e.kind == 4) {
      // A port needs a statement of its own, so a running list is closed first.
      if (open_kind) w.put(")\n");
      open_kind = 0;
      w.put("    (io_port %s %s)\n", name_text(e.name).c_str(), name_text(e.net).c_str());
      continue;
    }
    // A component element without a component has an empty name and is passed over, leaving the
    // open list open.
    const std::string name = e.kind == 1 ? (e.component ? e.component->name() : "") : e.name;
    if (name.empty()) continue;
    if (open_kind == e.kind) {
      w.put(" %s", name_text(name).c_str());
      continue;
    }
    if (open_kind) w.put(")\n");
    w.put(e.kind == 1 ? "    (comp %s" : "    (subcluster %s", name_text(name).c_str());
    open_kind = e.kind;
  }
  if (open_kind) w.put(")\n");
  // A clone names its source in place of a type; its elements, outline, aspect ratio and rules are
  // still written.
  if (!m.clone_target.empty()) {
    w.put("    (cloning %s)\n", name_text(m.clone_target).c_str());
  } else {
    w.put("    (type");
    if (m.type & cluster_type::kFloorPlan) w.put(" plan");
    if (m.type & cluster_type::kPiggyBack) w.put(" piggy_back");
    if (m.type & cluster_type::kBus) w.put(" bus");
    if (m.type & cluster_type::kSuper) {
      w.put(" super");
      // Nested inside the type statement, right after the word super, so the parenthesis is closed
      // only afterwards.
      write_super_placement(w, m);
    }
    w.put(")\n");
  }
  if (m.outline.get()) {
    w.put("    (outline ");
    write_outline(w, m.outline);
    w.put(")\n");
  }
  if (m.aspect[0] != 0.0) {
    w.put("    (aspect_ratio %g", m.aspect[0]);
    if (m.aspect[1] != 0.0) w.put(" %g", m.aspect[1]);
    w.put(")\n");
  }
  write_kept_rules(w, m.place_rules, unit);
  w.put("  )\n");
}

void write_room(file_writer& w, const room_typ& r, const std::string& unit) {
  w.put("  (room %s ", name_text(r.name).c_str());
  write_outline(w, r.outline);
  w.put("\n");
  if (r.colour > 0) {
    w.put("    (graph ");
    w.put(" (color %s)", named_colour_at(r.colour).name.c_str());
    if (r.fill > 0) w.put(" (fill %s)", named_colour_at(r.fill).name.c_str());
    w.put(")\n");
  }
  if (r.max_height >= 0 || r.min_height >= 0) {
    w.put("    (height ");
    // Both limits are written once either is set, the maximum first, because position tells them
    // apart: a room with just a minimum of 50 gives -1 50.
    for (int32_t h : {r.max_height, r.min_height}) {
      if (h >= 0) w.put(" %d", h);
      else w.put(" -1");
    }
    w.put(")\n");
  }
  if (r.heat_limit > -1.0) w.put("    (power_dissipation  %7.4f)\n", r.heat_limit);
  if (!r.power_nets.empty()) {
    w.put("    (power ");
    for (const net_typ* n : r.power_nets) w.put(" %s", name_text(n->name).c_str());
    w.put(")\n");
  }
  for (int role = 0; role < 4; ++role) {
    // The room's remain is the role plus one, 0 meaning none. The word is written instead of the
    // components register_room_constraints filled in, so that the set is worked out anew when the
    // file is read.
    const bool remain = r.remain == role + 1;
    if (!remain && r.components.lists[role].empty() && r.clusters.lists[role].empty()) continue;
    w.put("%s", kRoleHeads[role]);
    if (remain) {
      w.put(" remain");
    } else {
      for (const place_typ* c : r.components.lists[role]) w.put(" %s", name_text(c->name()).c_str());
      for (const std::string& m : r.clusters.lists[role]) w.put(" %s", name_text(m).c_str());
    }
    w.put(")\n");
  }
  write_kept_rules(w, r.place_rules, unit);
  w.put("  )\n");
}

// The depth of a cluster's chain of parents.
int parent_depth(const macro_typ& m) {
  int depth = 0;
  // Names already passed, so that clusters which are each other's parents end the walk instead of
  // looping forever. A cluster without a parent has depth 0.
  std::set<std::string> seen;
  for (const macro_typ* p = &m; p && !p->parent.empty() && seen.insert(p->name).second;
       p = find_cluster(p->parent.c_str()))
    ++depth;
  return depth;
}

}  // namespace

int plc_write_floor_plan(FILE* stream) {
  file_writer w{stream};
  w.put(" (floor_plan \n");
  w.put("# Floor plan file created by %s\n", version_line());
  std::string unit = master_unit_name();
  if (const int32_t inch = units_per_inch(); inch > 0) {
    w.put("  (resolution %s %d)\n", "INCH", inch);
    // The resolution statement also sets the reader's unit, so the unit in force starts as the one
    // just written.
    unit = "INCH";
  } else {
    w.put("  (resolution %s %d)\n", master_unit_name(), master_resolution());
  }
  // The images' type words, in name order.
  std::vector<const image_typ*> typed;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
    if (plc_image_type_name(i)) typed.push_back(i);
  std::sort(typed.begin(), typed.end(),
            [](const image_typ* a, const image_typ* b) { return std::strcmp(a->name, b->name) < 0; });
  for (const image_typ* i : typed)
    w.put("  (image_property %s (type %s))\n", design_name_text(i->name).c_str(), plc_image_type_name(i));
  const floor_plan_state& plan = floor_plan();
  // Subclusters before the clusters that hold them, a cloned cluster
  // before its clones: each is defined when the next one names it.
  int deepest = 0;
  for (const macro_typ& m : plan.clusters) deepest = std::max(deepest, parent_depth(m));
  std::set<std::string> written;
  for (int depth = deepest; depth >= 0; --depth)
    for (const macro_typ& m : plan.clusters) {
      if (parent_depth(m) != depth || written.count(m.name)) continue;
      // The source is written early, whatever its own depth, and noted in written so that its own
      // turn skips it.
      if (!m.clone_target.empty() && !written.count(m.clone_target))
        if (const macro_typ* source = find_cluster(m.clone_target.c_str())) {
          unit_for_rules(w, unit, source->place_rules);
          write_cluster(w, *source, unit);
          written.insert(source->name);
        }
      unit_for_rules(w, unit, m.place_rules);
      write_cluster(w, m, unit);
      written.insert(m.name);
    }
  for (const room_typ& r : plan.rooms)
    if (r.flags & 1) {
      unit_for_rules(w, unit, r.place_rules);
      write_room(w, r, unit);
    }
  // The rules' lengths are decimals of a unit, which an inch of database
  // units need not write exactly: they go in the design's own unit.
  if (!dlp_rows().rows.empty()) {
    w.put("  (unit %s)\n", master_unit_name());
    // The row rules are printed under the unit just announced; without the push their numbers
    // could be in whatever unit is current.
    push_unit(master_unit_name());
    dlp_write_row_rules(stream);
    pop_unit();
  }
  w.put(" )\n");
  return w.failed ? 1 : 0;
}

int plc_write_floor_plan_file(const char* name) {
  return write_named_file(
      name, "$/design.pln", false, [](FILE* f) { return plc_write_floor_plan(f); }, "infoWriteFile",
      "Floor Plan Data");
}

// Stand-in until the placement model keeps a floor-plan boundary: a design
// has none, so the placement file's boundary lines have nothing to say.
bool plc_floor_plan_boundary_exists() { return false; }
int plc_write_floor_plan_boundary(FILE*) { return 0; }

int plc_read_floor_plan_file(const char* path) {
  emit_message("FloorPlanFileProc", path ? path : "");
  if (!path || !*path) {
    emit_message("openfileFail", "");
    return 1;
  }
  const std::string expanded = expand_file_name(path);
  // A file that fails to open returns before anything needs popping; from here on, all paths reach
  // pop_work_file.
  if (open_command_file(expanded.c_str()) != 0) return 1;
  char token[kTokenBuffer];
  int code = 0;
  // Starts as failure, so the branches that reject the opening need only report; read_floor_plan
  // alone can turn it into success.
  int result = 1;
  if (read_token(&code, token) != 0) {
    report_unexpected_eof("floor_plan");
  } else if (!is_open(token)) {
    report_expected_parens(token, "floor_plan");
  } else if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0 || !word_is(token, "floor_plan")) {
    report_unrecognized_token(token, "floor_plan");
  } else {
    result = read_floor_plan();
  }
  // Shown before the pop, while the file being read is still the current work file.
  if (result != 0) show_token_error_context(true);
  pop_work_file();
  // The command brings the super clusters to their anchors afterwards.
  if (result == 0) {
    gui_update_listvar("macro");
    gui_update_listvar("room");
  }
  return result;
}
