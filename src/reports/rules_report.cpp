/*
 * Prints the design's rules, either as a readable report or as commands that can be loaded again,
 * and the property reports of the design, a layer or a via. The rules go through print_rules_body,
 * which sets the global rule_command_form, brings the rules up to date, prints the sections chosen
 * by a bit mask and clears the flag again. The section printers read that flag to choose their
 * form, and mostly show a rule by how it differs from a base rule. The property reports share one
 * writer, and the lookups by name end in the same calls as those that are given a record.
 */
#include "reports/rules_report.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "reports/class_reports.h"
#include "reports/region_reports.h"
#include "checks/padstack_reports.h"
#include "checks/report_output.h"
#include "checks/rule_listing.h"
#include "database/guide.h"
#include "database/ic/device_rules.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/component.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "reader/design_reader.h"
#include "reader/inter_layer_records.h"
#include "reader/network_rules.h"
#include "place/model/place_reports.h"
#include "route/control/length_limits.h"
#include "database/routing/wire_grid.h"
#include "rules/class_pair_rules.h"
#include "rules/layer_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "rules/select/select_filters.h"

// Puts the lengths in a table so that one loop decides what is shown. The strapping line at the
// end depends on its own flag and appears even when no length was printed.
void print_device_level_rules(FILE* f) {
  const device_rules_typ& d = device_rules();
  struct value {
    const char* name;
    int32_t length;
    bool even_zero;  // a contact's overlaps count when 0 too
  };
  // The names are padded to one width so that the values line up. A new entry needs the same
  // padding.
  const value values[] = {
      {"Min. diffusion overlap polysilicon   ", d.diffusion_overhang_poly, false},
      {"Min. diffusion overlap contact       ", d.diffusion_overhang_contact, true},
      {"Min. polysilicon overlap diffusion   ", d.poly_overhang_diffusion, false},
      {"Min. polysilicon spacing from contact", d.poly_space_contact, false},
      {"Min. metal-1 overlap of contact      ", d.m1_overhang_contact, true},
      {"Min. contact width                   ", d.contact_width, false},
      {"Delta width of transistor gate       ", d.delta_w, false},
      {"Transistor folding grid              ", d.folding_grid, false},
  };
  for (const value& v : values) {
    // A positive length is always shown. A contact width of 0 is left out, a metal-1 overlap of 0
    // is printed, and a negative value is left out in either case.
    if (v.length > 0 || (v.even_zero && v.length == 0)) {
      print_rule_length_value(f, v.name, v.length);
      out_fprintf(f, "\n");
    }
  }
  if (d.reserve_strapping_space) out_fprintf(f, "      Strapping space reserved for serial nodes\n");
}

namespace {

// Layer numbers start at 1. The range is tested before the record is fetched, so 0 or a number
// past the last layer gives a blank name, as does a layer without a name.
const char* layer_name_or_blank(int number) {
  const layer_typ* l = number >= 1 && number <= design_layer_count ? layer_record(number) : nullptr;
  return l && l->name ? l->name : "";
}

}  // namespace

void print_device_inter_layer_rule(FILE* f, const char* prefix, const enclosure_typ* rule) {
  // Indexed by the column's ENCLOSE_ number, so the order of these words has to follow those
  // constants.
  static const char* const kTypes[] = {"", "active", "tie", "diode", "well"};
  const char* first = layer_name_or_blank(rule->first_layer);
  const char* second = layer_name_or_blank(rule->second_layer);
  out_fprintf(f, "\n%sBetween %s And %s :\n", prefix, first, second);
  // The enclosures first, then the clearances, over the set cells of the
  // lower triangle; a cell is named by its column's device type.
  for (const bool enclosures : {true, false})
    for (int row = ENCLOSE_ACTIVE; row <= ENCLOSE_WELL; ++row)
      for (int column = ENCLOSE_ACTIVE; column <= row; ++column) {
        // A negative cell is unset, while 0 is a real value and is printed. The mark sends each
        // set cell to one of the two passes: a marked one comes out with the enclosures, an
        // unmarked one with the clearances.
        const int32_t value = rule->values[row][column];
        if (value < 0 || rule->marked[row][column] != enclosures) continue;
        // Both formats take the same four strings in the same order, so a change to one must keep
        // the other in step.
        out_fprintf(f,
                    enclosures ? "%s              Minimum clearance for %6s to enclose %6s %6s="
                               : "%s              clearance between %6s %6s %6s=",
                    prefix, first, second, kTypes[column]);
        out_fprintf(f, "%s\n", format_clearance_cell(value).c_str());
      }
}

