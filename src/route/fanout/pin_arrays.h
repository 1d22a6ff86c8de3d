// How a component's pads sit: the grid of their columns and rows, the side
// each pad may leave by, and whether the pads form a ball-grid array whose
// balls are escaped by a fixed dog-bone between four balls.
#pragma once

#include <cstdint>
#include <vector>

struct place_typ;
struct term_typ;

// Side-exit bits: top, bottom, right, left, up, down.
namespace side_exit {
constexpr int kTop = 1, kBottom = 2, kRight = 4, kLeft = 8, kUp = 16, kDown = 32;
constexpr int kAll = 63;
constexpr int kHorizontal = 60, kVertical = 51;
}  // namespace side_exit

// The pad side crossed heading in the direction (north, south, east, west):
// a wire heading east leaves by the pad's right side, enters by its left
// (the reversed direction); 0 for any other direction.
int side_of_direction(int dir);

// The distinct x values of the pads (columns) and y values (rows), sorted,
// with the number of pads on each.
struct pad_grid {
  std::vector<int32_t> columns, rows;
  std::vector<int> column_count, row_count;
  int column_of(int32_t x) const;
  int row_of(int32_t y) const;
};

// A pin on the first or the last layer only, all of whose shapes are
// circles or squares.
bool is_simple_pad(const term_typ* pin);
pad_grid build_pad_grid(const place_typ* component, bool simple_only);

// The exits a pad keeps by its place in a grid of the given columns and
// rows (ix, iy its column and row); two_pad_rule: the two-pad cases apply.
int discrete_side_exits(int columns, int rows, int ix, int iy, bool two_pad_rule);

// A component whose simple pads form a regular array.
struct pin_array {
  pad_grid grid;
  int32_t centre_x = 0, centre_y = 0;
};
// The array of the component's pads, or false when they form none.
bool detect_pin_array(const place_typ* component, pin_array* out);
// The ring of a ball (1 for the outer ring).
int array_ring(const pin_array& a, const term_typ* pin);
// Half the spacing to the neighbouring column or row on each side (a side
// with no neighbour takes the opposite one).
struct array_half_distances {
  int32_t up = 0, down = 0, right = 0, left = 0;
};
// Half the free distance to the nearest ball of the component on the
// pin's layer above, below, right and left of it (a side with none takes
// the smallest of the others), and whether the four agree within a tenth
// of the pad: only then does the fixed dog-bone fit between four balls.
bool array_spacing_ok(const pin_array& a, const term_typ* pin, array_half_distances* out);

// A part turned by an angle that is not a multiple of a quarter: its rows
// run across the board's axes, so the board's sides tell nothing of where
// its pads lead out.
bool turned_off_axis(const place_typ* component);
// One side a pad of such a part may leave by: a side of the part's own
// frame (side_exit bits before the turn), the board direction it leads
// in, how far the pad reaches that way from its centre, and whether it
// leads away from the centre of the part's pads.
struct turned_exit {
  int bit;
  double ux, uy;
  int32_t half;
  bool outward;
};
// The sides of such a pad by its place in the grid the part's pads form
// in the part's own frame, as for a part on the axes; empty for a pad of
// a part on the axes or of one with fewer than three rows each way, and
// on a board without plane layers.
std::vector<turned_exit> turned_pad_exits(const term_typ* pin);
// The ways such a pad leaves by under the board sides `mask` keeps: each
// turned way whose board sides it leans to all stay open.  A pad whose
// place in the board-axis pad grid closes every turned way (the end of a
// row at a corner the turn points outwards, the first or last of the
// grid's columns or rows) leaves instead straight along that grid line,
// away from the part, where `mask` keeps that side (its bit the board's
// side).  Empty for a pad that takes the board's sides.
std::vector<turned_exit> turned_exits_within(const term_typ* pin, int mask);

// The sides the pad's "exit_direction" property lets it leave by (all when
// it has none).
int exit_direction_mask(const term_typ* pin);
// The same of an image's own pin, in the image's frame.
int image_pin_exit_direction_mask(const term_typ* image_pin);
// Whether the pad's exit rules forbid leaving it northwards (1), southwards
// (2), eastwards (3) or westwards (4).
bool pin_exit_blocked(const term_typ* pin, int side);
// The sides a pad may leave by: those of its property, narrowed for a
// surface-mount pad the property leaves open by its place in its
// component's pad grid ("discrete_side_exit_cost" 0 leaves two-pad parts
// open).
int pad_exit_mask(const term_typ* pin);
// The sides the pad's "exit_direction" property opens, as exit_direction_mask
// but kept between asks.
int designer_exit_mask(const term_typ* pin);
// Narrows the exits towards a neighbour at (dx, dy) from the pin that the
// pad will share its via with: a neighbour mostly to one side keeps the
// exits of that axis (only the one towards it when still open), and the
// exit pointing away from it goes in every case; a narrowing that would
// leave the pad no side keeps its own.
int exits_towards_neighbour(int mask, int64_t dx, int64_t dy);
// Narrows the exits so that the escape does not leave away from the far
// end (dx, dy from the pin) of a connection under a length rule.
int exits_towards_partner(int mask, int64_t dx, int64_t dy);
