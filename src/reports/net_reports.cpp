/*
 * Writes the text reports on net lengths and via counts, on placement and on a single component.
 * The by-name functions look their objects up, answer a miss with a message and 1, and pass what
 * they find to the report functions. Those give write_report a writer callback and an untyped
 * argument, so the argument must be of the type the callback casts to. The writers walk the
 * design's linked lists directly, and those that count links refresh them first.
 */
#include "reports/net_reports.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "checks/design_defaults.h"
#include "checks/report_output.h"
#include "checks/wiring_profile.h"
#include "database/component.h"
#include "database/design.h"
#include "database/units.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "place/model/place_reports.h"
#include "reader/name_matching.h"
#include "route/compaction/alignment.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"

namespace {

const char* layer_name_of(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && l->name ? l->name : "";
}

// A padstack made from another (a via array from its base) counts as that one.
padstack_typ* counted_padstack(padstack_typ* p) {
  while (p && p->array_base && p->array_base != p) p = p->array_base;
  // An array built from another array is followed down to the last base. A padstack that names
  // itself as array_base ends the walk, and null comes back only for null.
  return p;
}

double uu(int32_t v) {
  double d;
  to_user_units_d(v, &d);
  return d;
}

// The argument is unused. Every net's term links are rebuilt before the first row, so that the pin
// and link figures below do not rest on stale links.
void write_placement(FILE* f, void*) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->rebuildTermLinks();
  const bool ic = is_ic_mode();
  out_fprintf(f, " == Placement Report ================================\n\n");
  out_fprintf(f, "%s", ic ? " Ref Des      X        Y          Mirror " : " Ref Des      X        Y          Side  ");
  out_fprintf(f, "Rotate Pins Wires   Length    Avg. Length\n");
  out_fprintf(f, "%s", ic ? " -------     ---      ---         ------ " : " -------     ---      ---         ----- ");
  out_fprintf(f, "------ ---- -----   ------    -----------\n");
  bool only_selected = false;
  // The scan stops at the first selected component; when it finds none, only_selected stays false
  // and every component is listed.
  for (place_typ* c = place_typ::firstPlace(); c && !only_selected; c = c->next) only_selected = c->isSelected();
  static const char* const kMirror[] = {" None   ", " Y      ", " X      ", " XY     ", " OFF    "};
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (only_selected && !c->isSelected()) continue;
    out_fprintf(f, " %-8s", c->pname ? c->pname : "");
    out_fprintf(f, " %-11.4f %-11.4f", uu(c->x), uu(c->y));
    // Codes 0 to 3 have their own word; larger ones share the last entry, OFF, which keeps them
    // inside the table.
    if (ic) out_fprintf(f, "%s", kMirror[c->mirror <= 4 ? c->mirror : 4]);
    else out_fprintf(f, "%s", c->side ? " Back  " : " Front ");
    // Rotation is held in hundredths of a degree: 9000 prints as 90, while 4550 leaves a remainder
    // of 50 and prints as 45.50.
    const double degrees = c->rotation / 100.0;
    if (c->rotation % 100 != 0) out_fprintf(f, " %-7.2f", degrees);
    else out_fprintf(f, " %-7d", c->rotation / 100);
    const component_wire_span s = component_wire_spans(c);
    out_fprintf(f, "%-5ld %-5ld %-10.3f %-10.3f\n", static_cast<long>(s.pins), static_cast<long>(s.links), s.span,
                s.links ? s.span / s.links : 0.0);
  }
  out_fprintf(f, "\n ====================================================\n");
}

// The compaction groups the component is lined up in, each with the other
// members.
void print_alignment_groups(FILE* f, const place_typ* c) {
  // The heading waits for the first group that holds the component, so a component in no group
  // gets no empty section.
  bool heading = false;
  for (const align_typ& g : component_alignments()) {
    // Groups store member names, so membership goes by compare_component_names, where true means a
    // match.
    const auto is_c = [&](const std::string& m) { return compare_component_names(m.c_str(), c->pname ? c->pname : ""); };
    if (std::none_of(g.members.begin(), g.members.end(), is_c)) continue;
    if (!heading) out_fprintf(f, "\n== Aligned Components   ====================\n");
    heading = true;
    out_fprintf(f, g.mask == kAlignVertical ? " Vertical Aligned:\n" : " Horizontal Aligned:\n");
    for (const std::string& m : g.members) {
      const place_typ* other = find_component(m.c_str());
      if (other && other != c) out_fprintf(f, " %s ", other->pname ? other->pname : "");
    }
    out_fprintf(f, "\n");
  }
}

