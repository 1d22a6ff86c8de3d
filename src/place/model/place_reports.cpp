/*
 * Writes the placement reports as text: rooms, clusters, power, image families, swap history and
 * single images, plus the blocks that describe one component. placement_report picks a report by
 * number, and most of those built here pass a body callback and a default file to write_report,
 * while the rooms and cluster bodies read the shared floor plan and the power body adds the
 * component list. The swap history works differently: its file stays open in one static record
 * until close_swap_report adds the closing rule and hands the stream on. Some blocks print with
 * std::fprintf and others with out_fprintf, so a block that is moved must keep the call that fits
 * its stream.
 */
#include "place/model/place_reports.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "checks/design_defaults.h"
#include "checks/report_output.h"
#include "database/component.h"
#include "database/design.h"
#include "database/library.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/path_outlines.h"
#include "geometry/shape.h"
#include "place/commands/place_ops.h"
#include "place/commands/same_name_join.h"
#include "place/commands/swap.h"
#include "place/model/associations.h"
#include "place/model/floor_plan_model.h"
#include "place/model/parts.h"
#include "place/model/place_history.h"
#include "place/model/place_rule_report.h"
#include "place/model/place_rules.h"
#include "place/model/placement_grid.h"
#include "database/placement/identical.h"
#include "database/placement/place_data.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/units.h"

// The headings come out for any list that is not empty, whatever its properties hold. Callers that
// may have nothing to show test the list with any_shown_property first.
void print_property_table(FILE* f, const user_property_typ* list) {
  if (!f || !list) return;
  out_fprintf(f, "      %-20s %s\n", "Property Name", "Property Value");
  out_fprintf(f, "      %-20s %s\n", "-------------", "--------------");
  for (const user_property_typ* p = list; p; p = p->next) {
    const char* name = p->name ? p->name : "";
    // The kind says which value field is valid, so each case reads its own field. A property of
    // any other kind prints no line at all.
    switch (p->kind()) {
      case prop_kind::kInteger: out_fprintf(f, "      %-20s %d\n", name, p->int_value); break;
      case prop_kind::kReal: out_fprintf(f, "      %-20s %-9.3f\n", name, p->real_value); break;
      case prop_kind::kText: out_fprintf(f, "      %-20s %s\n", name, p->text ? p->text : ""); break;
      default: break;
    }
  }
}