namespace {

// Prints the grids first, then the inter-layer and device rules, and last the board rule itself.
// The four grid variables are used again for each kind, so every print has to follow directly on
// its own read.
void print_pcb_rules_section(FILE* f) {
  out_fprintf(f, "\n%s%s Grid Values :\n\n", rule_command_form ? "# " : "", "PCB");
  int32_t xs, ys, xo, yo;
  const grid_info_typ* via = global_via_grid();
  read_axis_grids(via, via, &xs, &ys, &xo, &yo);
  print_grid_values(f, "via", xs, ys, xo, yo, nullptr);
  get_viakeepout_grid(&xs, &ys, &xo, &yo);
  print_grid_values(f, "viakeepout", xs, ys, xo, yo, nullptr);
  const grid_info_typ* wire = global_wire_grid();
  read_axis_grids(wire, wire, &xs, &ys, &xo, &yo);
  print_grid_values(f, "wire", xs, ys, xo, yo, nullptr);
  // Starts below zero so that a pitch the call leaves unset prints nothing. A pitch of 0 would
  // still be printed.
  int32_t pitch = -1;
  int by_centre = 0;
  get_layer_pitch(&pitch, &by_centre, 0);
  if (pitch >= 0) {
    out_fprintf(f, "\n");
    if (rule_command_form)
      out_fprintf(f, "grid manufacturing %9.4f %s", report_length(pitch), by_centre ? "by_center" : "by_edge");
    else
      print_rule_length_value(f, by_centre ? "manufacturing grid by center" : "manufacturing grid by edge", pitch);
    out_fprintf(f, "\n");
  }
  const rule_typ& pcb = design_default_rule();
  if (pcb.inter_layer && rule_command_form) {
    out_fprintf(f, "\n");
    print_inter_layer_commands(f, "rule PCB", pcb.inter_layer);
  } else if (pcb.inter_layer) {
    out_fprintf(f, "\n Inter Layer Rules :\n");
    for (const inter_layer_typ* il = pcb.inter_layer; il; il = il->next) print_inter_layer_rule(f, "   ", il);
  }
  // The rules file is read back as commands, which have no enclosure words.
  if (is_ic_mode() && rule_enclosures(&pcb) && !rule_command_form) {
    out_fprintf(f, "\n Device Level Inter Layer Rules :\n");
    for (const enclosure_typ* e = rule_enclosures(&pcb); e; e = e->next) print_device_inter_layer_rule(f, "   ", e);
  }
  // The rules file is read back as commands, which have no device words.
  if (is_ic_mode() && device_rules_made() && !rule_command_form) {
    out_fprintf(f, "\n IC Device-level Rules :\n\n");
    print_device_level_rules(f);
  }
  // Both forms hold exactly one string slot, which lets one call serve the two of them.
  out_fprintf(f, rule_command_form ? "\nrule %s\n" : "\n %s Rules:\n\n", "PCB");
  bool printed = false;
  // The base here is the initial PCB rule, not the default rule that the layer, net and from-to
  // sections compare with.
  print_rule_differences(f, &pcb, &get_initial_pcb_rule(), &printed, "", true);
  if (!printed) out_fprintf(f, "    No %s Rules Defined\n", "PCB");
}

// The words are at most six letters long, which fits the "Direct" column of the layer table. A
// direction not listed here shows as N/A.
const char* direction_word(uint8_t direction) {
  switch (direction) {
    case LAYER_VERTICAL: return "vert";
    case LAYER_HORIZONTAL: return "horiz";
    case LAYER_ORTHOGONAL: return "ortho";
    case LAYER_POSITIVE_DIAGONAL: return "posdia";
    case LAYER_NEGATIVE_DIAGONAL: return "negdia";
    default: return "N/A";
  }
}

void print_layer_noise_weights(FILE* f) {
  // The weights the router and the crosstalk check use: the stack's own
  // coupling where the design gave none.
  build_layer_coupling_table();
  out_fprintf(f, "\n    Layer Noise Weight:\n\n");
  // Neighbouring layers are paired, so the count starts at 2: four layers give the pairs 1-2, 2-3
  // and 3-4, and a single layer gives none.
  for (int j = 2; j <= design_layer_count; ++j)
    out_fprintf(f, "      Between Layer %s and %s: %7.4f\n", report_layer_name(j - 1), report_layer_name(j),
                layer_coupling(j - 1, j));
}

// Goes over the layers twice, first for the structure table and then for the rules. In command
// form the first pass writes each layer's wire grid command instead of a table row.
void print_layer_rules_section(FILE* f) {
  if (!rule_command_form) {
    out_fprintf(f, "\n Layer Structure:\n");
    const char* const format = "\n    %-10s  %6s  %10s  %12s  %13s  %12s  %13s  %18s %10s\n";
    out_fprintf(f, format, "Layer Name", "Direct", "Wire Width", "Wire X Grid", "X Grid Offset", "Wire Y Grid",
                "Y Grid Offset", "Manufacturing Grid", "Selected");
    const auto rule = [](int n) { return std::string(n, '-'); };
    // Skips the newline that opens the shared format, so the dashes fall right under the headings.
    // The strings made by the lambda last until the call returns, which keeps their character
    // pointers valid.
    out_fprintf(f, format + 1, rule(10).c_str(), rule(6).c_str(), rule(10).c_str(), rule(11).c_str(), rule(13).c_str(),
                rule(11).c_str(), rule(13).c_str(), rule(18).c_str(), rule(8).c_str());
  }
  const rule_typ& pcb = design_default_rule();
  for (int j = 1; j <= design_layer_count; ++j) {
    const layer_typ* layer = layer_record(j);
    if (!layer) continue;
    int32_t xs, ys, xo, yo;
    get_layer_wire_grid(j, &xs, &ys, &xo, &yo);
    if (rule_command_form) {
      print_grid_values(f, "wire", xs, ys, xo, yo, layer->name);
      continue;
    }
    // The layer's own width wins when it is positive, then the board's, and otherwise 0 is shown.
    // With no layer width and a board width of 8 the row shows 8.
    int32_t width = 0;
    if (layer->layer_rule && layer->layer_rule->width > 0) width = layer->layer_rule->width;
    else if (pcb.width > 0) width = pcb.width;
    const int32_t mfg = layer_mfg_pitch(j);
    // Grid steps and the manufacturing pitch are raised to 0 when negative, so an unset value does
    // not show as a negative length. The offsets are printed as they were read.
    out_fprintf(f, "    %-10s  %-6s  %10.4f  %12.4f  %13.4f  %12.4f  %13.4f  %18.4f %10s\n", layer->name,
                direction_word(layer->direction), report_length(width), report_length(xs > 0 ? xs : 0),
                report_length(xo), report_length(ys > 0 ? ys : 0), report_length(yo), report_length(mfg > 0 ? mfg : 0),
                layer_selected_for_routing(layer) ? "Selected" : "Unselected");
  }
  if (!rule_command_form) out_fprintf(f, "\n Layer Rules:\n");
  bool any = false;
  for (int j = 1; j <= design_layer_count; ++j) {
    const layer_typ* layer = layer_record(j);
    if (!layer || !layer->layer_rule) continue;
    out_fprintf(f, rule_command_form ? "\nrule layer %s:\n" : "\n    Layer %s:\n", layer->name);
    print_rule_differences(f, layer->layer_rule, &default_rule(), &any, "", true);
  }
  print_layer_noise_weights(f);
  if (!any && !rule_command_form) out_fprintf(f, "\n    No Layer Rules Currently Defined\n");
}

// In command form each layer set is the definition that makes it again on
// another load: it names the layers to add and every other signal layer to
// take out, so that a set the design defines differently ends the same.
void print_layerset_commands(FILE* f) {
  bool any = false;
  for (const layer_set_typ* s = first_layer_set(); s; s = s->next) {
    // A forgotten set or one without layers gets no command. The heading waits for the first set
    // that does.
    if ((s->flags & layer_set_flag_bits::kForgotten) || !s->layers) continue;
    if (!any) out_fprintf(f, "\n Layerset Rules:\n\n");
    any = true;
    std::string added, removed;
    for (const link_typ* l = s->layers; l; l = l->next) {
      const layer_typ* layer = static_cast<const layer_typ*>(l->item);
      if (layer && layer->name) added += std::string(" ") + layer->name;
    }
    for (int j = 1; j <= design_layer_count; ++j) {
      const layer_typ* layer = layer_record(j);
      // Collects the complement by design layer order. With layers L1 to L4 and a set of L1 and
      // L3, the command reads (add_layer L1 L3) (remove_layer L2 L4).
      if (layer && layer->name && !layer_in_set(s, layer)) removed += std::string(" ") + layer->name;
    }
    // A set that holds every layer has nothing to remove. The opening words and the closing
    // bracket of that clause are dropped together, which keeps the brackets balanced.
    out_fprintf(f, "define (layer_set %s (add_layer%s)%s%s%s)\n", s->name, added.c_str(),
                removed.empty() ? "" : " (remove_layer", removed.c_str(), removed.empty() ? "" : ")");
  }
}

void print_layerset_rules_section(FILE* f) {
  if (rule_command_form) return print_layerset_commands(f);
  out_fprintf(f, "\n Layerset Rules:\n");
  bool any = false;
  for (const layer_set_typ* s = first_layer_set(); s; s = s->next) {
    // Only forgotten sets are passed over here. A set without layers is still listed, with empty
    // braces, unlike in command form.
    if (s->flags & layer_set_flag_bits::kForgotten) continue;
    any = true;
    out_fprintf(f, "\n%32s ", s->name);
    out_fprintf(f, "= { ");
    for (const link_typ* l = s->layers; l; l = l->next) {
      const layer_typ* layer = static_cast<const layer_typ*>(l->item);
      out_fprintf(f, "%s ", layer && layer->name ? layer->name : "");
    }
    out_fprintf(f, " }\n");
  }
  if (!any) out_fprintf(f, "\n    No Layerset Rules Currently Defined\n");
}

void print_net_rules_section(FILE* f) {
  if (!rule_command_form) out_fprintf(f, "\n Net Rules:\n");
  bool any = false;
  for (const net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (!net->own_rule) continue;
    any = true;
    // In command form the line ends in a backslash, so the clauses printed next continue the same
    // command.
    out_fprintf(f, rule_command_form ? "rule net %s \\\n" : "\n    Net %s:\n", net_name(net));
    // Starts afresh for each net and is handed from the rule's own clauses to its per-layer parts,
    // so the second printer knows whether the first wrote anything.
    bool printed = false;
    print_rule_differences(f, net->own_rule, &default_rule(), &printed, "", true);
    // Names the net for the per-layer parts, which need their target spelled out. The string has
    // to outlive the call that takes its characters.
    const std::string head = std::string("net ") + net_name(net);
    print_layer_parts(f, net->own_rule, "net_layer", false, &printed, nullptr, head.c_str());
  }
  if (!any && !rule_command_form) out_fprintf(f, "\n    No Net Rules Currently Defined\n");
}

void print_fromto_rules_section(FILE* f) {
  out_fprintf(f, "\n FromTo Rules:\n");
  int total = 0;
  // Each net prints its own from-tos under its own heading and returns how many it counted. The
  // sum decides whether the note below is needed.
  for (const net_typ* net = net_typ::firstNet(); net; net = net->next) total += print_net_fromto_rules(net, f, true);
  if (total == 0) out_fprintf(f, "\n    No FromTo Rules Currently Defined\n");
}

}  // namespace

