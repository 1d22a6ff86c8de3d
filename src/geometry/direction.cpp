/*
 * Builds the eleven direction constants at compile time and gives direction codes and masks their
 * printable text. The constructor derives flags, slot and masks from the numeric code alone, while
 * opposites, neighbours, components and sums come from the links written out per constant. Those
 * links are addresses of the other constants, so the objects can refer to each other in a circle
 * without any order of construction.
 */
#include "geometry/direction.h"

#include <cstring>

#include "runtime/output.h"

// Stand-in until the space-tile router brings its direction choice data:
// all zero.
const int32_t direction_choice_tables[8][3][256] = {};

const char* const kAllAngleLongName = "all-angle";
const char* const kAllAngleShortName = "A";

namespace {

constexpr const char* kLongNames[14] = {"ND",        "north",     "south",     "east", "west",
                                        "northeast", "southwest", "southeast", "northwest",
                                        "UR",        "LL",        "LR",        "UL",   "AA"};
constexpr const char* kShortNames[9] = {"", "N", "S", "E", "W", "NE", "SW", "SE", "NW"};
// Marks a direction without a slot; it is no valid index or shift count, so test for it first.
constexpr int32_t kNoSlot = 2147483647;
// Clockwise index by code 1 to 8.
constexpr uint32_t kClockwise[9] = {0, 0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// Codes 1 to 4 are N, S, E, W and 5 to 8 are NE, SW, SE, NW, so each opposite pair has
// neighbouring codes. E, code 3, gets slot 2, mask 4 and clockwise index 2.
constexpr direction::direction(uint32_t code, const links& l) : code_(code) {
  const bool compass = code >= 1 && code <= 8;
  compass_ = compass2_ = compass ? 1 : 0;
  orthogonal_ = code >= 1 && code <= 4;
  diagonal_ = code >= 5 && code <= 8;
  vertical_move_ = code == 14 || code == 15;
  x_ = x2_ = code == 3 || code == 4;
  y_ = y2_ = code == 1 || code == 2;
  a_ = code == 7 || code == 8;
  b_ = code == 5 || code == 6;
  // NW counts as high because its bound is on a = y - x, which grows towards the upper left; SE is
  // the low side of the same coordinate.
  high_ = code == 1 || code == 3 || code == 5 || code == 8 || code == 14;
  turn_ = code == 5 || code == 3 || code == 7 || code == 2;
  if (compass) slot_ = static_cast<int32_t>(code) - 1;
  else if (code == 14) slot_ = 8;
  else if (code == 15) slot_ = 9;
  else slot_ = kNoSlot;
  // Up and down get 0, the index N has too, so the index is meaningful only for compass
  // directions.
  clockwise_ = compass ? kClockwise[code] : code == 0 ? static_cast<uint32_t>(kNoSlot) : 0;
  // The test keeps the shift from being done with the no-slot value, which would be undefined.
  mask_ = slot_ == kNoSlot ? 0 : 1 << slot_;
  inverse_mask_ = slot_ == kNoSlot ? 0 : ~static_cast<uint32_t>(mask_);
  opposite_ = l.opposite;
  perpendicular_[0] = l.perpendicular[0];
  perpendicular_[1] = l.perpendicular[1];
  adjacent_[0] = l.adjacent[0];
  adjacent_[1] = l.adjacent[1];
  components_[0] = &nowhere;
  components_[1] = l.y;
  components_[2] = l.x;
  components_[3] = l.b;
  components_[4] = l.a;
  for (int k = 0; k < 9; ++k) sums_[k] = l.sums[k];
  if (compass)
    for (int t = 0; t < 3; ++t) tables_[t] = direction_choice_tables[slot_][t];
  // Perpendicular codes by class.
  if (code == 1 || code == 2) perpendicular_set_[3] = perpendicular_set_[4] = 1;
  if (code == 3 || code == 4) perpendicular_set_[1] = perpendicular_set_[2] = 1;
  if (code == 5 || code == 6) perpendicular_set_[7] = perpendicular_set_[8] = 1;
  if (code == 7 || code == 8) perpendicular_set_[5] = perpendicular_set_[6] = 1;
}

// Codes 14 and 15 lie past the end of the name table and code 0 would read ND there, so these
// three are answered first.
const char* direction::longName() const {
  if (code_ == 14) return "up";
  if (code_ == 15) return "down";
  if (code_ == 0) return "nowhere";
  return kLongNames[code_];
}

const char* direction::shortName() const {
  if (code_ == 14) return "U";
  if (code_ == 15) return "D";
  if (code_ == 0) return "X";
  return kShortNames[code_];
}

// Unlike longName, this gives ND for code 0 and null for 14 and 15.
const char* dir_code_long_name(int code) { return code >= 0 && code <= 13 ? kLongNames[code] : nullptr; }

// Shorthands for the tables below.
#define X_ &direction::nowhere
#define D_(n) &direction::n

constinit const direction direction::nowhere(0, {X_, {X_, X_}, {X_, X_}, X_, X_, X_, X_, {X_, X_, X_, X_, X_, X_, X_, X_, X_}});
// The links are opposite, two perpendiculars, clockwise and counter-clockwise neighbour, the y, x,
// b and a components, then the sums by code 0 to 8. For N, entry 3 (E) is NE and entry 4 (W) is
// NW; N plus N or S is nowhere.
constinit const direction direction::N(1, {D_(S), {D_(E), D_(W)}, {D_(NE), D_(NW)}, D_(N), X_, D_(NE), D_(NW),
                                           {X_, X_, X_, D_(NE), D_(NW), X_, X_, X_, X_}});
constinit const direction direction::S(2, {D_(N), {D_(E), D_(W)}, {D_(SW), D_(SE)}, D_(S), X_, D_(SW), D_(SE),
                                           {X_, X_, X_, D_(SE), D_(SW), X_, X_, X_, X_}});
constinit const direction direction::E(3, {D_(W), {D_(N), D_(S)}, {D_(SE), D_(NE)}, X_, D_(E), D_(NE), D_(SE),
                                           {X_, D_(NE), D_(SE), X_, X_, X_, X_, X_, X_}});
constinit const direction direction::W(4, {D_(E), {D_(N), D_(S)}, {D_(NW), D_(SW)}, X_, D_(W), D_(SW), D_(NW),
                                           {X_, D_(NW), D_(SW), X_, X_, X_, X_, X_, X_}});
// A diagonal has sums only with the two diagonals perpendicular to it: NE plus SE (7) is E and NE
// plus NW (8) is N.
constinit const direction direction::NE(5, {D_(SW), {D_(NW), D_(SE)}, {D_(E), D_(N)}, D_(N), D_(E), D_(NE), X_,
                                            {X_, X_, X_, X_, X_, X_, X_, D_(E), D_(N)}});
constinit const direction direction::SW(6, {D_(NE), {D_(NW), D_(SE)}, {D_(W), D_(S)}, D_(S), D_(W), D_(SW), X_,
                                            {X_, X_, X_, X_, X_, X_, X_, D_(S), D_(W)}});
constinit const direction direction::SE(7, {D_(NW), {D_(NE), D_(SW)}, {D_(S), D_(E)}, D_(S), D_(E), X_, D_(SE),
                                            {X_, X_, X_, X_, X_, D_(E), D_(S), X_, X_}});
constinit const direction direction::NW(8, {D_(SE), {D_(NE), D_(SW)}, {D_(N), D_(W)}, D_(N), D_(W), X_, D_(NW),
                                            {X_, X_, X_, X_, X_, D_(N), D_(W), X_, X_}});
constinit const direction direction::up(14, {D_(down), {X_, X_}, {X_, X_}, X_, X_, X_, X_,
                                             {X_, X_, X_, X_, X_, X_, X_, X_, X_}});
constinit const direction direction::down(15, {D_(up), {X_, X_}, {X_, X_}, X_, X_, X_, X_,
                                               {X_, X_, X_, X_, X_, X_, X_, X_, X_}});

#undef X_
#undef D_

// Mask 5 has bits 0 and 2 and prints " N E". Each blank is as wide as the name it replaces, so
// padded masks line up in columns.
void print_compass(int mask, bool pad) {
  // Clockwise order with each direction's bit.
  static constexpr struct {
    int bit;
    const char* text;
    const char* blank;
  } kOrder[8] = {{0, " N", "  "},   {4, " NE", "   "}, {2, " E", "  "},  {6, " SE", "   "},
                 {1, " S", "  "},   {5, " SW", "   "}, {3, " W", "  "},  {7, " NW", "   "}};
  for (const auto& d : kOrder) {
    if (mask & (1 << d.bit)) out_printf("%s", d.text);
    else if (pad) out_printf("%s", d.blank);
  }
}
