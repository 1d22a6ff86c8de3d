// The ground of the clean-up tests: a four-layer pin board whose zone index
// is built, undo recording ready, and helpers that build a wire from a list
// of points and read a chain back as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "database/term.h"
#include "support/pin_board.h"

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

using point_list = std::vector<std::pair<int32_t, int32_t>>;

struct cleanup_test : ::testing::Test, pin_board {
  void SetUp() override;
  void TearDown() override;

  // A chain of path shapes through the points (not owned by a wire), of the
  // width on the layer.
  static shape_typ* chain(const point_list& points, int32_t width = 10, int layer = 1);
  // "x1,y1>x2,y2:dir" per shape, separated by blanks.
  static std::string text(const shape_typ* first);
  // How many times a zone search over the shape's box meets it.
  static int times_zoned(shape_typ* s);
  // A routed wire along the points, its shapes zoned.
  wire_typ* zoned_wire(net_typ* n, term_typ* from, term_typ* to, const point_list& points, int layer = 1);
  // A junction point (XYZ) of the net on one layer, with its shape.
  term_typ* point_at(net_typ* n, int32_t x, int32_t y, int layer = 1);
  static bool has_term(const net_typ* n, const term_typ* t);
  static bool is_live(const net_typ* n, const wire_typ* w);
  static int live_wires(const net_typ* n);
};