namespace {

// The clause lines a rule printer writes in command form, joined into one
// line; the other lines it writes are kept as notes.
template <typename Print>
std::string joined_clauses(Print print, std::vector<std::string>* notes) {
  char* text = nullptr;
  size_t size = 0;
  // The printers write to a FILE, so their text is caught in a memory stream instead of a second
  // version of them being kept. A stream that cannot be opened gives an empty string, the same
  // result as a rule without clauses.
  FILE* m = ::open_memstream(&text, &size);
  if (!m) return "";
  print(m);
  // The buffer and its size are only settled once the stream is closed. The text is then copied
  // out by its size, and the buffer, which belongs to the caller, is freed.
  std::fclose(m);
  std::istringstream in(std::string(text, size));
  std::free(text);
  std::string joined;
  for (std::string line; std::getline(in, line);) {
    size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos) continue;
    size_t b = line.find_last_not_of(" \t\r");
    std::string t = line.substr(a, b - a + 1);
    // Drops the continuation mark and the spaces before it, since the clauses end up on one line:
    // "  (width 8) \" becomes "(width 8)". A line that held only the mark is then empty and is
    // skipped.
    if (!t.empty() && t.back() == '\\') {
      t.pop_back();
      while (!t.empty() && t.back() == ' ') t.pop_back();
    }
    if (t.empty()) continue;
    // A line that opens with a bracket is a clause. Each is added with a space in front, giving "
    // (width 8) (clearance 6)", so callers can append the result straight after "(rule".
    if (t[0] == '(') joined += " " + t;
    else if (notes) notes->push_back(t);
  }
  return joined;
}

