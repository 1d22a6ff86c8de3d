/*
 * Writes routing out as nested bracketed text and keeps the list of route files written in the
 * run. save_routes calls write_routes_file, whose body, write_routes_header, puts out the parser
 * settings, layers, used padstacks and nets in that order. The library and net parts both consult
 * find_micro_via_stacks with the same flags, so that the padstacks listed are those the vias name.
 * A file_writer passes through the helpers, and its failed flag stops the loops and sets the
 * result. After a successful write save_routes updates the descriptor file and, if asked, clears
 * the nets' changed marks.
 */
#include "output/routes_writer.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/routing/bond_wires.h"
#include "database/routing/via_arrays.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "output/output_files.h"
#include "database/wire_data_index.h"
#include "database/wiring_marks.h"
#include "output/wires_writer.h"
#include "output/write_flags.h"
#include "reader/fromto_reader.h"
#include "reader/global_wiring.h"
#include "database/reader_state.h"
#include "reader/wiring_section.h"
#include "rules/routing_controls.h"
#include "runtime/messages.h"
#include "runtime/product.h"
#include "selection/ports.h"
#include "database/session/switches.h"

namespace {

// Names stay in the order written. An empty string marks an entry that has moved further down, and
// it is skipped on output.
std::vector<std::string>& route_files() {
  static auto* list = new std::vector<std::string>;
  return *list;
}

// A pin is named component-terminal: terminal 3 of U1 gives "U1-3", and without a component just
// "3". A null terminal, or one that is neither pin, smd nor via, is written as plain "wire".
void put_terminal(file_writer& w, const term_typ* t) {
  w.put(" (terminal ");
  if (!t) {
    w.put("wire)");
    return;
  }
  const place_typ* c = t->component();
  const std::string pin = std::string(c && c->pname ? c->pname : "") + (c ? "-" : "") + (t->name() ? t->name() : "");
  if (t->node() == PIN) w.put("pin %s)", design_name_text(pin.c_str()).c_str());
  else if (t->node() == SMD) w.put("%s %s)", is_ic_mode() ? "pin" : "smd", design_name_text(pin.c_str()).c_str());
  else if (t->isVia()) w.put("via)");
  else w.put("wire)");
}

// The wire's records, or with a run the one record of the run it carries.
void write_route_wire(file_writer& w, const wire_typ* wire, const straight_run* run = nullptr) {
  // A wire without a shape, or whose first shape has no layer name, produces no record at all.
  const shape_typ* first = wire->shape;
  if (!first || !shape_layer_name(first)) return;
  // For a run the single piece only borrows the path the run owns, so the run has to outlive this
  // call.
  const std::vector<wire_piece> pieces =
      run ? std::vector<wire_piece>{{run->path.get(), nullptr, true}} : written_wire_pieces(wire);
  const term_typ* from = run ? run->from : wire->from;
  const term_typ* to = run ? run->to : wire->to;
  for (size_t i = 0; i < pieces.size() && !w.failed; ++i) {
    const shape_typ* s = pieces[i].first;
    w.put("   (wire ");
    bool skipped = false;
    write_shape_descriptor(w, s, &skipped);
    const int turret = static_cast<int>((wire->kind & wire_flags::kTurretMask) >> wire_flags::kTurretShift);
    // The surrounding block already names the net; the record repeats it only for a wire that has
    // a turret, is fixed or carries a data index.
    if (wire->net_ && (turret || wire->fixed() || has_data_index(wire)))
      w.put("\n     (net %s )", design_name_text(wire->net_->name).c_str());
    w.put("\n    (connect");
    // Where the chain is cut the pieces meet at no terminal.
    if (i == 0) put_terminal(w, from);
    else w.put(" (terminal wire)");
    // Only the outer ends carry the real terminals. With three pieces the connections read
    // from-wire, wire-wire and wire-to.
    if (i + 1 < pieces.size()) w.put(" (terminal wire)");
    else put_terminal(w, to);
    w.put(")");
    if (turret) w.put("\n    (turret %d)", turret);
    if (has_data_index(wire)) w.put("\n    (data_index %d)", data_index_of(wire));
    write_type_attrs(w, wire->attributes);
    w.put("\n   )\n");
  }
}

void write_structure_out(file_writer& w) {
  w.put("  (structure_out\n");
  auto planes_above = [&w](int below) {
    for (int p = 1; p <= plane_layer_count; ++p) {
      const layer_typ* plane = plane_layer(p);
      if (plane && plane->plane_below_layer == below)
        w.put("   (layer %s (type power)\n   )\n", design_name_text(plane->name).c_str());
    }
  };
  // Planes with no signal layer over them carry 0 and go first; the others follow the signal layer
  // whose number they hold. A plane with value 2 is thus listed straight after layer 2, which
  // keeps the list in stacking order.
  planes_above(0);
  for (int z = 1; z <= design_layer_count; ++z) {
    if (const layer_typ* l = layer_record(z)) w.put("   (layer %s (type signal)\n   )\n", design_name_text(l->name).c_str());
    planes_above(z);
  }
  if (route_controls.roundoff_rotation) w.put("   (control\n     (roundoff_rotation on)\n   )\n");
  w.put("  )\n");
}

// Every padstack some via uses, so that the file is whole for the host.
namespace {

// An array in use: its configuration, each row of cuts (one direction per
// array) and its pads.
void write_array_image(file_writer& w, const padstack_typ* a) {
  // The padstack must be an array instance: va_instance is followed without a test. The caller
  // takes its arrays from a template's va_instances list.
  const via_array_instance_typ& dims = *a->va_instance;
  w.put("  (via_image %s ", design_name_text(a->name).c_str());
  write_via_array_config(w, a);
  w.put("\n");
  const via_cut_typ* cut = a->array_base && a->array_base->va_template ? a->array_base->va_template->cuts : nullptr;
  for (const via_array_cut_row& row : dims.cut_rows) {
    // row.cut is a position counted from 0, used both in the template's linked list and in
    // dims.cuts. A value of 2 follows two links. If the list is shorter, or the cut has no name,
    // the name is made from the two layers, such as "M1_M2".
    const via_cut_typ* c = cut;
    for (int i = 0; c && i < row.cut; ++i) c = c->next;
    const via_array_cut_dims& d = dims.cuts[static_cast<size_t>(row.cut)];
    std::string name;
    if (c && c->name) {
      name = design_name_text(c->name);
    } else {
      const layer_typ* lo = layer_record(row.zlo);
      const layer_typ* hi = layer_record(row.zhi);
      name = design_name_text(lo && lo->name ? lo->name : "") + "_" + design_name_text(hi && hi->name ? hi->name : "");
    }
    w.put("   (cut_array %s %d %d %d %d ", name.c_str(), row.xlo, row.ylo, row.xhi, row.yhi);
    // The last number is the step from one cut to the next, clearance plus size: 30 and 20 give
    // 50. A row with no count in x is taken as vertical.
    if (row.count_x > 0) w.put("horizontal %d %d)\n", row.count_x, d.clear_x + d.size_x);
    else w.put("vertical %d %d)\n", row.count_y, d.clear_y + d.size_y);
  }
  // The pads: the cuts are the rows above.
  for (const shape_typ* s = a->shapes; s && !w.failed; s = s->next) {
    bool pad = false;
    // A shape counts as a pad when its lowest layer is one that some cut of the array connects to;
    // other shapes are passed over.
    for (const via_array_cut_dims& d : dims.cuts) pad = pad || s->zlo == d.connect1 || s->zlo == d.connect2;
    if (!pad) continue;
    w.put("   (shape ");
    write_shape_descriptor(w, s, nullptr);
    w.put(")\n");
  }
  w.put("  )\n");
}

}  // namespace

void write_library_out(file_writer& w, int flags) {
  w.put("  (library_out\n");
  // The padstacks as the vias are written: a stack written as one micro
  // via uses the micro via's.
  std::unordered_set<const padstack_typ*> used;
  // First pass: collects the padstacks in use over ordinary and special nets. The set serves only
  // for lookup, and the output below follows the library's own list, so the hash order does not
  // show in the file.
  for (net_typ* first : {net_typ::firstNet(), first_special_net()})
    for (net_typ* n = first; n; n = n->next) {
      const micro_via_stacks stacks = find_micro_via_stacks(n, flags);
      for (term_typ* t = n->first_term; t; t = t->pterm) {
        if (!t->isVia() || stacks.skips(t)) continue;
        // A via that stands for a whole stack is written with the stack's padstack, so that one is
        // recorded in place of the via's own.
        const padstack_typ* written = stacks.padstack_for(t);
        if (written || t->p_pads) used.insert(written ? written : t->p_pads);
      }
    }
  for (padstack_typ* p = first_padstack(); p && !w.failed; p = p->next) {
    // A template is not written itself; its instances that some via uses are.
    if (p->va_template) {
      for (const padstack_typ* a = p->va_instances; a && !w.failed; a = a->va_instance->next)
        if (used.count(a)) write_array_image(w, a);
      continue;
    }
    if (!used.count(p)) continue;
    w.put("  (%s %s \n", is_ic_mode() ? "via_image" : "padstack", design_name_text(p->name).c_str());
    for (const shape_typ* s = p->shapes; s && !w.failed;) {
      w.put("   (shape ");
      s = write_shape_descriptor(w, s, nullptr);
      w.put(")\n");
    }
    w.put("  )\n");
  }
  if ((flags & write_flags::kVirtualPins) && design_has_virtual_pins) {
    auto each_virtual_pin = [&w](net_typ* n) {
      std::vector<const term_typ*> pins;
      for (const term_typ* t = n->first_term; t; t = t->pterm)
        if (t->isVirtualMember() && t->name()) pins.push_back(t);
      // The chain can only be followed forward, so the pins are gathered first and then written
      // from its far end.
      for (auto it = pins.rbegin(); it != pins.rend(); ++it)
        w.put("   (virtual_pin %s)\n", design_name_text((*it)->name()).c_str());
    };
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) each_virtual_pin(n);
    for (net_typ* n = first_special_net(); n; n = n->next) each_virtual_pin(n);
  }
  w.put("  )\n");
}

