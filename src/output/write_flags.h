// The option bits of the write and read commands, read by the wires,
// routes and session writers.
#pragma once

namespace write_flags {
constexpr int kTestPoints = 0x1;
constexpr int kSelectedOnly = 0x2;
constexpr int kGuides = 0x4;
constexpr int kChangedOnly = 0x8;
constexpr int kImageConductors = 0x10;
constexpr int kResetChanged = 0x20;
constexpr int kIgnoreNet = 0x40;
constexpr int kGWires = 0x80;
constexpr int kPlacement = 0x100;
constexpr int kOverwrite = 0x200;
constexpr int kProtected = 0x400;
constexpr int kUnprotected = 0x800;
constexpr int kNetworkOnly = 0x1000;
constexpr int kMergeStraightPaths = 0x2000;
constexpr int kIgnoreImageId = 0x4000;
constexpr int kBoundary = 0x8000;
constexpr int kFillPins = 0x10000;
constexpr int kPinPlacement = 0x20000;
constexpr int kVirtualPins = 0x40000;
}  // namespace write_flags

// The flags a write starts from: the design's routes_include defaults.
int default_write_flags();