namespace {

// Names, per_line to a line, later lines after the continuation.
void put_names(FILE* f, const std::vector<std::string>& names, int per_line, const char* continuation) {
  // The break is made before the name that no longer fits, not after a full line. With four to a
  // line, four names give one line and no empty continuation; a fifth starts the second line. The
  // last newline is left to the caller.
  int on_line = 0;
  for (const std::string& n : names) {
    if (on_line == per_line) {
      std::fprintf(f, "\n%s", continuation);
      on_line = 0;
    }
    std::fprintf(f, " %s", n.c_str());
    ++on_line;
  }
}

// Prints up to eight lists, one for each role and member sort: soft before hard, includes before
// excludes, and components before clusters within a role.
void put_room_members(FILE* f, const room_typ& r) {
  struct part {
    int role;
    bool clusters;
  };
  static constexpr part kOrder[] = {{kIncludeSoft, false}, {kIncludeSoft, true},  {kIncludeHard, false},
                                    {kIncludeHard, true},  {kExcludeSoft, false}, {kExcludeSoft, true},
                                    {kExcludeHard, false}, {kExcludeHard, true}};
  for (const part& p : kOrder) {
    std::vector<std::string> names;
    // The room keeps its clusters as names but its components as pointers, so only the second sort
    // has to be turned into names here.
    if (p.clusters) {
      names = r.clusters.lists[p.role];
    } else {
      for (const place_typ* c : r.components.lists[p.role]) names.push_back(c->name());
    }
    // An empty list prints nothing, not even its heading. This comes before the "remain" test, so
    // that word also needs a list with something in it.
    if (names.empty()) continue;
    const bool include = p.role == kIncludeSoft || p.role == kIncludeHard;
    const char* key = include ? (p.clusters ? "roomIncludeMacro" : "roomIncludeComp")
                              : (p.clusters ? "roomExcludeMacro" : "roomExcludeComp");
    std::fprintf(f, "%s", message_string(key).c_str());
    std::fprintf(f, "%s", p.role == kIncludeHard || p.role == kExcludeHard ? "[HARD]" : "[SOFT]");
    // The field remain holds a role plus one, which leaves 0 free to match no role. The role it
    // matches prints the word "remain" in place of its names, for components and clusters alike.
    if (r.remain == p.role + 1) {
      std::fprintf(f, " remain\n");
      continue;
    }
    put_names(f, names, 10, "                     ");
    std::fprintf(f, "\n");
  }
}

std::string user_units(int32_t v) { return format_dbu(v); }

// Codes 1 to 8 index the table; 0 and anything out of range give an empty text. Callers can
// therefore print the result without testing the code, and a new reference needs both a table
// entry and a higher upper limit.
const char* reference_text(int code) {
  static const char* const kTexts[] = {"",
                                       "(reference bottom)",
                                       "(reference top)",
                                       "(reference left)",
                                       "(reference right)",
                                       "(reference center)",
                                       "(reference origin)",
                                       "(reference inner)",
                                       "(reference auto)"};
  return code >= 1 && code <= 8 ? kTexts[code] : "";
}

// The component outline wins over a layer, and with neither the text is empty, never null. For a
// layer the result points into the caller's buffer, which must stay alive and unchanged until the
// text is printed: layer "top" gives "(object_of top)".
const char* object_of_text(bool outline, const std::string& layer, std::string& buffer) {
  if (outline) return "(object_of component_outline)";
  if (layer.empty()) return "";
  buffer = "(object_of " + layer + ")";
  return buffer.c_str();
}

// The object of a lock or displacement as the report names it; empty for
// an io port, which the report leaves out.
std::string constraint_object(const cluster_object& o) {
  // The parenthesis opened here is left open, since the caller still adds positions inside it.
  // Whoever prints the text must close it after the last of them.
  if (o.kind == 1 && o.component) return std::string("(component ") + o.component->name();
  if (o.kind == 2) return "(subcluster " + o.name;
  return {};
}

// Index 0 is X and 1 is Y, the same order as in the alignment and axis printers. Without entries
// the bracket closes on its own line; with entries it stays open and closes after the last lock.
void put_locks(FILE* f, const macro_typ& m, int i) {
  const char* name = i == 0 ? "lock_X" : "lock_Y";
  if (m.locks[i].empty()) {
    std::fprintf(f, "   [%s on]\n", name);
    return;
  }
  std::fprintf(f, "   [%s on", name);
  for (const macro_lock_entry& e : m.locks[i]) {
    const std::string object = constraint_object(e.object);
    // An entry with no position, no lower bound and no reference would print an empty lock, so it
    // is left out, as is an object that has no text.
    if (object.empty() || (e.at == kUnsetPosition && e.low == kUnsetPosition && e.reference == 0)) continue;
    std::fprintf(f, "\n    (lock %s", object.c_str());
    // An exact position wins over a range. A range is recognised by its low end alone, and its
    // high end is then printed as it stands.
    if (e.at != kUnsetPosition) std::fprintf(f, " (at %7.4f)", to_user_units(e.at));
    else if (e.low != kUnsetPosition)
      std::fprintf(f, " (between %7.4f %7.4f)", to_user_units(e.low), to_user_units(e.high));
    // The two parentheses close the object opened by constraint_object and then the lock itself,
    // as in "(lock (component U1 (at  1.0000)))".
    std::fprintf(f, "%s))", reference_text(e.reference));
  }
  std::fprintf(f, "\n   ]\n");
}

// Index 0 is the vertical alignment and 1 the horizontal one; switches, reference, layer and
// displacements must all be taken with the same index. The buffer is declared here because the
// object text may point into it while the heading is printed.
void put_alignment(FILE* f, const macro_typ& m, int i) {
  std::string buffer;
  const bool outline =
      m.switches & (i == 0 ? cluster_switch::kAlignVerticalOutline : cluster_switch::kAlignHorizontalOutline);
  std::fprintf(f, "   [%s on%s%s", i == 0 ? "align_vertical" : "align_horizontal", reference_text(m.align_reference[i]),
               object_of_text(outline, m.align_layer[i], buffer));
  for (const macro_displacement& d : m.displacements[i]) {
    const std::string object = constraint_object(d.object);
    if (object.empty()) continue;
    // After the max value, the three parentheses close the value, the object left open by
    // constraint_object and the displacement.
    std::fprintf(f, "\n    (displacement %s (min %7.4f)(max %7.4f)))", object.c_str(), to_user_units(d.min),
                 to_user_units(d.max));
  }
  std::fprintf(f, "]\n");
}

// Index 0 is the vertical axis, which is placed by an X coordinate; index 1 is the horizontal
// axis, placed by Y. A floating axis prints that word in place of its coordinate.
void put_axis(FILE* f, const macro_typ& m, int i) {
  std::string buffer;
  const bool vertical = i == 0;
  const char axis = vertical ? 'X' : 'Y';
  std::fprintf(f, "   [symmetry_%s_axis on\n", vertical ? "vertical" : "horizontal");
  if (m.switches & (vertical ? cluster_switch::kXFloating : cluster_switch::kYFloating))
    std::fprintf(f, "    (%c_coordinate floating)\n", axis);
  else std::fprintf(f, "    (%c_coordinate %7.4f)\n", axis, to_user_units(m.axis_coordinate[i]));
  const std::vector<macro_pair>& pairs = m.axis_pairs[i];
  // The first pair alone decides whether pairing is reported as automatic. The pairs themselves
  // are listed below in either case.
  if (!pairs.empty() && !pairs.front().given) std::fprintf(f, "    (automatic_pairing on)\n");
  for (const macro_pair& p : pairs)
    std::fprintf(f, "    (paired_components %s, %s)\n", p.first->name(), p.second->name());
  if (m.axis_reference[i]) std::fprintf(f, "    %s\n", reference_text(m.axis_reference[i]));
  const bool outline =
      m.switches & (vertical ? cluster_switch::kVerticalAxisOutline : cluster_switch::kHorizontalAxisOutline);
  // object_of_text gives an empty string when there is no object, so the first character is tested
  // and not the pointer.
  if (const char* object = object_of_text(outline, m.axis_layer[i], buffer); *object)
    std::fprintf(f, "    %s\n", object);
  std::fprintf(f, "   ]\n");
}

// A chip's cluster arrangement, unless it is only grouped.
void put_cluster_constraints(FILE* f, const macro_typ& m) {
  namespace sw = cluster_switch;
  // The block is skipped only when grouping is the one switch set. A cluster with no switches at
  // all still gets it, with "[grouping off]" inside; grouping together with same_row prints the
  // row line alone between the rules.
  const uint32_t s = m.switches;
  if (s == sw::kGrouping) return;
  std::fprintf(f, "   ==================\n   Cluster Constrains:\n   ==================\n");
  if (!(s & sw::kGrouping)) std::fprintf(f, "     [grouping off]\n");
  if (s & sw::kSameRow) std::fprintf(f, "     [same_row on]\n");
  // The direction is settled in order: no direction wins over vertical, and horizontal is what
  // remains when neither switch is set.
  if (s & sw::kLockOrder) {
    if (s & sw::kOrderNone) std::fprintf(f, "     [lock_order on]\n");
    else if (s & sw::kOrderVertical) std::fprintf(f, "     [lock_order on(direction vertical)]\n");
    else std::fprintf(f, "     [lock_order on(direction horizontal)]\n");
  }
  if (s & sw::kLockX) put_locks(f, m, 0);
  if (s & sw::kLockY) put_locks(f, m, 1);
  if (s & sw::kAlignVertical) put_alignment(f, m, 0);
  if (s & sw::kAlignHorizontal) put_alignment(f, m, 1);
  if (s & sw::kLockXY) std::fprintf(f, "   [lock_XY on]\n");
  if (s & sw::kLockOrient) std::fprintf(f, "   [lock_orient on]\n");
  if (s & sw::kLockPosition) std::fprintf(f, "   [lock_position on]\n");
  if (s & sw::kVerticalAxis) put_axis(f, m, 0);
  if (s & sw::kHorizontalAxis) put_axis(f, m, 1);
  // The strict symmetry lines print the same axis_coordinate entries as put_axis, index 0 for X
  // and 1 for Y.
  if (s & sw::kStrictX) std::fprintf(f, "   [symmetry_X strictly on %7.4f]\n", to_user_units(m.axis_coordinate[0]));
  if (s & sw::kStrictY) std::fprintf(f, "   [symmetry_Y strictly on %7.4f]\n", to_user_units(m.axis_coordinate[1]));
  std::fprintf(f, "   ==================\n");
}

}  // namespace