// Builds the component-pin form: terminal 5 of U1 gives "U1-5". An empty string means the terminal
// cannot be named this way, because it is null, has no component or has no name.
std::string pin_reference(const term_typ* t) {
  if (!t || !t->component() || !t->name()) return "";
  return std::string(t->component()->name()) + "-" + t->name();
}

// A from-to's rule in a rules file: the rule command has no from-to
// target, so the rule goes back through the definition of the net's
// from-to, as the design file gives it (a soft one with its type), with
// its per-layer parts.
bool write_fromto_rule_command(FILE* f, const net_typ* net, const guide_typ* g, bool soft) {
  const std::string a = pin_reference(g->from), b = pin_reference(g->to);
  // False tells the caller that nothing was written, and it then prints the from-to in the
  // readable form.
  if (a.empty() || b.empty()) return false;
  std::vector<std::string> notes;
  bool printed = false;
  const std::string body = joined_clauses(
      [&](FILE* m) { print_rule_differences(m, g->own_rule, &default_rule(), &printed, "", true); }, &notes);
  std::string layers;
  if (g->own_rule->layer_rules)
    for (int j = 1; j <= design_layer_count; ++j) {
      // Every layer starts from a new copy of the default rule. Merging into one shared copy would
      // carry the clauses of one layer into the next. The copy is owned here and destroyed once
      // its text has been taken.
      rule_typ* working = rule_typ::clone(&default_rule());
      merge_object_layer_rule(working, g->own_rule->layer_rules, j);
      bool layer_printed = false;
      const std::string clauses = joined_clauses(
          [&](FILE* m) { print_rule_differences(m, working, &default_rule(), &layer_printed, "", true); }, &notes);
      rule_typ::destroy(working);
      // A layer whose merged rule equals the default leaves no text and so gets no clause.
      if (!clauses.empty()) layers += std::string(" (layer_rule ") + report_layer_name(j) + " (rule" + clauses + "))";
    }
  // Nothing differs from the default, so there is no command to write. The result is still true,
  // because the from-to has been dealt with and must not fall back to the readable form.
  if (body.empty() && layers.empty()) return true;
  // A soft from-to of net CLK with a width of 8 becomes define (net CLK (fromto U1-1 U2-3 (type
  // soft) (rule (width 8)))). The joined strings are temporaries that last until the call is over,
  // so their characters may be passed directly.
  out_fprintf(f, "define (net %s (fromto %s %s%s%s%s))\n", net_name(net), a.c_str(), b.c_str(),
              soft ? " (type soft)" : "", body.empty() ? "" : (" (rule" + body + ")").c_str(), layers.c_str());
  // Lines that were not clauses follow the definition as # lines, so they stay in the file without
  // being part of the command.
  for (const std::string& n : notes) out_fprintf(f, "# %s\n", n.c_str());
  return true;
}

}  // namespace