// In the order they were defined, so that a read brings them back as they
// were (the net keeps the newest first and the reader puts each in front).
void write_port_texts(file_writer& w, const net_typ* n) {
  std::vector<const port_typ*> ports;
  for (const port_typ* p = net_ports(n); p; p = p->next) ports.push_back(p);
  for (auto it = ports.rbegin(); it != ports.rend(); ++it) {
    const port_typ* p = *it;
    const layer_typ* lo = layer_record(p->zlo);
    const layer_typ* hi = layer_record(p->zhi);
    w.put("   (port_texting %s %d %d %s", design_name_text(p->name ? p->name : "").c_str(), p->x, p->y,
          design_name_text(lo && lo->name ? lo->name : "").c_str());
    // The second layer is given only when the port spans more than one.
    if (p->zhi != p->zlo) w.put(" %s", design_name_text(hi && hi->name ? hi->name : "").c_str());
    w.put(")\n");
  }
}

// Wires count as well, so a net with wires but no terminals still passes.
bool net_has_terminals(const net_typ* n) { return n->first_term != nullptr || n->first_wire != nullptr; }

// The "(net" block is opened on demand. An ordinary net with no object filter gets its block at
// once, even if nothing follows; a special or filtered net gets one only when a first record
// passes. Code that adds records here has to call open_block before writing, or the text lands
// outside the net.
void write_net_out(file_writer& w, net_typ* n, int flags, bool special) {
  std::vector<wire_typ*> wires;
  for (wire_typ* x = n->first_wire; x; x = x->next_in_net) wires.push_back(x);
  std::vector<term_typ*> terms;
  for (term_typ* t = n->first_term; t; t = t->pterm) terms.push_back(t);
  const bool filtered = flags & (write_flags::kSelectedOnly | write_flags::kProtected | write_flags::kUnprotected);
  bool open = false;
  auto open_block = [&]() {
    if (open) return;
    open = true;
    // The keyword in lower case: the importers of other editors take no
    // other (the reader matches either).
    w.put("   (net %s \n", design_name_text(n->name).c_str());
    if (special) w.put("   (unassigned)\n");
  };
  if (!filtered && !special) {
    open_block();
    if (is_ic_mode()) write_port_texts(w, n);
  }
  n->rebuildTermLinks();
  // Without the merge flag the result is empty, so the lookups in merged and heads below find
  // nothing and the wires are written one by one.
  const straight_runs runs = (flags & write_flags::kMergeStraightPaths)
                                 ? find_straight_runs(std::vector<wire_typ*>(wires.rbegin(), wires.rend()), flags)
                                 : straight_runs{};
  for (auto it = wires.rbegin(); it != wires.rend() && !w.failed; ++it) {
    wire_typ* x = *it;
    if (x->state() == WIRE_DELETED || !x->shape) continue;
    // Tested before the block is opened, so a wire that would give no record does not leave an
    // empty net behind.
    if (written_wire_pieces(x).empty()) continue;
    if (!passes_object_filter(flags, x->isSelected(), x->fixed())) continue;
    // The head of a run writes the joined path for the wires merged into it. If A heads a run over
    // B and C, A gives one record and B and C are skipped here.
    if (runs.merged.count(x)) continue;
    open_block();
    const auto run = runs.heads.find(x);
    if (run != runs.heads.end()) write_route_wire(w, x, &run->second);
    else if (is_bond_wire(x)) write_bond_record(w, x, true);
    else write_route_wire(w, x);
  }
  // Global wiring is left out for special nets and whenever an object filter is set.
  if ((flags & write_flags::kGWires) && !special && !filtered)
    for (const wire_typ* x : wires) {
      if (x->state() == WIRE_DELETED || !x->gpaths) continue;
      open_block();
      write_gwire(w, global_wire_of_connection(x), n->name ? n->name : "", "    ");
    }
  // Uses the same flags as write_library_out. Different flags could make a via name a padstack
  // that the library part did not list.
  const micro_via_stacks stacks = find_micro_via_stacks(n, flags);
  for (auto it = terms.rbegin(); it != terms.rend() && !w.failed; ++it) {
    term_typ* t = *it;
    if (stacks.skips(t)) continue;
    // Any wiring type bit protects a terminal for the filter, just as being fixed does.
    const bool protected_term = t->fixed() || (t->ttype & wiring_attr::kTypeBits);
    if (!passes_object_filter(flags, t->isSelected(), protected_term)) continue;
    // With kSelectedOnly a wire terminal does not come in here but goes on to the via test.
    if ((t->flags2 & term_flags2::kWireTerm) && !(flags & write_flags::kSelectedOnly)) {
      open_block();
      w.put("   (wire ");
      write_area_shapes(w, t->shape);
      write_area_type(w, terminal_wiring_word(t));
      write_io_port_clause(w, t);
      w.put("\n   )\n");
    } else if (t->isVia() && !(t->ttype & term_type::kConductor)) {
      open_block();
      write_via_record(w, t, (flags & write_flags::kVirtualPins) != 0, stacks.padstack_for(t));
    }
  }
  // The block names the net: its notch fills go without their own.
  if (is_ic_mode() && n->fill_pin && !(flags & write_flags::kSelectedOnly) && !w.failed) {
    open_block();
    write_filler_records(w, n, false);
  }
  if (is_ic_mode() && !w.failed) {
    // The record names its net, as the wiring reader needs it to.
    bool any = false;
    // Looks ahead for a supply pin, so that the block is not opened for a net that has none. The
    // virtual pins below are handled the same way.
    for (const term_typ* t = n->first_term; t && !any; t = t->pterm)
      any = t->isPinOrSmd() && terminal_wiring_marks(t).supply;
    if (any) {
      open_block();
      write_supply_pins(w, n, flags);
    }
  }
  if ((flags & write_flags::kVirtualPins) && !special) {
    bool any = false;
    for (const term_typ* t = n->first_term; t && !any; t = t->pterm)
      any = t->node() == XYZ && t->isVirtualMember() && design_has_virtual_pins;
    if (any) {
      open_block();
      write_virtual_pins(w, n, flags, "   ");
    }
  }
  if (open) w.put("   )\n");
}

