// State of the design file reader that other subsystems read, and the state
// that its section readers share while a design is read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "geometry/box.h"

struct net_typ;
struct shape_typ;
struct term_typ;

// Set while reading a layer pair whose type is "tandem" or "coax".
extern bool tandem_pair_flag;
// While a read with the option "quick" runs, zoning widens its changed area.
extern bool quick_read_active;
extern box_typ quick_read_box;
// The host CAD system named in the design file's parser section, or none.
extern const char* host_cad_name;
// Set when the design holds device-level inter-layer rules.
extern bool ic_interlayer_rules_byte;
// The number of pins the design file put in more than one net.
extern int pins_in_two_nets;
// The errors of the current read (names that cannot be found or used), the
// terminals of all nets after it, and whether the lookups stay quiet.
extern int reader_error_count;
extern int reader_term_count;
extern bool reader_quiet;

// How far the design read has come: 0 nothing, 1 resolution, 2 structure,
// 3 placement, 4 library checked, 5 network read or the read finished.
extern int design_read_stage;

// The net that the network, route and wiring readers are filling.
net_typ* reader_current_net();
const char* reader_current_net_name();
// The nets the reader made, in reading order.
std::vector<net_typ*>& reader_nets();

// The precision grid of the wiring reader (1 when none) and its rounding
// offset, half the grid.
extern int32_t precision_grid;
extern int32_t precision_offset;

// A circle-decomposition tolerance given on the command line in user units
// waits here until the first resolution or unit statement; then it becomes
// circle_tolerance in database units.
extern double pending_circle_tolerance;
extern int32_t circle_tolerance;

// Whether the wiring reader takes shapes other than paths from wires files.
extern bool read_non_path_in_wires_file;

// Set when a change definition of an image changed its identical pins.
extern bool identical_pins_changed;

// The number of the last "sp_net" the reader made.
extern int sp_net_count;
// A net "sp_net<n>" (numbered from 1 in creation order), special and
// skipped, on the special-net list; with append, special only and at the
// end of the design's net list instead.
net_typ* create_sp_net(bool append = false);
// A new sp_net and, for owner kind 4 (a via) or 6 (a keepout or a plane
// area), a METAL or AREA terminal at the centre of the shape's box on the
// shape's layers.  The terminal, or none; the net through out_net.
term_typ* make_centre_terminal(const shape_typ* shape, int owner_kind, net_typ** out_net);

// The rule-kind marks: one bit per kind of rule present, among the rules the
// design file gave (its readers set them) and among those given by the
// rule, circuit and define commands.  The design marks start unknown (-1)
// until a design is read, so that the start-up does not report a design
// without rules before anything has looked at its rules.
struct rule_kind_marks_typ {
  long long design = -1;
  long long command = 0;
};
extern rule_kind_marks_typ rule_kind_marks;
namespace rule_kind_bits {
constexpr long long kLayerAndPcb = 1;
constexpr long long kNet = 1 << 1;
constexpr long long kFromTo = 1 << 2;
constexpr long long kPadstack = 1 << 3;
constexpr long long kImage = 1 << 4;
constexpr long long kComponent = 1 << 5;
constexpr long long kLayerRule = 1 << 6;
constexpr long long kClass = 1 << 7;
constexpr long long kGroup = 1 << 8;
constexpr long long kClassPair = 1 << 9;
constexpr long long kRegion = 1 << 10;
constexpr long long kClassVia = 1 << 11;
constexpr long long kClassLayer = 1 << 12;
constexpr long long kNetVia = 1 << 13;
constexpr long long kNetLayer = 1 << 14;
constexpr long long kGroupVia = 1 << 15;
constexpr long long kGroupVia2 = 1 << 16;
constexpr long long kGroupLayer = 1 << 17;
constexpr long long kGroupLayer2 = 1 << 18;
}

// Forgets everything of the previous read (a new load).
void reset_reader_state();
// Counts the reads reset_reader_state began: what is reported once "a read"
// is reported again in the next one.
extern unsigned design_read_serial;

// The quote character names are written with ('"' when the design set none).
char design_quote_char();
// The write flags the design's routes_include entry gives.
int design_routes_include();
// The "  (parser ...)" section of a routes file: host system, constants and
// write resolution.  0, or 1 when a write failed.
int write_routes_parser(FILE* stream);