// Returns the number of from-tos counted, which the section uses for its note. With a heading,
// lines are indented under the net. Without one, the rule printer is given the word "fromto"
// instead.
int print_net_fromto_rules(const net_typ* net, FILE* f, bool with_heading) {
  const char* indent = with_heading ? "\n        " : "";
  int count = 0;
  bool headed = false;
  // The hard from-tos are on the net's first guide list, the soft ones on
  // its second.
  for (int soft = 0; soft < 2; ++soft) {
    for (const guide_typ* g = soft ? net->second_guides : net->first_guides; g; g = g->next) {
      // The guide lists hold other guides too. Only those flagged as from-tos that carry a rule of
      // their own are listed.
      if (!(g->flags & guide_flags::kFromTo) || !g->own_rule) continue;
      if (rule_command_form && write_fromto_rule_command(f, net, g, soft)) {
        ++count;
        continue;
      }
      // The heading is held back until the first from-to to be listed, and is printed once even
      // when the net has both hard and soft ones.
      if (with_heading && !headed) out_fprintf(f, "\n      Net %s FromTos:\n", net_name(net));
      headed = true;
      out_fprintf(f, "%s From ", indent);
      print_object_line(f, g->from);
      out_fprintf(f, " To ");
      print_object_line(f, g->to);
      out_fprintf(f, soft ? " (type soft)\n" : "\n");
      bool printed = false;
      print_rule_differences(f, g->own_rule, &default_rule(), &printed, with_heading ? "" : "fromto", true);
      bool layer_printed = false;
      print_layer_parts(f, g->own_rule, "fromto_layer", true, &layer_printed);
      // A listed from-to counts only when its rule or one of its layer parts printed something.
      // One written as a command was already counted above.
      if (printed || layer_printed) ++count;
    }
  }
  return count;
}