void write_network_out(file_writer& w, int flags) {
  w.put("  (network_out\n");
  if (flags & write_flags::kNetworkOnly) w.put("# Network-only routes file created by %s\n", version_line());
  for (net_typ* n = net_typ::firstNet(); n && !w.failed; n = n->next) {
    // The changed filter applies to ordinary nets only; the special nets below are written
    // whatever their mark.
    if ((flags & write_flags::kChangedOnly) && !(n->flags & net_flags::kChanged)) continue;
    if (!net_has_terminals(n)) continue;
    write_net_out(w, n, flags, false);
  }
  for (net_typ* n = first_special_net(); n && !w.failed; n = n->next) {
    bool any = false;
    // A special net is worth a block only if it has a live wire with a shape, a wire terminal or a
    // via. Deleted wires do not count.
    for (wire_typ* x = n->first_wire; x && !any; x = x->next_in_net) any = x->shape && x->state() != WIRE_DELETED;
    for (term_typ* t = n->first_term; t && !any; t = t->pterm) any = (t->flags2 & term_flags2::kWireTerm) || t->isVia();
    if (any) write_net_out(w, n, flags, true);
  }
  w.put("  )\n");
}


}  // namespace

int write_routes_header(FILE* stream, int flags) {
  file_writer w{stream};
  // This form is the net part alone, without the "(routes" frame, resolution, parser settings,
  // layers or library.
  if (flags & write_flags::kNetworkOnly) {
    write_network_out(w, flags);
    return w.failed ? 1 : 0;
  }
  w.put(" (routes \n");
  w.put("# Routes file created by %s\n", version_line());
  w.put("  (resolution %s %d)\n", master_unit_name(), master_resolution());
  // The parser settings go to the stream directly, not through w, so a failure there has to be
  // copied into w.failed to stop the loops that follow and reach the result.
  if (!w.failed && write_routes_parser(stream) != 0) w.failed = true;
  write_structure_out(w);
  // Padstacks come before the nets, so a reader has met them by the time a via names one.
  write_library_out(w, flags);
  write_network_out(w, flags);
  if (flags & write_flags::kTestPoints) write_test_point_list(w, flags, "   ");
  w.put(" )\n");
  return w.failed ? 1 : 0;
}

