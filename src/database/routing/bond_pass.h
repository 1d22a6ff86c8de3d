// The wirebond pass: bonds the pins of a die to bond pads.  A die that has
// bond pads gets each pin that still needs a connection bonded to the best
// free pad; a die without pads gets pads made in strips round it, one beside
// each pin, free of the copper already there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct place_typ;
struct term_typ;
struct wire_typ;

// What the "wirebond" command names: the dies to treat (none: the selected
// components, or every one), and the padstacks of the pads to make with
// their bond distances (how far from the pin row a pad may lie).
struct bond_request {
  std::vector<std::string> components;
  std::vector<std::pair<std::string, int32_t>> padstacks;
  // Whether a free bond pad of a die meets other copper when the pass
  // starts: such a pad is left out as metal.  None: every free pad is
  // offered.
  std::function<bool(term_typ*)> pad_in_conflict;
};

struct bond_pass_counts {
  int attempts = 0;
  int bonds = 0;
};

// Runs the pass and reports its attempts, bonds, failures and the design's
// via count (infoSuccFail).
bond_pass_counts wire_bond_pass(const bond_request& request);

// -- the steps, for their tests -------------------------------------------------------

// The best free pad of the list for the pin (the nearest, weighing the
// distance across a wide or tall pin's long side double, that crosses the
// fewest of the given bond wires); none when no pad is free.
term_typ* choose_bond_pad(const term_typ* pin, const std::vector<term_typ*>& pads,
                          const std::vector<wire_typ*>& bond_wires);
// Re-bonds crossing bond wires of the list crosswise until none crosses (at
// most five sweeps); returns the number of swaps.
int untangle_bond_wires(std::vector<wire_typ*>& bond_wires);
// Whether the segments a-b and c-d meet; two segments on one vertical or one
// horizontal line do not count.
bool bond_segments_cross(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy, int32_t dx,
                         int32_t dy);

// A free rectangle of places for a pad's centre.
struct bond_piece {
  int32_t xlo, ylo, xhi, yhi;
};
// Takes the box out of every piece it overlaps; the parts outside it stay.
// Across-first: the pieces are cut at the box's bottom and top first (the
// order of a horizontal layer), else at its left and right first.
void cut_bond_pieces(std::vector<bond_piece>& pieces, const bond_piece& box, bool across_first);