// With own_report the title and the selection counts are printed and a selection narrows the list.
// Without it the rooms form a section of another report: selection is ignored, every room is
// listed, and a plan without rooms prints nothing. The result is 0 in every case.
int report_rooms(FILE* f, bool own_report) {
  const floor_plan_state& plan = floor_plan();
  if (own_report) std::fprintf(f, "%s\n", message_string("roomReportTitle", "").c_str());
  int selected = 0;
  // Bit 0x20 of the flags marks a selected room. The count is needed before the loop below,
  // because a count of zero means that all rooms are reported.
  for (const room_typ& r : plan.rooms) selected += (r.flags & 0x20) ? 1 : 0;
  if (own_report || !plan.rooms.empty())
    std::fprintf(f, "\n Total number of rooms defined : %d.\n", static_cast<int>(plan.rooms.size()));
  if (own_report && selected == 1) std::fprintf(f, " Selected room is reported.\n");
  else if (own_report && selected > 1) std::fprintf(f, " %d selected rooms are reported.\n", selected);
  for (const room_typ& r : plan.rooms) {
    if (own_report && selected > 0 && !(r.flags & 0x20)) continue;
    const std::string id = message_string("roomID", r.name.c_str());
    // Bit 1 of the flags marks an ordinary room; a room without it is headed as a split power
    // plane.
    if (r.flags & 1) std::fprintf(f, "\n%s\n", id.c_str());
    else std::fprintf(f, "\n%s [Split Power Plane]\n", id.c_str());
    // The side texts bring their own newline, so this line needs none after it. Chips have no
    // sides and leave the line out.
    if (!is_ic_mode())
      std::fprintf(f, "   Layer:%s", r.side == 0 ? " FRONT\n" : r.side == 1 ? " BACK\n" : " FRONT & BACK\n");
    if (r.outline.get()) {
      // The corners of the outline's box, or the points of its shapes.
      std::vector<std::pair<int32_t, int32_t>> points;
      const shape_typ* s = r.outline.get();
      // The kind of the first shape decides for the whole outline. A rectangle is written as the
      // four corners of its box, running from the lower left to the lower right, upper right and
      // upper left.
      if (s->shapeKind() == RECTANGLE) {
        points = {{s->xlo, s->ylo}, {s->xhi, s->ylo}, {s->xhi, s->yhi}, {s->xlo, s->yhi}};
      } else {
        // Each edge from its start point.
        for (; s; s = s->next) points.emplace_back(s->xpt, s->ypt);
      }
      std::fprintf(f, "   Outline:");
      for (size_t i = 0; i < points.size(); ++i) {
        // The first line holds four points and each later one five, so breaks come before indexes
        // 4, 9, 14 and so on. The continuation is as wide as the "Outline:" label, which keeps the
        // points in line.
        if (i == 4 || (i > 4 && (i - 4) % 5 == 0)) std::fprintf(f, "\n           ");
        std::fprintf(f, "  %s", user_units(points[i].first).c_str());
        std::fprintf(f, " %s%s", user_units(points[i].second).c_str(), i + 1 == points.size() ? "." : ",");
      }
      std::fprintf(f, "\n");
    }
    // A negative height means that no limit was given. One limit is enough for the line to appear,
    // and the other then reads "don't care".
    if (r.min_height >= 0 || r.max_height >= 0) {
      std::fprintf(f, "%s", message_string("roomHeight").c_str());
      if (r.max_height >= 0) std::fprintf(f, " max -- %8.4f    ", to_user_units(r.max_height));
      else std::fprintf(f, " max -- don't care    ");
      if (r.min_height >= 0) std::fprintf(f, " min -- %8.4f", to_user_units(r.min_height));
      else std::fprintf(f, " min -- don't care");
      std::fprintf(f, "\n");
    }
    // The value -1.0 stands for no limit and is compared exactly, so a limit of 0 is still
    // reported. The room's current heat is shown only next to a limit.
    if (!is_ic_mode() && r.heat_limit != -1.0) {
      std::fprintf(f, "%s %8.4f", message_string("roomMaxThermal").c_str(), r.heat_limit);
      std::fprintf(f, "    %s %8.4f", message_string("roomCurrentThermal").c_str(), r.heat);
      std::fprintf(f, "\n");
    }
    if (!r.power_nets.empty()) {
      std::fprintf(f, "%s", message_string("roomPower").c_str());
      for (const net_typ* n : r.power_nets) std::fprintf(f, " %s", n->name);
      std::fprintf(f, "\n");
    }
    put_room_members(f, r);
    // The rules are looked up by the room's name; a room without any gets no rule block.
    if (place_rule_pair* rules = plc_room_rules(r.name)) print_place_rule_block(f, r.name.c_str(), rules->side, false);
  }
  return 0;
}

// Bit 0x20 of a cluster's state marks it as selected. As with rooms, no selection means that every
// cluster is reported, but here the title and counts are printed each time. The result is 0 in
// every case.
int report_clusters(FILE* f) {
  const floor_plan_state& plan = floor_plan();
  std::fprintf(f, "%s\n", message_string("macroReportTitle", "").c_str());
  std::fprintf(f, "\n Total number of clusters defined : %d.\n", static_cast<int>(plan.clusters.size()));
  int selected = 0;
  for (const macro_typ& m : plan.clusters) selected += (m.state & 0x20) ? 1 : 0;
  if (selected == 1) std::fprintf(f, " Selected cluster is reported.\n");
  else if (selected > 1) std::fprintf(f, " %d selected clusters are reported.\n", selected);
  for (const macro_typ& m : plan.clusters) {
    if (selected > 0 && !(m.state & 0x20)) continue;
    std::fprintf(f, "\n%s\n", message_string("macroID", m.name.c_str()).c_str());
    // One pass over the elements fills three lists: components and subclusters for their own
    // sections, and all members in the order the cluster holds them.
    std::vector<std::string> components, subclusters, all;
    bool mixed = false;
    for (const macro_element& e : m.elements) {
      if (e.kind == 1) {
        components.push_back(e.component->name());
        all.push_back(e.component->name());
      } else if (e.kind == 2) {
        subclusters.push_back(e.name);
        all.push_back(e.name);
        // Set as soon as a member is not a component. The combined list is printed only then,
        // since for a cluster made of components alone it would repeat the component list.
        mixed = true;
      } else {
        // Any other kind is a member tied to a net, shown with it: name P1 on net CLK gives
        // "P1(net CLK)". It appears in the combined list only.
        all.push_back(e.name + "(net " + e.net + ")");
        mixed = true;
      }
    }
    if (!m.elements.empty()) {
      if (mixed) {
        std::fprintf(f, "   All the members in the cluster:");
        put_names(f, all, 4, "                                  ");
        std::fprintf(f, "\n");
      }
      // The component heading is printed for any cluster with elements, so a cluster made only of
      // subclusters shows it with no names after it.
      std::fprintf(f, "%s", message_string("macroComp").c_str());
      put_names(f, components, 6, "                     ");
      std::fprintf(f, "\n");
    }
    std::fprintf(f, "   Type:");
    // The types are bits and can be combined, so each is tested by itself and one cluster may
    // print several words.
    if (m.type & cluster_type::kFloorPlan) std::fprintf(f, "  floor_plan");
    if (m.type & cluster_type::kSuper) std::fprintf(f, "  super_component");
    if (m.type & cluster_type::kPiggyBack) std::fprintf(f, "  piggy_back(check override)");
    if (m.type & cluster_type::kBus) std::fprintf(f, "  bus");
    std::fprintf(f, "\n");
    if (!m.clone_target.empty()) std::fprintf(f, "   Clone to: %s\n", m.clone_target.c_str());
    if (m.type & cluster_type::kSuper) {
      std::fprintf(f, "%s\n", message_string("macroRelativeLoc").c_str());
      for (const macro_element& e : m.elements) {
        // Only components can have a relative place, and not every one has a floor-plan record.
        // Members without a record or without a relative place are passed over.
        const place_fp_typ* fp = e.kind == 1 ? component_fp_if_any(e.component) : nullptr;
        if (!fp || !fp->has_relative) continue;
        const relative_place& r = fp->relative;
        std::fprintf(f, "     %s [", e.component->name());
        std::fprintf(f, " %8.4f %8.4f ", to_user_units(r.x), to_user_units(r.y));
        std::fprintf(f, "%s", r.side ? " Back  " : " Front ");
        // A chip's rotation is printed together with its mirror by the shared routine; a board
        // part shows a plain number of degrees, as its side was already printed.
        if (is_ic_mode()) {
          print_ic_rotation(f, static_cast<int>(r.rotation), r.mirror, false);
          std::fprintf(f, "]\n");
        } else {
          std::fprintf(f, " %3d ]\n", static_cast<int>(r.rotation));
        }
      }
      if (place_rule_pair* rules = plc_cluster_rules(m.name))
        print_place_rule_block(f, m.name.c_str(), rules->side, false);
    } else if (is_ic_mode()) {
      // A chip's cluster that is not a super component gets no full rule block. Only the
      // orientations from the first entry of its rule pair are printed, and each pointer on the
      // way may be null.
      const place_rule_pair* rules = plc_cluster_rules(m.name);
      if (rules && rules->side[0] && rules->side[0]->orient) {
        print_ic_orients(f, rules->side[0]->orient);
        std::fprintf(f, "\n\n");
      }
    }
    if (!subclusters.empty()) {
      std::fprintf(f, "   Sub cluster members:");
      put_names(f, subclusters, 4, "                       ");
      std::fprintf(f, "\n");
    }
    if (is_ic_mode()) put_cluster_constraints(f, m);
  }
  return 0;
}