int write_routes_file(const char* name, int flags) {
  // The name set at startup takes the place of the built-in default. The pointer refers to the
  // string inside startup, which must not change during the call.
  const char* default_name = startup.wires_output_name.empty() ? "$/design.rte" : startup.wires_output_name.c_str();
  return write_named_file(
      name, default_name, false, [flags](FILE* f) { return write_routes_header(f, flags); }, "infoWriteFile",
      "Routing");
}

int save_routes(const char* name, int flags) {
  if (write_routes_file(name, flags) != 0) {
    emit_message("errWriteFile", name ? name : "");
    return 1;
  }
  route_file_written = true;
  write_route_descriptor_file(current_output_file_name());
  // Done only once the file is written: after a failed write the marks survive, and the next
  // changed-only write still includes those nets. Only ordinary nets are cleared, the same ones
  // write_network_out tests.
  if (flags & write_flags::kResetChanged)
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->flags &= ~net_flags::kChanged;
  return 0;
}

int write_route_descriptor_file(const char* name) {
  if (startup.route_file_wanted.empty() || !name || !*name) return 0;
  auto& list = route_files();
  // Saving again to the latest file changes nothing in the list, so the descriptor is not
  // rewritten.
  if (!list.empty() && list.back() == name) return 0;
  // An earlier entry of the same name is blanked and the name added at the end. Writing a, b and
  // then a again leaves "", b, a, and the descriptor lists b, a.
  for (std::string& entry : list)
    if (entry == name) entry.clear();
  list.emplace_back(name);
  return write_named_file(
      startup.route_file_wanted.c_str(), "$/design.rtd", true,
      [&list](FILE* f) {
        file_writer w{f};
        for (const std::string& entry : list)
          if (!entry.empty()) w.put("%s\n", entry.c_str());
        return w.failed ? 1 : 0;
      },
      nullptr);
}

// Reports by message when it answers true, so calling it twice in that state gives the message
// twice.
bool no_route_written_check() {
  if (startup.route_file_wanted.empty() || route_file_written) return false;
  emit_message("noRouteWritten");
  return true;
}

void reset_route_file_list() { route_files().clear(); }
