// The pin-placement file: for every image whose pin assignment was written
// back, the placed pins' rectangles and exit sides by placement state, and
// the side and layer wishes of the pins that failed.  It is written as a
// file of its own and read back into the images.
#pragma once

#include <cstdint>
#include <cstdio>

// Placement states of an image pin: bits of its pin-optimisation record's
// set mask.
namespace pin_state {
constexpr uint32_t kPlaced = 0x400;
constexpr uint32_t kSinglePin = 0x800;
constexpr uint32_t kUnconnected = 0x1000;
constexpr uint32_t kFeedthrough = 0x2000;
constexpr uint32_t kFailed = 0x4000;
}  // namespace pin_state

// "write pin_placement [name]": 0, or 1 on failure.
int write_pin_placement_file(const char* name);
// The section; true when its first lines could not be written.
bool pinopt_write_pin_placement(FILE* f);

// The section's body after its keyword, from the input at hand; the path,
// when given, is announced.  0, or 1 after the report.
int pinopt_read_pin_placement(const char* path);
// "read pin_placement name": 0, or 1 after the report.
int read_pin_placement_file(const char* path);