namespace {

// A component with no electrical record, or with power of zero or less, counts as zero. No value
// can therefore lower the sums in report_power.
double component_power(const place_typ* c) {
  return c->electrical && c->electrical->power > 0.0 ? c->electrical->power : 0.0;
}

}  // namespace

// The total over all components is taken first. When it is zero, the report ends with one sentence
// and the room and cluster tables are not reached.
int report_power(FILE* f) {
  std::fprintf(f, "== Placement Power Dissipation Report ===================\n\n");
  double total = 0.0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) total += component_power(c);
  if (total <= 0.0) {
    std::fprintf(f, "\n## There is no Power Dissipation for All Components.\n\n");
    return 0;
  }
  std::fprintf(f, "\n## The Power Dissipation for All Components:%7.4f\n\n", total);
  const floor_plan_state& plan = floor_plan();
  bool listed = false;
  for (const room_typ& r : plan.rooms) {
    // A room is listed when it has either a limit or heat above zero. The table heading waits for
    // the first such room, so a plan without any leaves no empty table.
    if (r.heat_limit <= 0.0 && r.heat <= 0.0) continue;
    if (!listed) {
      std::fprintf(f, "\n## The Power Dissipation Rooms:\n\n");
      std::fprintf(f, "     Room Id             Allowed           Currently\n");
      std::fprintf(f, " ===============     ===============    ===============\n");
      listed = true;
    }
    std::fprintf(f, "     %s            %10.4f        %10.4f\n", r.name.c_str(), r.heat_limit, r.heat);
  }
  if (listed) std::fprintf(f, "\n");
  // Only the cluster's own components count: a subcluster's are its own.
  bool headed = false;
  for (const macro_typ& m : plan.clusters) {
    double sum = 0.0;
    // Each cluster is summed by itself, so a component that is a member of two clusters counts in
    // both. The sums need not add up to the total above.
    for (const macro_element& e : m.elements)
      if (e.kind == 1 && e.component) sum += component_power(e.component);
    if (sum <= 0.0) continue;
    if (!headed) std::fprintf(f, "\n## The Power Dissipation for Clusters:\n\n");
    headed = true;
    std::fprintf(f, "   Cluster %s: %7.4f\n", m.name.c_str(), sum);
  }
  return 0;
}

namespace {

// These bodies share one signature so that write_report can call any of them. The second argument
// is unused because the reports cover the whole design; report_image is the one that needs it.
void rooms_body(FILE* f, void*) { report_rooms(f, true); }
void power_body(FILE* f, void*) { report_power(f); }
void clusters_body(FILE* f, void*) { report_clusters(f); }
void families_body(FILE* f, void*) { print_family_listing(f, true); }

// The function passes its own address to write_report along with its argument, so its signature
// has to fit the callback type. The other reports below are built the same way and differ in
// names, default file and body.
int rooms_report(const char* destination, void* argument) {
  return write_report(destination, argument, rooms_report, "room.tmp", "Placement Room", "$/room.rpt",
                      "Placement Room", rooms_body);
}

int clusters_report(const char* destination, void* argument) {
  return write_report(destination, argument, clusters_report, "cluster.tmp", "Placement Cluster",
                      "$/cluster.rpt", "Placement Cluster", clusters_body);
}

int families_report(const char* destination, void* argument) {
  return write_report(destination, argument, families_report, "family.tmp", "Placement Image Family",
                      "$/family.rpt", "Placement Image Family", families_body);
}

int power_report(const char* destination, void* argument) {
  return write_report(destination, argument, power_report, "power.tmp", "Placement Power Dissipation",
                      "$/power.rpt", "Placement Power Dissipation", power_body);
}

}  // namespace

// -- swap history report ---------------------------------------------------------------

