// Placement data that the placement model hangs on components: the
// electrical data record (part type, value, power dissipation, height).
#pragma once

#include <cstdint>

using elec_type_word = uint16_t;

namespace elec_type {
constexpr elec_type_word kResistor = 1u << 0;
constexpr elec_type_word kCapacitor = 1u << 1;
constexpr elec_type_word kDiscrete = 1u << 2;
constexpr elec_type_word kLarge = 1u << 3;
// Placed in the gaps of the grid: not counted when a grid is sized.
constexpr elec_type_word kSmall = 1u << 4;
// The IO kinds of a chip's parts: the IO frame, its pads, and the standard
// cells that the power router's cell rows serve.
constexpr elec_type_word kIoFrame = 1u << 5;
constexpr elec_type_word kIoPad = 1u << 6;
constexpr elec_type_word kStdCell = 1u << 7;
// A chip's devices: the two transistor kinds, and a kind the design names
// itself (its name the record's type name).
constexpr elec_type_word kPTransistor = 1u << 8;
constexpr elec_type_word kNTransistor = 1u << 9;
constexpr elec_type_word kUserType = 1u << 10;
constexpr elec_type_word kIoKinds = kIoFrame | kIoPad | kStdCell | kPTransistor | kNTransistor | kUserType;
}  // namespace elec_type

// Which properties a component or an image was given (the given word);
// what was not given a component takes from its image.
namespace elec_given {
constexpr uint32_t kLarge = 0x1;
constexpr uint32_t kSmall = 0x2;
constexpr uint32_t kDiscrete = 0x4;
constexpr uint32_t kCapacitor = 0x8;
constexpr uint32_t kHeight = 0x10;
constexpr uint32_t kPower = 0x20;
constexpr uint32_t kValue = 0x40;
constexpr uint32_t kFamily = 0x80;
constexpr uint32_t kIoFrame = 0x100;
constexpr uint32_t kIoPad = 0x200;
constexpr uint32_t kStdCell = 0x400;
constexpr uint32_t kIoRing = 0x800;
constexpr uint32_t kPTransistor = 0x1000;
constexpr uint32_t kNTransistor = 0x2000;
constexpr uint32_t kUserType = 0x4000;
constexpr uint32_t kResistor = 0x8000;
constexpr uint32_t kPinModel = 0x10000;
constexpr uint32_t kSizes = kLarge | kSmall;
constexpr uint32_t kKinds = kDiscrete | kCapacitor | kResistor;
constexpr uint32_t kIoKinds = kIoFrame | kIoPad | kStdCell | kPTransistor | kNTransistor | kUserType;
}  // namespace elec_given

// The ring heights of an IO part when unset.
constexpr int32_t kNoRingHeight = 2147483647;

struct place_elec_typ {
  elec_type_word type = 0;  // elec_type bits
  char* value = nullptr;   // own copy, or none
  // A chip part's last type word, as the design wrote it (own copy).
  char* type_name = nullptr;
  double power = 0.0;      // power dissipation
  int32_t height = 0;
  uint32_t given = 0;      // elec_given bits
  int32_t ring_min = kNoRingHeight, ring_max = kNoRingHeight;
};

// A zeroed record; free_place_elec gives it back with its value text.
place_elec_typ* new_place_elec();
void free_place_elec(place_elec_typ* record);

struct shape_typ;
// The placement clearance of the objects of two shapes on a layer.
int32_t plc_get_clear(const shape_typ* a, const shape_typ* b, int layer);
