// The dummy chip: a small, complete IC design derived from a board.  Blocks
// drawn on the design become components of one image each, with the pins
// that fall inside them; the nets between blocks become the chip's network.
// Drawn areas of the other kinds become keepouts, conductors or ground
// planes of the chip.
#pragma once

#include <cstdint>
#include <vector>

struct point_typ;

// Kinds of drawn areas.
enum dummy_area_kind {
  kDummyBlock = 1,
  kDummyKeepoutMetal2 = 2,
  kDummyConductorMetal2 = 3,
  kDummyGroundMetal4 = 4,
  kDummyKeepoutMetal3 = 5,
};

struct dummy_point {
  int32_t x, y;
};

// Adds a drawn area of the kind from the closed outline (the edit area's
// points when none is given: noEditAreaPoints without them).  0 when added.
int add_dummy_area(const std::vector<dummy_point>& outline, int kind);
int add_dummy_area_from_points(const point_typ* first, int kind);
// The number (from 1, in list order) of the first block whose rectangles
// hold the point; 0 for none.
int find_block(int32_t x, int32_t y);
// Forgets every drawn area and block.
void clear_dummy_areas();

// One rectangle of a drawn block or area, with the area's kind.
struct dummy_area_rect {
  int32_t xlo, ylo, xhi, yhi;
  int kind;
};
// Every rectangle of the drawn blocks, then of the other areas, newest
// first: what the design view draws over the design.
std::vector<dummy_area_rect> dummy_area_rects();

// "write dummy_ic": 0 on success or when declined, 1 on failure.
int write_dummy_chip_file(const char* name, int flags);