namespace {

// The swap report stays open after it is written, so that the user decides
// when it ends ("report swap off", another swap report, or quit).
struct open_swap_report {
  // The destination as the user gave it, or empty when the default file was meant. It is kept
  // because closing the report needs it again.
  std::string name;
  // Null means that no swap report is open; close_swap_report relies on this.
  FILE* stream = nullptr;
};

// The record is a function static, made at its first use and shared by the whole program. There is
// thus one open swap report at most.
open_swap_report& swap_report() {
  static open_swap_report r;
  return r;
}

// The two pieces are printed together as one rule, and only the second carries the newline.
constexpr const char* kSwapRuleEquals = "======================================";
constexpr const char* kSwapRuleEqualsEnd = "=============================================\n";

double user_length(double dbu) {
  double v = 0.0;
  scale_to_user_units(dbu, &v);
  return v;
}

// Ties a kind of swap to the column heading printed above its records.
struct swap_heading {
  int kind;
  const char* text;
};
// The table also decides what is reported: apart from the summaries, a record whose kind has no
// entry here is skipped. A new kind of swap needs a line here to appear.
constexpr swap_heading kSwapHeadings[] = {
    {swap_kind::kGates, "gate           <==>           gate              "},
    {swap_kind::kSubgates, "subgate         <==>          subgate           "},
    {swap_kind::kPins, "pin           <==>            pin               "},
    {swap_kind::kTerminators, "terminator       <==>         terminator        "},
};

// Writes the total and the records but not the closing rule, which close_swap_report adds when the
// report ends.
void write_swap_records(FILE* f) {
  const char* unit = current_unit_name();
  std::fprintf(f, "%s%s", kSwapRuleEquals, kSwapRuleEqualsEnd);
  std::fprintf(f, "#\n## Total manhattan length saved : %-7.4f %s\n#\n", user_length(plc_swap_total_saved()), unit);
  std::fprintf(f, "%s%s", kSwapRuleEquals, kSwapRuleEqualsEnd);
  // The kind of the last record that was printed. Skipped records leave it alone, so an unknown
  // kind between two gate swaps does not make the gate heading come again.
  int previous = 0;
  for (const plc_swap_record& r : plc_swap_history(0)) {
    const bool marker = r.kind == kSwapSummary;
    const char* head = nullptr;
    for (const swap_heading& h : kSwapHeadings)
      if (h.kind == r.kind) head = h.text;
    // A record of a kind the report does not know leaves the heading as it was.
    if (!head && !marker) continue;
    // Two summaries in a row: the second command swapped nothing worth a line.
    if (marker && previous == kSwapSummary) continue;
    // A heading is printed when the kind changes. Two gate swaps, a summary and a pin swap give
    // the gate heading with two lines, the summary block, then the pin heading with one line.
    if (r.kind != previous) {
      std::fprintf(f, "---------------------------------------------");
      std::fprintf(f, "--------------------------------------\n");
      // A summary record uses the same fields in its own way: gain is the length saved by the
      // whole command, and to holds the command's text.
      if (marker) {
        std::fprintf(f, "#\n## manhattan length saved : %-7.4f %s", user_length(r.gain), unit);
        std::fprintf(f, "  after command `%s` issued", r.to.c_str());
        std::fprintf(f, "\n#\n");
      } else {
        std::fprintf(f, "%smanhattan length improvement (%s)\n", head, unit);
      }
    }
    previous = r.kind;
    if (!marker) std::fprintf(f, "%-30s%-30s%-12.4f\n", r.from.c_str(), r.to.c_str(), user_length(r.gain));
  }
}

// Declared ahead because this function and swap_window_report each refer to the other.
int swap_history_report(const char* destination, void* for_window);

// The window shows a finished file: its report is closed at once.
int swap_window_report(const char* path, void*) {
  // Only the address matters: swap_history_report tests the pointer for null and does not read the
  // value.
  static int for_window = 1;
  return swap_history_report(path, &for_window);
}

int swap_history_report(const char* destination, void* for_window) {
  // A window report is first handed to report_begin with swap_window_report as its callback. That
  // callback returns here with the mark set, which keeps the call from being handed over a second
  // time.
  if (report_to_window(destination) && !for_window)
    return report_begin("gpinswap.tmp", "Swapping History", swap_window_report, nullptr);
  // The word "off" is a command and not a file name: it ends the open report and writes nothing
  // new.
  if (destination && std::strcmp(destination, "off") == 0) {
    close_swap_report();
    return 0;
  }
  // There is one record for an open report, so a report still open gets its closing rule and is
  // finished first. This must come before the file is opened, since both may use the same default
  // name.
  if (!for_window) close_swap_report();
  const char* name = destination ? destination : "";
  FILE* f = report_open_file(name, "$/swap.rpt", "w");
  if (!f) return 1;
  std::fprintf(f, "== Swapping History Report ===================\n\n");
  // With no swaps the file holds its title alone. It is handed on at once and never becomes the
  // open report, so no closing rule is added and a later "off" finds nothing to do.
  if (plc_swap_history(0).empty()) {
    report_info_file(name, "$/swap.rpt", "Swapping History", f);
    return 0;
  }
  write_swap_records(f);
  // From here the record holds the stream, and the function returns with it open unless the report
  // is meant for a window.
  open_swap_report& open = swap_report();
  open.name = name;
  open.stream = f;
  if (for_window) close_swap_report();
  return 0;
}

}  // namespace

// Does nothing when no report is open, so callers need not check first.
void close_swap_report() {
  open_swap_report& open = swap_report();
  if (!open.stream) return;
  std::fprintf(open.stream, "%s%s", kSwapRuleEquals, kSwapRuleEqualsEnd);
  FILE* f = open.stream;
  // The stream is cleared before it is handed on, so a call that came back here meanwhile would
  // find nothing open and not finish it twice.
  open.stream = nullptr;
  report_info_file(open.name.c_str(), "$/swap.rpt", "Swapping History", f);
  // The name is cleared last because report_info_file was still given its text in the line above.
  open.name.clear();
}

// Maps a report number to its function and passes on the result. The numbers have gaps, and one
// without a case returns 0 like a success with nothing written. For the swap report the null
// second argument means that it is not for a window.
int placement_report(int kind, const char* destination) {
  switch (kind) {
    case 1:
      return swap_history_report(destination, nullptr);
    case 2:
      return rooms_report(destination, nullptr);
    case 3:
      return clusters_report(destination, nullptr);
    case 6:
      return report_interchanges(destination);
    case 7:
      return report_place_status(destination);
    case 8:
      return report_associations(destination);
    case 10:
      return families_report(destination, nullptr);
    case 12:
      return power_report(destination, nullptr);
    default:
      return 0;
  }
}

// -- image report ------------------------------------------------------------------------