// The argument must be a place_typ and not null, which report_comp checks beforehand. IC mode
// shows mirroring in place of the side, leaves out the padstack column and adds the identical and
// swappable pins at the end.
void write_component(FILE* f, void* argument) {
  place_typ* c = static_cast<place_typ*>(argument);
  const bool ic = is_ic_mode();
  out_fprintf(f, "== Component %s ==================================\n", c->pname ? c->pname : "");
  if (ic) {
    static const char* const kMirror[] = {"none", "Y", "X", "XY", "OFF"};
    out_fprintf(f, " Component Mirroring : %s\n", kMirror[c->mirror <= 4 ? c->mirror : 4]);
  } else {
    out_fprintf(f, " Placed on : %s\n", c->side ? "back" : "front");
  }
  print_rotation(f, " Component Rotation : %.2f\n", " Component Rotation : %d\n", c->rotation / 100.0);
  out_fprintf(f, " Location (X,Y) : %7.3f , %7.3f\n", uu(c->x), uu(c->y));
  print_component_part_info(f, c);
  if (c->properties) {
    out_fprintf(f, "\n== Component Properties ====================\n");
    print_property_table(f, c->properties);
  }
  print_alignment_groups(f, c);
  out_fprintf(f, "\n== Component Pins ===========================\n");
  if (ic) {
    out_fprintf(f, "   Pin     X         Y       Z  Rotate Wires    Net\n");
    out_fprintf(f, "   ---   -----     -----     -  ------ -----    ---\n");
  } else {
    out_fprintf(f, "   Pin %s    X        Y      Z   Rotate Wires  Net\n", fanout_word(1));
    out_fprintf(f, "   --- --------  -----    -----    -   ------ -----  ---\n");
  }
  for (term_typ* p = c->pins; p; p = p->next_in_list) {
    const char* pin = p->pname ? p->pname : "";
    if (ic) out_fprintf(f, "%6s  ", pin);
    else out_fprintf(f, "%6s  %-6s", pin, p->p_pads && p->p_pads->name ? p->p_pads->name : "");
    out_fprintf(f, " %7.3f  %7.3f", uu(p->x), uu(p->y));
    // A pin on one layer prints a single number; zlo 1 and zhi 4 print as 1-4.
    if (p->zlo == p->zhi) out_fprintf(f, " %4d   ", p->zlo);
    else out_fprintf(f, " %3d-%-3d", p->zlo, p->zhi);
    print_rotation(f, "%4.2f", "%4d", p->rotation());
    // Links are refreshed pin by pin here, before wireLinks is counted for the Wires column.
    if (p->linksStale()) p->rebuildLinks();
    out_fprintf(f, "%6d", count_links(p->wireLinks()));
    if (p->pnet && p->pnet->name) out_fprintf(f, "    %s", p->pnet->name);
    out_fprintf(f, "\n");
  }
  bool pin_heading = false;
  for (term_typ* p = c->pins; p; p = p->next_in_list) {
    if (!p->properties()) continue;
    if (!pin_heading) out_fprintf(f, "\n== Component Pin Properties =================\n");
    pin_heading = true;
    out_fprintf(f, "Pin %s:\n", p->pname ? p->pname : "");
    print_property_table(f, p->properties());
  }
  // lock is a bit mask, so one component can print several words, such as position and gate; a
  // zero mask prints nothing.
  if (c->lock) {
    out_fprintf(f, "\n (lock_type");
    static const struct {
      uint16_t bit;
      const char* word;
    } kLocks[] = {{place_lock::kPosition, " position"}, {place_lock::kGate, " gate"}, {place_lock::kPin, " pin"},
                  {place_lock::kSubgate, " subgate"}, {place_lock::kImage, " image"}};
    for (const auto& l : kLocks)
      if (c->lock & l.bit) out_fprintf(f, "%s", l.word);
    out_fprintf(f, ")\n");
  }
  if (ic) {
    print_component_identical_pins(f, c);
    print_swappable_pins(f, c);
  }
  out_fprintf(f, "=============================================\n");
}

