// Judges a board's placement as a user would: the half-perimeter wire
// length over its nets, components meeting one another, placement rules
// broken, components standing on the engine's keepouts.  Shared by the
// engine's corpus test and the placement table of the benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct place_typ;

// A component's body as the placement sees it, and whether two bodies can
// meet at all: on opposite sides only when one goes through the board.
struct body_box {
  int32_t xlo, ylo, xhi, yhi;
};
body_box body_box_of(const place_typ* c);
bool boxes_meet(const body_box& a, const body_box& b);
bool bodies_may_meet(const place_typ* a, const place_typ* b);

// Every component of the loaded design, in the design's order.
std::vector<place_typ*> all_components();

struct placement_judgement {
  int components = 0, placed = 0, overlaps = 0, rule_breaks = 0, on_keepouts = 0;
  // Components the engine did not place that still stand on the board.
  int left_on_board = 0;
  int64_t length = 0;  // database units
  std::string first_fault;
};

// Sum over the nets of the box of their component pins.
int64_t placement_half_perimeter();

// The loaded design's placement as the engine left it: unplaced components
// count as faults, and placed ones are tried against the engine's keepouts.
placement_judgement judge_engine_placement();

// The loaded design's placement as a user finds it: what stands on the
// board breaks no placement rule and meets no other body; what stands off
// the board (a component left unplaced) is only not counted as placed.
placement_judgement judge_board_placement();

// A fresh, quiet load of the design (its folder becomes the design folder,
// the master unit mil), with the placement engine reset.
void load_design_quietly(const std::filesystem::path& design);

// The design as given, and the same design with the placement file read
// over it.  The placement file's result is false when it does not read.
struct designer_and_placed {
  placement_judgement designer, placed;
  double resolution_mm = 0;  // millimetres per database unit
  bool read = false;
};
designer_and_placed judge_placement_file(const std::filesystem::path& design,
                                         const std::filesystem::path& placement);