namespace {

// The flag bit of a property that does not count as shown.
constexpr uint32_t kHiddenProperty = 4;

// Tells callers whether a property heading is worth printing. An empty list and a list of hidden
// properties both give false.
bool any_shown_property(const user_property_typ* list) {
  for (const user_property_typ* p = list; p; p = p->next)
    if (!(p->flags & kHiddenProperty)) return true;
  return false;
}

// The image a component was made from before any image change.
const image_typ* root_image(const place_typ* c) { return base_image(c->pimage); }

// An image whose pins are all surface pads.
bool smd_image(const image_typ* image) { return image->pins && !plc_image_through_pin(image); }

void print_image_type_lines(FILE* f, const image_typ* image) {
  const place_elec_typ* e = image->electrical;
  // On a chip one kind is named, the first that fits of frame, pad and standard cell, and none of
  // the height, power, side or pad lines follow.
  if (is_ic_mode()) {
    if (e && (e->type & elec_type::kIoFrame)) out_fprintf(f, "   Image type is: IO_FRAME\n");
    else if (e && (e->type & elec_type::kIoPad)) out_fprintf(f, "   Image type is: IO_PAD\n");
    else if (e && (e->type & elec_type::kStdCell)) out_fprintf(f, "   Image type is: STD_CELL\n");
    if (e && e->type_name && *e->type_name) out_fprintf(f, "   Image type property is %s\n", e->type_name);
    return;
  }
  if (e) {
    if (e->height > 0) out_fprintf(f, "   Maximum Height: %7.4f\n", to_user_units(e->height));
    if (e->power > 0.0) out_fprintf(f, "   Power Dissipation: %7.4f\n", e->power);
    // Size and kind are separate lines on a board, so a large capacitor prints both. Within each
    // the first match wins: large before small, and capacitor before discrete before resistor.
    if (e->type & elec_type::kLarge) out_fprintf(f, "   Image type is: Large\n");
    else if (e->type & elec_type::kSmall) out_fprintf(f, "   Image type is: Small\n");
    if (e->type & elec_type::kCapacitor) out_fprintf(f, "   Image type is: Capacitor\n");
    else if (e->type & elec_type::kDiscrete) out_fprintf(f, "   Image type is: Discrete\n");
    else if (e->type & elec_type::kResistor) out_fprintf(f, "   Image type is: Resistor\n");
  }
  out_fprintf(f, smd_image(image) ? "   This is a SMD image.\n" : "   This is a through-pin image.\n");
  // A side_kind of 3 is both sides and 1 the front; every other value is reported as the back.
  if (image->side_kind == 3) out_fprintf(f, "   This image is used for both sides.\n");
  else if (image->side_kind == 1) out_fprintf(f, "   This image is used for the front side.\n");
  else out_fprintf(f, "   This image is used for the back side.\n");
  if (e && e->type_name && *e->type_name) out_fprintf(f, "   Image type property is %s\n", e->type_name);
}

void print_image_pins(FILE* f, const image_typ* image) {
  out_fprintf(f, "\n== Image Pins ===============================\n");
  // A chip's table has no padstack column, so the headings here and the row format in the loop
  // must change together.
  const bool ic = is_ic_mode();
  if (ic) {
    out_fprintf(f, "       Pin     X         Y         Rotate\n");
    out_fprintf(f, "       ---   -----     -----       ------ \n");
  } else {
    out_fprintf(f, "   Pin %s    X        Y        Rotate\n", fanout_word(1));
    out_fprintf(f, "   --- --------  -----    -----      ------ \n");
  }
  for (const term_typ* p = image->pins; p; p = p->next_in_list) {
    const char* name = p->pname ? p->pname : "";
    if (ic) out_fprintf(f, "%10s  ", name);
    else out_fprintf(f, "%6s  %-6s", name, p->p_pads && p->p_pads->name ? p->p_pads->name : "");
    out_fprintf(f, " %7.3f  %7.3f", to_user_units(p->x), to_user_units(p->y));
    // Both formats are ten wide, so the column keeps its width whether the rotation prints as a
    // fraction or as a whole number.
    print_rotation(f, "%10.2f", "%10d", p->rotation());
    out_fprintf(f, "\n");
  }
  // The pins are walked a second time so that their properties follow the finished table. The
  // heading waits for the first pin with something to show.
  bool head = false;
  for (const term_typ* p = image->pins; p; p = p->next_in_list) {
    if (!any_shown_property(p->properties())) continue;
    if (!head) out_fprintf(f, "\n== Image Pin Properties ===============================\n");
    head = true;
    out_fprintf(f, "Pin %s:\n", p->pname ? p->pname : "");
    print_property_table(f, p->properties());
  }
}

// Indexed by join type, with 1 to 3 as the real words. There is no range check here, so each use
// must test the type first.
const char* const kJoinWords[] = {"", "must_join", "strong_join", "weak_join"};

// Names three to a line; the join word ends the last line.
void put_group_names(FILE* f, const identical_group& g, const char* join) {
  // A line is sent out after every third name unless that was the last one, so the join word
  // shares a line with names. Seven names give lines of three, three and one, with the word after
  // the seventh.
  std::string line;
  for (size_t i = 0; i < g.members.size(); ++i) {
    if (!line.empty()) line += " ";
    line += g.members[i]->pname ? g.members[i]->pname : "";
    if ((i + 1) % 3 == 0 && i + 1 < g.members.size()) {
      out_fprintf(f, "%s\n", line.c_str());
      line.clear();
    }
  }
  // The padding brings the join word under the "join_type" heading printed by the callers.
  out_fprintf(f, "%-44s%s\n", line.c_str(), join);
}

void print_identical_pins(FILE* f, const image_typ* image) {
  const std::vector<identical_group> groups = image_identical_groups(image);
  if (groups.empty()) return;
  out_fprintf(f, "\n== Image Identical Pins =====================\n");
  out_fprintf(f, "Pins with names                             join_type\n");
  out_fprintf(f, "---------------                             ---------\n");
  for (const identical_group& g : groups)
    if (g.type >= 1 && g.type <= 3) put_group_names(f, g, kJoinWords[g.type]);
  // A pin alone in its group joins same-name pins of its component only by
  // the nets' own join types, which the user may not expect from the image.
  std::vector<const char*> single;
  // Lone pins are gathered from groups of any join type, including those that the list above
  // leaves out. The pointers refer to the pins' own names and are not copies.
  for (const identical_group& g : groups)
    if (g.members.size() == 1) single.push_back(g.members.front()->pname ? g.members.front()->pname : "");
  const same_name_join_lists& lists = same_name_joins();
  bool defined = false;
  for (const same_name_join_list& l : lists) defined = defined || !l.nets.empty();
  // The note is worth printing only when some same-name list holds a net and there is a pin alone
  // in its group. Otherwise the report ends with the group list.
  if (!defined || single.empty()) return;
  out_fprintf(f, "\nPlease also note that same_pin_name_in_net definition could change\n");
  out_fprintf(f, "the same name pins on the following nets with different join_type:\n");
  out_fprintf(f, "net name          join type\n");
  out_fprintf(f, "--------          ---------\n");
  for (const same_name_join_list& l : lists) {
    if (l.type < 1 || l.type > 3) continue;
    for (const std::string& net : l.nets) out_fprintf(f, "%-17s %s\n", net.c_str(), kJoinWords[l.type]);
  }
  out_fprintf(f, "\nThe pins with the following names could be affected:\n");
  for (size_t i = 0; i < single.size(); ++i) {
    out_fprintf(f, "%s ", single[i]);
    // Seven names to a line, with no break after the last, because the newline below ends that
    // line.
    if ((i + 1) % 7 == 0 && i + 1 < single.size()) out_fprintf(f, "\n");
  }
  out_fprintf(f, "\n");
}

// The argument is the image that report_image passed through write_report, and it must not be
// null. The identical pins are added on a chip only.
void write_image(FILE* f, void* argument) {
  const image_typ* image = static_cast<const image_typ*>(argument);
  out_fprintf(f, "== Image %s ==================================\n", image->name);
  out_fprintf(f, "\n= Image Properties ==========\n");
  print_image_type_lines(f, image);
  if (any_shown_property(image->properties)) print_property_table(f, image->properties);
  print_object_rule_details(f, image, nullptr, rule_detail_mode::kNeither);
  int shown = 0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    // Components are matched by the image they were made from, so one whose image was changed is
    // still listed under the original.
    if (root_image(c) != image) continue;
    if (shown == 0) out_fprintf(f, "\n= Components are instantiated from the image =====\n");
    // Six names to a line. The first line needs no leading newline because the heading has just
    // ended one.
    if (shown % 6 == 0) out_fprintf(f, "%s   ", shown ? "\n" : "");
    out_fprintf(f, "%s  ", c->pname ? c->pname : "");
    ++shown;
  }
  if (shown) out_fprintf(f, "\n\n");
  const std::vector<std::pair<int32_t, int32_t>> points = outline_points(image->outline);
  if (!points.empty()) {
    out_fprintf(f, "\n= Image Outline ======\n");
    for (size_t i = 0; i < points.size(); ++i) {
      const std::string x = format_dbu(points[i].first), y = format_dbu(points[i].second);
      // Each point but the last is followed by a comma, and every fourth ends its line. The last
      // point brings its own newline, so the outline closes properly at any number of points.
      if (i + 1 == points.size()) out_fprintf(f, "%8s %8s\n", x.c_str(), y.c_str());
      else out_fprintf(f, (i + 1) % 4 == 0 ? "%8s %8s,\n" : "%8s %8s,", x.c_str(), y.c_str());
    }
  }
  print_image_pins(f, image);
  if (is_ic_mode()) print_identical_pins(f, image);
  out_fprintf(f, "=============================================\n");
}