void write_net_lengths(FILE* f, const net_typ* n) {
  const char* name = n->name ? n->name : "";
  out_fprintf(f, "%s\n", (std::string("Net ") + name).c_str());
  // The 4 covers the word Net and its space: CLK gives 7 dashes. For names longer than 252
  // characters the rule stops at 256.
  const size_t rule_length = std::min<size_t>(std::strlen(name) + 4, 256);
  out_fprintf(f, "%s\n", std::string(rule_length, '-').c_str());

  // Layers count from 1, so the vector has one extra slot and slot 0 stays unused.
  std::vector<double> per_layer(static_cast<size_t>(design_layer_count) + 1, 0.0);
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
    // A deleted wire no longer adds copper, whatever shapes it still holds.
    if (!w->shape || w->state() == WIRE_DELETED) continue;
    // The whole wire length is booked on zlo. A layer outside 1 to design_layer_count is skipped,
    // since it would index past the table or into the unused slot.
    const int layer = w->shape->zlo;
    if (layer < 1 || layer > design_layer_count) continue;
    per_layer[static_cast<size_t>(layer)] += wire_length_user(w);
  }
  double sum = 0;
  for (int l = 1; l <= design_layer_count; ++l) {
    const double total = per_layer[static_cast<size_t>(l)];
    if (total == 0) continue;
    out_fprintf(f, "Total %s length = %8.3f\n", layer_name_of(l), total);
    sum += total;
  }
  if (sum != 0) out_fprintf(f, "Total length = %8.3f\n", sum);

  // Counts go to the base from counted_padstack: two plain vias and one array built from the same
  // padstack make 3.
  std::map<const padstack_typ*, int> vias;
  for (term_typ* t = n->first_term; t; t = t->pterm)
    if (t->isVia())
      if (const padstack_typ* p = counted_padstack(t->p_pads)) ++vias[p];
  int via_total = 0;
  // Walking the library list gives a stable order; the map is sorted by address, which can change
  // between runs. The total adds up the printed lines.
  for (padstack_typ* p = first_padstack(); p; p = p->next) {
    const auto found = vias.find(p);
    if (found == vias.end() || found->second == 0) continue;
    out_fprintf(f, "Via %s count = %d\n", p->name ? p->name : "", found->second);
    via_total += found->second;
  }
  if (via_total) out_fprintf(f, "Total via count = %d\n", via_total);
  out_fprintf(f, "\n");
}

}  // namespace

int report_netlen(const char* destination, void* argument) {
  // Lengths read mid-route would describe wiring that is about to change:
  // the report holds only the note and the command fails.
  if (pause_mode && !report_to_window(destination)) {
    FILE* f = report_open_file(destination, "$/netlen.rpt", "w");
    if (!f) return 1;
    out_fprintf(f, "  * Net length information cannot be displayed during pause mode *\n");
    report_close_file(f);
    // This branch does not go through write_report, so it clears the shared report_file itself
    // after closing.
    report_file = nullptr;
    return 1;
  }
  // In pause mode the window's own file takes the note above.
  return write_report(destination, argument, report_netlen, "netlen.tmp", "Net Length", "$/netlen.rpt", "Net Length",
                      [](FILE* f, void* nets) {
                        if (nets)
                          for (const net_typ* n : *static_cast<std::vector<net_typ*>*>(nets)) write_net_lengths(f, n);
                        out_fprintf(f, "===========================================================\n");
                      });
}

// A pattern may match several nets, which then share one report. When none match, the function
// ends before any report is opened.
int report_netlen_by_name(const char* destination, const char* name) {
  std::vector<net_typ*> nets = nets_named(name);
  if (nets.empty()) {
    emit_message("unknownObjectType", "net", name ? name : "");
    // The name is named in the message; the command line itself was sound.
    token_error_context_off();
    return 1;
  }
  return report_netlen(destination, &nets);
}

int report_plcment(const char* destination, void* argument) {
  return write_report(destination, argument, report_plcment, "plcment.tmp", "Placement", "$/plcment.rpt",
                      "Placement", write_placement);
}

int report_comp(const char* destination, void* component) {
  if (!component) return 1;
  const place_typ* c = static_cast<place_typ*>(component);
  const std::string title = std::string("Component ") + (c->pname ? c->pname : "");
  return write_report(destination, component, report_comp, "comp.tmp", title.c_str(), "$/comp.rpt", "Component",
                      write_component);
}

int report_comp_by_name(const char* destination, const char* reference) {
  // A null reference takes the same path as an unknown one, so find_component is not called with
  // it.
  place_typ* c = reference ? find_component(reference) : nullptr;
  if (!c) {
    emit_message("compNotFound", reference ? reference : "");
    token_error_context_off();
    return 1;
  }
  return report_comp(destination, c);
}
