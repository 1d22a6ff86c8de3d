// Directions: eleven constant objects, one per compass direction plus up,
// down and nowhere.  The free-space tiles and the space-tile router walk the
// sides of octagons through them.  Their codes are the dir codes of shapes.
#pragma once

#include <cstdint>

// The space-tile router's three 256-entry tables per compass direction,
// indexed by an eight-bit direction mask; only that router reads them.
extern const int32_t direction_choice_tables[8][3][256];

class direction {
 public:
  // The eleven constants, built before any other static initialisation.
  static const direction N, S, E, W, NE, SW, SE, NW, up, down, nowhere;

  virtual const char* longName() const;
  virtual const char* shortName() const;

  bool isCompass() const { return compass_ != 0; }
  bool isOrthogonal() const { return orthogonal_ != 0; }
  bool isDiagonal() const { return diagonal_ != 0; }
  bool isVerticalMove() const { return vertical_move_ != 0; }
  bool isX() const { return x_ != 0; }        // E and W
  bool isY() const { return y_ != 0; }        // N and S
  bool isA() const { return a_ != 0; }        // SE and NW: sides bounded by a = y - x
  bool isB() const { return b_ != 0; }        // NE and SW: sides bounded by b = x + y
  bool isHigh() const { return high_ != 0; }  // the side is its coordinate's high bound
  bool isTurn() const { return turn_ != 0; }  // NE, E, SE and S
  uint32_t code() const { return code_; }
  int32_t slot() const { return slot_; }
  uint32_t clockwiseIndex() const { return clockwise_; }
  int32_t mask() const { return mask_; }
  uint32_t inverseMask() const { return inverse_mask_; }
  const direction& opposite() const { return *opposite_; }
  const direction& firstPerpendicular() const { return *perpendicular_[0]; }
  const direction& secondPerpendicular() const { return *perpendicular_[1]; }
  // Clockwise and counter-clockwise neighbours.
  const direction& firstAdjacent() const { return *adjacent_[0]; }
  const direction& secondAdjacent() const { return *adjacent_[1]; }
  // Components: 1 y, 2 x, 3 b, 4 a (0 is always nowhere).
  const direction& component(int i) const { return *components_[i]; }
  const direction& yComponent() const { return *components_[1]; }
  const direction& xComponent() const { return *components_[2]; }
  const direction& bComponent() const { return *components_[3]; }
  const direction& aComponent() const { return *components_[4]; }
  // Row t (0 to 2) of the choice tables; none for up, down and nowhere.
  const int32_t* choiceTable(int t) const { return tables_[t]; }
  // This direction plus compass direction k (1 to 8).
  const direction& plus(int k) const { return k >= 1 && k <= 8 ? *sums_[k] : nowhere; }
  const direction& plus(const direction& d) const { return plus(static_cast<int>(d.code_)); }
  bool isPerpendicularTo(int code) const { return code >= 0 && code <= 8 && perpendicular_set_[code] != 0; }

  struct links {
    const direction* opposite;
    const direction* perpendicular[2];
    const direction* adjacent[2];
    const direction* y;
    const direction* x;
    const direction* b;
    const direction* a;
    const direction* sums[9];
  };
  constexpr direction(uint32_t code, const links& l);

 private:
  uint8_t compass_ = 0, compass2_ = 0;
  uint8_t orthogonal_ = 0, diagonal_ = 0, vertical_move_ = 0;
  uint8_t x_ = 0, x2_ = 0, y_ = 0, y2_ = 0;
  uint8_t a_ = 0, b_ = 0, high_ = 0, turn_ = 0;
  uint32_t code_ = 0;
  int32_t slot_ = 0;
  uint32_t clockwise_ = 0;
  int32_t mask_ = 0;
  uint32_t inverse_mask_ = 0;
  const direction* opposite_ = nullptr;
  const direction* perpendicular_[2] = {};
  const direction* adjacent_[2] = {};
  const direction* components_[5] = {};
  const int32_t* tables_[3] = {};
  const direction* sums_[9] = {};
  uint8_t perpendicular_set_[9] = {};
};

// The long name of a dir code 0 to 13 ("ND", "north" ... "AA").
const char* dir_code_long_name(int code);
// The names of the all-angle code, which no direction object uses.
extern const char* const kAllAngleLongName;
extern const char* const kAllAngleShortName;

// Prints the directions of an eight-bit mask (bit 0 N, 1 S, 2 E, 3 W, 4 NE,
// 5 SW, 6 SE, 7 NW) in clockwise order; with pad, absent ones as blanks.
void print_compass(int mask, bool pad);