// The flag set here is global and read by every section printer. It is cleared on the last line,
// so a return added in between would leave later reports in command form.
void print_rules_body(FILE* f, uint32_t sections, bool command_form) {
  rule_command_form = command_form;
  // The length rules are brought up to date too: a group's relative rule
  // lists its members from the constraints they build, which nothing else
  // has built before the first check or route.
  if (!pause_mode) {
    // In pause mode this step is skipped and the rules are printed as they stand.
    set_rules_for_wire(nullptr);
    setup_length_rules();
  }
  out_fprintf(f, " Design File: %s\n", design_file_path());
  out_fprintf(f, " Signal Layers: %d, Power Layers: %d\n", design_layer_count, plane_layer_count);
  namespace s = rules_section;
  // A mask without any known section bit, such as the 0 that a null argument gives, selects the
  // PCB and layer sections. The sections come out in the fixed order below, however the mask was
  // put together.
  if ((sections & s::kAll) == 0) sections = s::kPcb | s::kLayer;
  if (sections & s::kPcb) print_pcb_rules_section(f);
  if (sections & s::kLayer) print_layer_rules_section(f);
  if (sections & s::kLayerSet) print_layerset_rules_section(f);
  if (sections & s::kClass) print_class_rules_section(f);
  if (sections & s::kGroupSet) print_group_set_rules_section(f);
  if (sections & s::kNet) print_net_rules_section(f);
  if (sections & s::kGroup) print_group_rules_section(f);
  if (sections & s::kFromTo) print_fromto_rules_section(f);
  if (sections & s::kClassClass) print_class_class_rules_section(f);
  if (sections & s::kPadstack) print_padstack_rules_section(f);
  if (sections & s::kRegion) print_region_rules_section(f);
  rule_command_form = false;
}

