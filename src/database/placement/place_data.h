// Placement data that the placement model hangs on components: the
// electrical data record (part type, value, power dissipation, height).
#pragma once

#include <cstdint>

namespace elec_type {
constexpr uint8_t kResistor = 1u << 0;
constexpr uint8_t kCapacitor = 1u << 1;
constexpr uint8_t kDiscrete = 1u << 2;
constexpr uint8_t kLarge = 1u << 3;
// Placed in the gaps of the grid: not counted when a grid is sized.
constexpr uint8_t kSmall = 1u << 4;
// The IO kinds of a chip's parts: the IO frame, its pads, and the standard
// cells that the power router's cell rows serve.
constexpr uint8_t kIoFrame = 1u << 5;
constexpr uint8_t kIoPad = 1u << 6;
constexpr uint8_t kStdCell = 1u << 7;
constexpr uint8_t kIoKinds = kIoFrame | kIoPad | kStdCell;
}  // namespace elec_type

struct place_elec_typ {
  uint8_t type = 0;        // elec_type bits
  char* value = nullptr;   // own copy, or none
  double power = 0.0;      // power dissipation
  int32_t height = 0;
};

// A zeroed record; free_place_elec gives it back with its value text.
place_elec_typ* new_place_elec();
void free_place_elec(place_elec_typ* record);

struct shape_typ;
// The placement clearance of the objects of two shapes on a layer.
int32_t plc_get_clear(const shape_typ* a, const shape_typ* b, int layer);
