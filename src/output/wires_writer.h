// The wires file: every net's wires, wiring areas and vias, the test points
// and the wires of special nets in the "(wiring" syntax that the wiring
// reader reads back; also the body of a session written with its wiring,
// and the router's autosave and bestsave files.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;
struct file_writer;

// The write wire command's entry: writes the file and reports a failure
// with errWriteFile.  0 on success (also when declined), 1 on failure.
int write_autosave_wires(const char* name, int flags);
// The file: frame, body, gwiring body with 0x80, infoWriteFile "Wiring".
int write_wiring_file(const char* name, int flags);
// The "(wiring" body; 0, or 1 when a write failed.
int write_wiring(FILE* stream, int flags);
// The "(gwiring" body of the connections' gpaths and of the read global
// wires no connection took; 0 or 1.
int write_gwiring_file(FILE* stream);

// -- what the routes and session writers share -------------------------------------------
// The name as the design file would hold it: quoted when it holds a
// delimiter or a blank.
std::string design_name_text(const char* name);
// The same text without a copy of a name that needs no quotes: the name
// itself, or the quoted form held in quoted.
const char* design_name_chars(const char* name, std::string& quoted);
// The layer name of a shape ("signal" for the whole stack), or none when
// the shape lies on a range that has no name.
const char* shape_layer_name(const shape_typ* shape);
// One shape descriptor of a terminal or padstack shape chain starting at
// shape (a polygon's edges or a path's segments together); the shape after
// the descriptor.  skipped is set when nothing was written.
const shape_typ* write_shape_descriptor(file_writer& w, const shape_typ* shape, bool* skipped);
// A wiring area's shapes, one descriptor after another: an outline split
// into pieces is written as the outline alone.
void write_area_shapes(file_writer& w, const shape_typ* shapes);
// "(va_config rows columns [horizontal|vertical] [(cut_size x y)]
// [(cut_overhang ...)]) " of a via array instance padstack.
void write_via_array_config(file_writer& w, const struct padstack_typ* pad);
// One "(gwire ...)" with its gpaths and ends, each line after indent; a
// global wire without gpaths writes nothing.
void write_gwire(file_writer& w, const struct global_wire_record& g, const std::string& net_name, const char* indent);
// The fill pin of a chip net as filler wires, with or without their net
// clause; nothing for a net without one.
void write_filler_records(file_writer& w, const struct net_typ* net, bool with_net);
// The type and attribute clauses of a word ("\n    (type route)" ...).
void write_type_attrs(file_writer& w, unsigned word);
// The type of a wiring area: fix, route, protect or normal.
void write_area_type(file_writer& w, unsigned word);
// "\n    (io_port <kind> <id> <antenna data>)" of an IO-port terminal, with
// its lock and its user properties; nothing for another terminal.
void write_io_port_clause(file_writer& w, const term_typ* t);
// The " (test_points" section, each point after the indent.
void write_test_point_list(file_writer& w, int flags, const char* indent);
// A via record "   (via ...)\n" of the via on its net; with virtual_pins
// a via that is a virtual pin says so.  With written_as the via is written
// with that padstack in place of its own.
void write_via_record(file_writer& w, const term_typ* via, bool virtual_pins,
                      const struct padstack_typ* written_as = nullptr);
// The micro-via replacement switch (set microvia_replace, on at start); it
// acts only while the microvia setting is on too.
extern bool microvia_replace_switch;
// A net's stacks of vias that the wiring files write as one micro via: the
// lowest via of each stack, with the via-list padstack that spans the whole
// stack, and the others of the stack, which are left out.
struct micro_via_stacks {
  std::unordered_map<const term_typ*, const struct padstack_typ*> written_as;
  std::unordered_set<const term_typ*> left_out;
  // Whether the via is not written; the padstack to write it with (none:
  // its own).
  bool skips(const term_typ* via) const { return left_out.count(via) != 0; }
  const struct padstack_typ* padstack_for(const term_typ* via) const {
    const auto it = written_as.find(via);
    return it == written_as.end() ? nullptr : it->second;
  }
};
// The stacks among the net's vias that pass the flags' object filter (none
// unless replacement and microvias are both on).
micro_via_stacks find_micro_via_stacks(const struct net_typ* net, int flags);
// The bond record of a bond wire (the routes file's form when routes is
// set): the pin it bonds and its bond pad's padstack, place and angle.
// Sets the writer's failure when the wire has lost its bond pad.
void write_bond_record(file_writer& w, const wire_typ* wire, bool routes);
// The "(supply_pin component-pin (net ...))" records of the net's pins that
// carry the supply mark and pass the flags' object filter.
void write_supply_pins(file_writer& w, const net_typ* net, int flags);
// The "(virtual_pin name x y (net ...))" records of the net's virtual pins
// that are not vias, each after the indent.
void write_virtual_pins(file_writer& w, net_typ* net, int flags, const char* indent);
// One descriptor's share of a wire's shape chain, from first up to end.
struct wire_piece {
  const shape_typ* first;
  const shape_typ* end;
  bool has_length;
};
// The pieces of the wire that are written, in chain order: none for a wire
// that goes nowhere (unless its ends lie on disjoint layers) or doubles
// back onto a via of its other end, else those that have length.
std::vector<wire_piece> written_wire_pieces(const wire_typ* wire);
// Whether the object passes the write flags' object filter.
bool passes_object_filter(int flags, bool selected, bool protected_object);

// Straight wires that continue each other through vias (the write option
// merge_straight_paths), each run written as the one path it makes: the
// run's first wire in the order given carries the path over the whole run
// and the terminals at its two ends; the wires it took in are left out.
struct straight_run {
  std::unique_ptr<shape_typ> path;
  const term_typ* from = nullptr;
  const term_typ* to = nullptr;
};
struct straight_runs {
  std::unordered_set<const wire_typ*> merged;
  std::unordered_map<const wire_typ*, straight_run> heads;
};
// The runs among the net's wires that are written under the flags.
straight_runs find_straight_runs(const std::vector<wire_typ*>& wires, int flags);