// The image travels as a plain pointer because the callback type asks for it, and write_image
// casts it back. Its name goes into the title, so it must be set.
int report_image(const char* destination, void* image) {
  const std::string title = std::string("Image ") + static_cast<const image_typ*>(image)->name;
  return write_report(destination, image, report_image, "image.tmp", title.c_str(), "$/image.rpt", "Image",
                      write_image);
}

}  // namespace

// An unknown name is reported and gives 1 before any file is opened, so report_image can count on
// a real image.
int report_image_by_name(const char* destination, const char* image_name) {
  image_typ* image = find_image(image_name);
  if (!image) {
    emit_message("invalidImages", image_name ? image_name : "");
    return 1;
  }
  return report_image(destination, image);
}

namespace {

// The type word of the component report: the IO kinds on a chip, else the
// discrete, capacitor or resistor kind by size; none when nothing fits.
const char* component_type_word(const place_elec_typ& e) {
  // On a chip the result may be null, and the caller then leaves the type line out.
  if (is_ic_mode()) {
    if (e.type & elec_type::kIoFrame) return "IO_FRAME";
    if (e.type & elec_type::kIoPad) return "IO_PAD";
    if (e.type & elec_type::kStdCell) return "STD_CELL";
    return nullptr;
  }
  // On a board there is always a word. A kind counts as small unless the large bit is set, while a
  // part with neither kind nor size is called "Large". With several kinds set, discrete comes
  // first, then capacitor, then resistor.
  const bool large = (e.type & elec_type::kLarge) != 0;
  if (e.type & elec_type::kDiscrete) return large ? "Large Discrete" : "Small Discrete";
  if (e.type & elec_type::kCapacitor) return large ? "Large Capacitor" : "Small Capacitor";
  if (e.type & elec_type::kResistor) return large ? "Large Resistor" : "Small Resistor";
  return (e.type & elec_type::kSmall) ? "Small" : "Large";
}

// An empty list prints nothing, so the heading does not stand alone.
void print_membership(FILE* f, const char* head, const std::vector<std::string>& names) {
  if (names.empty()) return;
  out_fprintf(f, "%s", head);
  for (const std::string& n : names) out_fprintf(f, " %s", n.c_str());
  out_fprintf(f, "\n");
}

}  // namespace

namespace {

// A floor-plan membership list: the first name after its head, each other
// name on a line of its own under the first.
void membership_lines(const char* key, const char* indent, const std::vector<std::string>& names) {
  // Only the first name uses the given message and indent; the others go through a common message
  // with a fixed indent. An empty list gives no message.
  for (size_t i = 0; i < names.size(); ++i) {
    if (i == 0) emit_message(key, indent, names[i].c_str());
    else emit_message("measureMoreMember", "                  ", names[i].c_str());
  }
}

std::string user_text(int32_t length) {
  char text[64];
  std::snprintf(text, sizeof text, "%8.4f", to_user_units(length));
  return text;
}

// Whole degrees as an integer; a fraction as two decimals.
std::string rotation_text(const place_typ* c) {
  // The rotation is held in hundredths of a degree: 9000 gives "90" and 4550 gives "45.50". The
  // tolerance is there because 0.01 has no exact binary value, so a whole angle might miss by a
  // hair.
  const double degrees = c->rotation * 0.01;
  char text[64];
  if (std::fabs(degrees - std::floor(degrees)) > 1e-6) std::snprintf(text, sizeof text, "%.2f", degrees);
  else std::snprintf(text, sizeof text, "%d", static_cast<int>(degrees));
  return text;
}

}  // namespace

// The kind decides what the pointer is: a room for 3 and a component for the others. The cast is
// not checked, so a caller that mixes them up reads the wrong type.
void print_component_info_lines(int kind, const void* object) {
  if (!object) return;
  if (kind == 3) {
    const room_typ* room = static_cast<const room_typ*>(object);
    emit_message("twoStringShow", "ROOM:", room->name.c_str());
    return;
  }
  const place_typ* c = static_cast<const place_typ*>(object);
  switch (kind) {
    case 1: {
      if (c->part_number && *c->part_number) emit_message("measureCompPartNo", "           ", c->part_number);
      const place_elec_typ* e = c->electrical;
      // Without an electrical record the part number is all that this kind can show.
      if (!e) break;
      if (e->value && *e->value) emit_message("measureCompValue", "             ", e->value);
      if (e->height > 0) emit_message("measureCompHeight", "            ", " ", user_text(e->height).c_str());
      if (e->power > 0.0) {
        char power[64];
        std::snprintf(power, sizeof power, "%8.4f", e->power);
        emit_message("measureCompHeat", " ", " ", power);
      }
      break;
    }
    case 2: {
      const place_fp_typ* fp = component_fp_if_any(c);
      if (!fp) break;
      if (!fp->super_cluster.empty()) emit_message("measureCompSuper", "      ", fp->super_cluster.c_str());
      membership_lines("measureCompCluster", "   ", fp->floor_plan_clusters);
      membership_lines("measureCompPigbck", " ", fp->piggy_back_clusters);
      membership_lines("measureCompRoom", "  ", fp->rooms_in);
      break;
    }
    case 4: {
      // The position is given twice, in user units and as the raw database integers.
      emit_message("measureCompLocate", "          ", user_text(c->x).c_str(), user_text(c->y).c_str(),
                   std::to_string(c->x).c_str(), std::to_string(c->y).c_str());
      if (is_ic_mode()) {
        static const char* const kMirrors[] = {"none", "Y", "X", "XY", "OFF"};
        // The mirror code indexes the table, and a code past its end reads as "none".
        emit_message("measureCompMirror", "            ", c->mirror <= 4 ? kMirrors[c->mirror] : "none");
      } else {
        emit_message("measureCompSide", "              ", c->side ? "Back" : "Front");
      }
      emit_message("measureCompRotate", "            ", rotation_text(c).c_str());
      break;
    }
    default: break;
  }
}

