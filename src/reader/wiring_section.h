// The wiring of a design: the (wiring ...) section of a design or session
// and the wires file, which may also hold (gwiring ...) and (routes ...)
// bodies.  Read wiring becomes database records at once: a path a wire of
// its net, an area a METAL terminal of its net, a via a VIA terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/test_point_list.h"

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;
struct image_typ;

// Reading options of the read command.
namespace wiring_read_options {
constexpr int kIgnoreNets = 0x40;    // wires and vias stay on the current net
constexpr int kOnlyTyped = 0x400;    // keep only objects with a type or attribute
constexpr int kOnlyUntyped = 0x800;  // keep only objects without one
constexpr int kResetChanged = 0x20;  // a routes read clears the nets' routing-changed marks
}  // namespace wiring_read_options

// The type and attribute word of wires, vias and wiring terminals.
namespace wiring_attr {
constexpr uint32_t kFanout = 0x1;
constexpr uint32_t kSoft = 0x4;
constexpr uint32_t kBus = 0x8;
constexpr uint32_t kProtect = 0x10;
constexpr uint32_t kRoute = 0x20;
constexpr uint32_t kFix = 0x40;
constexpr uint32_t kFiller = 0x800;
constexpr uint32_t kJumper = 0x2000;
constexpr uint32_t kViaAtSmd = 0x4000;
constexpr uint32_t kDiode = 0x10000;
constexpr uint32_t kTie = 0x20000;
constexpr uint32_t kTest = 0x40000;
constexpr uint32_t kTypeBits = kFix | kRoute | kProtect | kSoft;
}  // namespace wiring_attr

// The section of a design after "(wiring"; at_end_of_design: the design had
// no wiring section and this call comes after its last section (only a -w
// wires file is read then).  0, or 1 after the report.
int read_wiring_section(bool at_end_of_design);
// The elements of a wiring body up to its ")", with the summary.
int read_wiring_body(int options, bool io_ports_only);
// An area drawn as a polygon is copper over its whole inside: its pieces go
// ahead of its border, as a plane's do, so that the checker and the router
// meet the copper inside it and not only its edges (the writers write the
// border alone).  False when a polygon gave no pieces; the chain is then
// left as it was.
bool split_polygon_areas(shape_typ** shapes);
// Ties the ends of the paths just read, which have none yet, to the
// terminals at them; a body or routes file ends with it.
void tie_read_wire_ends();
// For each point on a layer, the pin or via of the net whose copper holds
// it, nearest centre first; none where no pad holds it.  Ends that meet
// inside a pad are read as tied to the pad, and a junction made elsewhere
// inside one is asked the same, so that the wiring reads back as made.
struct layer_point {
  int32_t x = 0, y = 0;
  int layer = 0;
};
std::vector<term_typ*> pads_holding(net_typ* net, const std::vector<layer_point>& points);
// The nets and their terminals as read: the junctions that tying the wire
// ends made are the wiring's, not terminals the file gave.
void count_read_nets_and_terminals(int* nets, int* terminals);
// One (wire ...) after "wire"; net overrides the nets named in it.
int read_wire(net_typ* net, int options, bool io_ports_only);
// One (via ...) after "via"; image: the image being defined, or none.
int read_via(net_typ* net, image_typ* image, int options);
// The rest of a (va_config rows columns ...) list after its keyword: the
// padstack becomes the via array of those dimensions (a via or pin entry
// named name).  1 with the reason reported when none can be made.
int read_va_config(struct padstack_typ** pad, const std::string& name);
// (virtual_pin name [x y | (position x y [(radius r)])] {(net n)}) after its
// keyword: the net's virtual pin of that name, found (and moved) or made.
int read_wiring_virtual_pin();
// (test_points ...) after its keyword.
int read_test_points(int options);
// (supply_pin ...) after its keyword.
int read_supply_pin(int options);
// (bond <component>-<pin> <padstack> <x> <y> <side> <angle>): the pin is
// bonded to the component's bond pad at the point.
int read_bond();
// (port_texting name x y layer [layer]) after its keyword (routes files):
// a port text of the net, or only checked without a net.
int read_port(struct net_typ* net);
// A wires file: its (wiring ...), (gwiring ...) and (routes ...) bodies.
// 0 when every body was read.
int read_wires_file(const char* path, int options, bool io_ports_only);
// Before a wires file is read into a loaded design: the wires present now
// are marked so that what the file repeats is recognised.
void mark_wires_before_read();
// The same for one net, added to what is already noted.
void mark_net_wires_before_read(net_typ* net);
// After the read: what was marked is forgotten.
void forget_wires_before_read();
// Set while a design or a session is read (not a wires file or a command).
void set_reading_design(bool on);
bool reading_design();
// Set while the base design of a session is read: its wiring is skipped.
void set_reading_session_base(bool on);
bool reading_session_base();

// The whole type and attribute word of a via or wiring terminal.
uint32_t terminal_wiring_word(const term_typ* term);
// The net a shield wire shields, or none.
net_typ* shielded_net_of(const wire_typ* wire);
// The wire shields no net any more: it lost its shield role.
void forget_shielded_net(const wire_typ* wire);


// Forgets the reader's own records (a new design).
void reset_wiring_reader();
