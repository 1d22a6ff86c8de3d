// Bond wires of chip-on-board designs: a die's pin joined by one straight
// wire to a bond pad on the board.  A bond pad is a terminal of the die
// component's bond-pad list; it is free (node kind VIA, no net) until a
// bond wire reaches it, and then it is an SMD terminal of the pin's net that
// carries the pin's name, so that the connections of the net end at it.
#pragma once

#include <cstdint>

struct net_typ;
struct padstack_typ;
struct place_typ;
struct term_typ;
struct wire_typ;

namespace bond_bits {
// term_typ::flags2: the terminal is a bond pad of its component.
constexpr uint32_t kBondPad = 1u << 30;
// term_typ::flags2: the bond pad stands on a bond site of the component's
// image (made again wherever the component is placed).
constexpr uint32_t kBondSite = 1u << 6;
// wire_typ::kind: the wire is a bond wire (its one end is a bond pad).
constexpr uint32_t kBondWire = 1u << 18;
}  // namespace bond_bits

bool is_bond_wire(const wire_typ* wire);
bool is_bond_pad(const term_typ* term);
// The bond-pad end of a bond wire and its other end (the die's pin); none
// when the wire is not a bond wire or has lost its pad.
term_typ* bond_wire_pad(const wire_typ* wire);
term_typ* bond_wire_pin(const wire_typ* wire);

// A free bond pad of the component at the point, with the padstack's shapes,
// pushed on the component's bond-pad list.  Its shapes are not zoned while
// it is free.  A pad of a component on its back or mirrored takes the
// padstack flipped and mirrored as the component's pins do.
term_typ* new_bond_pad(place_typ* component, padstack_typ* padstack, int32_t x, int32_t y, double rotation,
                       bool flip = false, int mirror = 0);
// Bonds the pin to the pad: the pad joins the pin's net under the pin's
// name, the net's open connections that end at the pin now end at the pad,
// and a one-segment wire joins the pin's centre to the pad's centre on the
// pin's layer.  None when the pin has no net or the pad is bonded already.
// The pad and the wire are zoned when asked (a design being read is zoned
// as a whole afterwards).
wire_typ* make_bond_wire(term_typ* pin, term_typ* pad, bool zone);
// Takes the bond wire away: the net's connections that ended at the pad end
// at the pin again; the pad is freed (or deleted with delete_pad).
void remove_bond_wire(wire_typ* wire, bool delete_pad);
// Removes every bond wire with its pad (of the selected components while
// some are selected; a pad on a bond site of the image stays, free again);
// returns how many went.
int delete_all_wirebonds();