namespace {

void write_rules(FILE* f, void* argument) {
  // Printers that take no stream write to this global, so it is set before the body runs.
  report_file = f;
  // The argument points to the caller's mask and is read only when the body runs, so the mask has
  // to stay in place until then.
  const uint32_t sections = argument ? *static_cast<const uint32_t*>(argument) : 0;
  out_fprintf(f, " == Rules Report ========================================\n");
  print_rules_body(f, sections, false);
}

}  // namespace

int report_rules(const char* destination, void* sections) {
  return write_report(destination, sections, report_rules, "rules.tmp", "Rules", "$/rules.rpt", "Rules", write_rules);
}

namespace {

void write_properties(FILE* f, const std::string& title, const user_property_typ* list) {
  report_file = f;
  out_fprintf(f, "== %s Properties ==================================\n", title.c_str());
  print_property_table(f, list);
  out_fprintf(f, "=============================================\n");
}

void write_design_properties(FILE* f, void*) { write_properties(f, "Design", design_properties()); }

void write_layer_properties(FILE* f, void* argument) {
  const layer_typ* layer = static_cast<const layer_typ*>(argument);
  // The record is used without a null test, because report_layer turns a null layer away before
  // this writer can be reached.
  write_properties(f, std::string("Layer ") + (layer->name ? layer->name : ""), layer->properties);
}

void write_via_properties(FILE* f, void* argument) {
  const padstack_typ* padstack = static_cast<const padstack_typ*>(argument);
  // The design file gives via properties to the padstack, the property
  // command to the padstack's via definition.
  const user_property_typ* list = padstack->properties;
  // The two lists are not merged: the via definition's list is used only when the padstack has
  // none of its own.
  if (!list && padstack->via) list = padstack->via->properties();
  write_properties(f, std::string("Via ") + (padstack->name ? padstack->name : ""), list);
}

}  // namespace

int report_design_property(const char* destination, void* argument) {
  return write_report(destination, argument, report_design_property, "design.tmp", "Design", "$/design.rpt", "Design",
                      write_design_properties);
}

int report_layer(const char* destination, void* layer) {
  // Refused here because the title below already reads the record.
  if (!layer) return 1;
  const layer_typ* l = static_cast<const layer_typ*>(layer);
  const std::string title = std::string("Layer ") + (l->name ? l->name : "");
  // The title is a local string, so its characters are good only until this function returns.
  return write_report(destination, layer, report_layer, "layer.tmp", title.c_str(), "$/layer.rpt", "Layer",
                      write_layer_properties);
}

int report_via(const char* destination, void* padstack) {
  if (!padstack) return 1;
  const padstack_typ* p = static_cast<const padstack_typ*>(padstack);
  const std::string title = std::string("Via ") + (p->name ? p->name : "");
  return write_report(destination, padstack, report_via, "via.tmp", title.c_str(), "$/via.rpt", "Via",
                      write_via_properties);
}

int report_layer_by_name(const char* destination, const char* name) {
  layer_typ* layer = name ? find_layer(name) : nullptr;
  // A null name is treated like an unknown one and reported with empty text. The error context is
  // switched off after the message, and 1 tells the caller that no report was written.
  if (!layer) {
    emit_message("layerNotFound", name ? name : "");
    token_error_context_off();
    return 1;
  }
  return report_layer(destination, layer);
}

int report_via_by_name(const char* destination, const char* name) {
  padstack_typ* padstack = name ? find_padstack(name) : nullptr;
  // Follows the same steps as the layer lookup: message, error context off, then 1. A found
  // padstack goes on to report_via, whose null test it has already passed.
  if (!padstack) {
    emit_message("viaNotFound", name ? name : "");
    token_error_context_off();
    return 1;
  }
  return report_via(destination, padstack);
}
