// The edge ranges of the blocks before the rounds: the windows of the
// spots of each soft pin, joined per side and layer, along which the
// blocks' own keepouts are cut open so that the pins can be placed and
// reached there.
#pragma once

#include <cstdint>
#include <vector>

#include "database/ic/pin_opt_records.h"
#include "geometry/box.h"

struct place_typ;
struct term_typ;

// One interval of one side on one layer, with the spot that made it.
struct PinOptEdgeRange {
  box_typ box;
  PinOptSpot spot;
  int32_t side = 0;
  int32_t layer = 0;
  int32_t start_margin = 0, end_margin = 0;
  bool usable = true;
  // The terminal whose spot made the range.
  term_typ* owner = nullptr;
};

// The window of a spot: along the side the spot's extent widened by the
// smaller of the pin offset (less one) and the larger of the default
// clearance and the side's pin pitch; across it the spot widened by the pin
// offset less one and, with reach_edge, carried out past the nearest outline
// edge of the side. False for an empty window.
bool pinopt_spot_window(const PinOptSpot& spot, PinAssignment& block, bool reach_edge, box_typ& box,
                        int32_t& margin);

// Offers the spot's window to the side's ranges: widens a range on the same
// layer that it overlaps, else puts a new one first. True when the spot had
// no window or was merged.
bool pinopt_add_edge_range(std::vector<PinOptEdgeRange>& ranges, term_typ* owner, const PinOptSpot& spot,
                           PinAssignment& block);

// Cuts the keepout between the terminal (its first shape only, or all of
// them) and the nearest outline edge of its block that its box faces.
void pinopt_cut_toward_boundary(place_typ* component, term_typ* terminal, bool first_only);

// The range's box cut out of the keepouts on its layer.
void pinopt_cut_range_keepouts(place_typ* component, const PinOptEdgeRange& range);

// Every component's ranges made and its keepouts cut where pins will go.
void pinopt_prepare_components();