void component_report_lines(const place_typ* component) {
  // Kind 3 is left out because it expects a room and not a component.
  for (const int kind : {1, 2, 4}) print_component_info_lines(kind, component);
}

void print_component_part_info(FILE* f, const place_typ* c) {
  if (!f || !c) return;
  // The name shown is that of the base image, so a component whose image was changed appears under
  // the name it started from. The rule details at the end use the same image.
  const image_typ* image = base_image(c->pimage);
  out_fprintf(f, " Part Image: %s\n", image && image->name ? image->name : "");
  if (c->part_number && *c->part_number) out_fprintf(f, " Part Number(PN): %s\n", c->part_number);
  if (const place_elec_typ* e = c->electrical) {
    // A null word means that a chip's part has none of the named kinds, and the line is dropped.
    if (const char* type = component_type_word(*e)) out_fprintf(f, " Component Type: %s\n", type);
    if (e->value && *e->value) out_fprintf(f, " Electrical Value: %s\n", e->value);
    if (e->height > 0) out_fprintf(f, " Height: %7.4f\n", to_user_units(e->height));
    if (e->power > 0.0) out_fprintf(f, " Power Dissipation: %7.4f\n", e->power);
  }
  if (const place_fp_typ* fp = component_fp_if_any(c)) {
    if (!fp->super_cluster.empty()) out_fprintf(f, " Member of Super: %s\n", fp->super_cluster.c_str());
    print_membership(f, " Member of Cluster:", fp->floor_plan_clusters);
    print_membership(f, " Member of Piggy-back:", fp->piggy_back_clusters);
    print_membership(f, " Located at Room:", fp->rooms_in);
  }
  // This is a reference to the list and not a copy, so the associations must not change while it
  // is printed.
  const std::vector<std::string>& small = plc_associated_small(c);
  const std::string name = c->name() ? c->name() : "";
  if (!small.empty()) {
    out_fprintf(f, " %s associates with:", name.c_str());
    for (size_t i = 0; i < small.size(); ++i) {
      // The indent is the length of the name plus the 18 characters around it in the heading, so
      // names line up under the first. For U12 that is 21 columns; a change to the heading text
      // must change the 18 too.
      if (i > 0 && i % 6 == 0) out_fprintf(f, "\n%*s", static_cast<int>(name.size() + 18), "");
      out_fprintf(f, " %s", small[i].c_str());
    }
    out_fprintf(f, "\n");
  }
  const std::string large = plc_associated_large(c);
  // An empty result means that the component is not associated to a larger one.
  if (!large.empty()) out_fprintf(f, " %s is associated to %s.\n", name.c_str(), large.c_str());
  print_object_rule_details(f, image, c, rule_detail_mode::kNeither);
}

// The groups come from the component's image, but a pin alone in its group may take its join type
// from the net it is on. That is why this differs from the image's own list.
void print_component_identical_pins(FILE* f, const place_typ* c) {
  const std::vector<identical_group> groups = image_identical_groups(c->pimage);
  if (groups.empty()) return;
  out_fprintf(f, "\n== Component Identical Pins =================\n");
  out_fprintf(f, "Pins with names                             join_type\n");
  out_fprintf(f, "---------------                             ---------\n");
  for (const identical_group& g : groups) {
    if (g.type < 1 || g.type > 3) continue;
    // A pin alone in its group joins as its net's same-name list says.
    int type = g.type;
    bool by_net = false;
    // A lone pin of the image is looked up by name among the component's pins, because only those
    // have nets. If no pin matches, the group keeps its own type.
    if (g.members.size() == 1 && g.members.front()->pname) {
      const char* name = g.members.front()->pname;
      const term_typ* pin = c->pins;
      while (pin && !(pin->pname && std::strcmp(pin->pname, name) == 0)) pin = pin->next_in_list;
      for (const same_name_join_list& l : same_name_joins())
        if (pin && !by_net && net_identical_pins_state(pin->pnet, l.type)) {
          // The first list that covers the net settles the type, and the flag stops later lists
          // from changing it. A lone pin in a weak_join group whose net is on the must_join list
          // is printed as must_join.
          by_net = true;
          if (l.type >= 1 && l.type <= 3) type = l.type;
        }
    }
    put_group_names(f, g, kJoinWords[type]);
  }
}

void print_swappable_pins(FILE* f, place_typ* c) {
  // The gates must be built before the list is read. When there are none, nothing is printed, not
  // even the heading.
  plc_build_component_gates(c);
  const std::vector<place_gate*>& gates = plc_component_gates(c);
  if (gates.empty()) return;
  out_fprintf(f, "\n== Component Swappable Pins =================\n");
  // A logical part is named if there is one; the mapped physical part is looked up only without
  // it. With neither, the gates are listed with no line about their source.
  if (const logical_part_typ* logical = plc_component_part(c))
    out_fprintf(f, "The swapping information is mapped from logical part: %s\n\n", logical->name ? logical->name : "");
  else if (const logical_part_typ* physical = component_mapped_part(c, false))
    out_fprintf(f, "The swapping information is mapped from physical part: %s\n\n",
                physical->name ? physical->name : "");
  for (const place_gate* g : gates) {
    out_fprintf(f, "logical gate name: %s\n", g->name.c_str());
    out_fprintf(f, "   Pins               Pin Swap Code\n");
    out_fprintf(f, "   ----               -------------\n");
    // Pins without a swap record are left out, so a gate may list fewer pins than it has, or just
    // its headings.
    for (const term_typ* pin : g->pins)
      if (const gate_subg_pin_typ* record = plc_pin_swap_record(pin))
        out_fprintf(f, "   %-24s %d\n", pin->pname ? pin->pname : "", record->code);
    out_fprintf(f, "\n");
  }
}
