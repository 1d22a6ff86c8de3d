// The escape of one pin by the maze search: a small window around the pin,
// the search run from the pin's pad on its own layer towards a via site
// that reaches the layers the rule asks for, and the path found drawn as
// the escape wire and its via.  Signal pins escape one of their
// connections; power pins their zero-length stub.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/box.h"
#include "route/fanout/pin_arrays.h"

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Whether a found escape may stay: its far end (none when it has no via)
// and its wire at the pin.
using escape_check = std::function<bool(const term_typ* via, const wire_typ* wire)>;

// What steers the search besides its window: the sides by which the
// escape may leave the pad (side_exit bits), and whether the fanout rule's
// direction and location are kept by the search itself.
struct escape_shaping {
  int exit_mask = side_exit::kAll;
  bool rule_keep_outs = false;
  // How far beyond the pad the search may go (0: as far as the rule lets).
  int32_t reach = 0;
  // The point the search heads for: a via site pays for how far it lies
  // from the pin and off the way from the pin to it.  The pin's own place
  // when not aimed.
  bool aimed = false;
  int32_t target_x = 0, target_y = 0;
  // The fanout pass's costs: moving away from the target costs nothing
  // more than the distance, which leaves the far end to pull the escape,
  // and within a fanout pass the user's cost values come from the pass.
  bool pass_costs = false;
  // Terminals of the pin's net the escape may end on instead of a via site
  // (a neighbour the fanout rule lets it share with); with no_new_via the
  // search places no via and ends only on one of them.
  std::vector<term_typ*> share_targets;
  bool no_new_via = false;
  // The window: the pin's box grown by this (0: as far as the rule lets).
  int32_t window = 0;
  // Moving away from the target costs nothing: the target alone pulls.
  bool free_move_away = false;
  // A box the via is pushed into: a via outside it pays, per side, the
  // fixed cost and twice the cost of moving away per unit beyond it.
  bool via_box = false;
  box_typ box;
  int32_t box_fixed_cost = 0;
};

// Set while a fanout pass of the pass driver runs: the searches of its
// escapes that ask for the pass's costs take the user's cost and tax
// values from the pass's table in force (the pass's steering applied) into
// their own profile.
extern bool escape_reads_pass_costs;
// What an escape's search pays for entering a penalty box: set by the
// fanout pass while its penalty boxes stand (0: the search prices none).
extern int32_t escape_penalty_box_cost;
// With "fanout_bga_mode" 1 to 4 every escape aims at one diagonal quadrant
// of its pin (1 up-right, 2 up-left, 3 down-left, 4 down-right): the escape's
// target leans into it and its via pays to stand anywhere else.  Returns
// whether the quadrant was set (other values leave the escape as it is).
bool aim_at_bga_quadrant(const term_typ* pin, int quadrant);

// The longest escape the pin may have (0 or less: none): the fanout
// rule's, and for a power pin also its net's longest allowed length, the
// shorter when both are set.
int32_t escape_length_limit(const term_typ* pin);

// Searches an escape for the connection of the pin (a connection to
// another terminal, or the pin's own stub) to a via between low and high;
// every other open connection of the pin is then moved onto the via.
// False, with nothing left behind, when no clean escape is found or accept
// refuses the one found.
bool maze_escape_pin(term_typ* pin, wire_typ* connection, int low, int high, const escape_check& accept = nullptr,
                     const escape_shaping& shaping = escape_shaping{});

// The far end of a drawn escape: walks the wires from the pin to the first
// via or junction; none when the escape ends at the pin.
term_typ* escape_end_terminal(term_typ* pin, wire_typ* first);

// The one open connection that joins the pin's side of its net to the via
// (what the via's live wiring and connections reach without the pin):
// the connection an escape sharing that via makes.  None when no
// connection, or more than one, does.
wire_typ* rewire_fanout(term_typ* pin, term_typ* via);
// The open connections of the pin that an escape ending on the shared
// terminal makes: the pin's own stub, and the one rewire_fanout gives for
// a via, else those between the pin and the terminal.
std::vector<wire_typ*> connections_made_by_sharing(term_typ* pin, term_typ* shared);

// The stub search of a test point: the search runs from every pad of the
// net that source lets serve and from every live, unpaired, unfixed wire of
// it to a via site that reaches the layer, no farther than reach from where
// it left; the path found is drawn as the stub and its via.  Answers the
// new via when the drawing is clean and accept keeps it; otherwise nothing
// is left behind and the answer is none.
term_typ* maze_testpoint_stub(net_typ* net, int layer, int32_t reach, const std::function<bool(const term_typ*)>& source,
                              const std::function<bool(term_typ*)>& accept);

// -- fitting a member's stub into a box ------------------------------------------
//
// From the end of a short stub out of a pad, the way on into a box (a
// channel the member must reach) that meets nothing it must not, for wiring
// that leaves a pad beside others.

// Modes of fit_stub_in_box.
namespace stub_fit {
// The box is reached across north or south (0x10) or east or west (0x20).
constexpr int kNorthSouth = 0x10;
constexpr int kEastWest = 0x20;
// The wide mode: the way may go across the stub's direction first.
constexpr int kWide = 12;
// Where no plain way is clean, the way may hug what it met: round it on
// the stub's left (1) or right (2) first, or the shorter side first when
// both are given.
constexpr int kHugSide1 = 0x100;
constexpr int kHugSide2 = 0x200;
constexpr int kHug = kHugSide1 | kHugSide2;
}  // namespace stub_fit

// A chain of PATHs of the wire's width on the stub's layer, owned by the
// wire: a copy of the stub, then the way from its end on straight, or
// turning once, to a point inside the box; none when every such way meets
// another net's copper (the pair's fat terminals do not count) or runs into
// the keep-out box.  With a hug side in the mode, where every such way
// meets something the way goes round it at the clearance (the stub cut
// back where it ran into the room the obstacle needs): first as a hug path
// along the outlines of what it meets, on the side asked for, else across
// to a lane beside it, along, and to the box; given a net to hug, only
// round that net's copper (a member round its partner's pad), and where a
// plain way met anything else there is no way.  The caller owns the chain.
shape_typ* fit_stub_in_box(wire_typ* wire, const shape_typ* stub, const box_typ& box, const box_typ* keepout,
                           int mode, const net_typ* hug_net);
