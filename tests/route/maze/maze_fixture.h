// The board every maze test searches on: four layers (odd ones routed
// vertically, even ones horizontally) over a square board, a pseudo inch of
// 1,000 units, the zone indexes built; and a fixture that gives every test
// the router's defaults and the whole board as its window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

struct probe_typ;

constexpr int kMazeLayers = 4;
constexpr int32_t kMazeBoard = 100000;
constexpr int32_t kMazeInch = 1000;

class maze_test : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A probe of the side (0 source, 1 target) at the cost, queued; null when
  // the queue refused it.
  static probe_typ* queue_probe(int cost, int side = 0, int dir = 1, int layer = 1);
  // A free probe on the layer, growing in dir, with the box.
  static probe_typ* make_probe(int kind, int dir, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                               uint32_t slant_bits = 0);
  static void set_window(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
  // The initial route phase with no charge for leaving a pad off its centre
  // or heading away from the goal, so that a probe costs what it is.
  static void use_plain_costs();
};
