// The check kinds: which checks a "check" runs.  Two sets exist, the one
// that "setup_check" and "check_type" edit (kept between commands) and the
// working one that the running checks read; each is a placement word and a
// routing word of one bit per routing check.  They live with the geometry
// because the shape-pair tests themselves consult the working set (same-net
// checking, corner-to-corner spacing); the commands that edit them are the
// checker's (checks/check_types.h).
#pragma once

#include <cstdint>

namespace check_bit {
// The placement word.
constexpr uint32_t kPlace = 1u << 0;
constexpr uint32_t kCompOutline = 1u << 1;
// The routing word.
constexpr uint32_t kClearance = 1u << 0;
constexpr uint32_t kCrosstalk = 1u << 1;
constexpr uint32_t kDiffpair = 1u << 2;
constexpr uint32_t kLength = 1u << 3;
constexpr uint32_t kSameNet = 1u << 4;
constexpr uint32_t kCornerCorner = 1u << 5;
constexpr uint32_t kUseLayer = 1u << 6;
constexpr uint32_t kUseLayerset = 1u << 7;
constexpr uint32_t kUseVia = 1u << 8;
constexpr uint32_t kStub = 1u << 9;
constexpr uint32_t kLimitWay = 1u << 10;
constexpr uint32_t kMiter = 1u << 11;
constexpr uint32_t kOrder = 1u << 12;
constexpr uint32_t kStagger = 1u << 13;
constexpr uint32_t kPolygonWire = 1u << 14;
constexpr uint32_t kPin = 1u << 15;
constexpr uint32_t kProtected = 1u << 16;
constexpr uint32_t kReentrantPath = 1u << 17;
constexpr uint32_t kMinWidthPin = 1u << 18;
constexpr uint32_t kMinWidthWire = 1u << 19;
constexpr uint32_t kOffManufGridPin = 1u << 20;
constexpr uint32_t kOffWireGridPin = 1u << 21;
constexpr uint32_t kPinTooSmall = 1u << 22;
constexpr uint32_t kInaccessiblePin = 1u << 23;
constexpr uint32_t kAntennaRule = 1u << 24;
// Set by the "set" option trim_path_by_all_pin_shapes; no keyword.
constexpr uint32_t kTrimByAllPinShapes = 1u << 25;
constexpr uint32_t kMaxVia = 1u << 26;
constexpr uint32_t kEndCap = 1u << 27;
constexpr uint32_t kMinMaskEdgeLength = 1u << 28;
}  // namespace check_bit

struct check_type_set {
  uint32_t place = 0;
  uint32_t route = 0;
};

// The working set, read by every check.
extern check_type_set check_types;
// The set that setup_check and check_type edit.
extern check_type_set configured_check_types;

inline bool check_type_on(uint32_t bit) { return (check_types.route & bit) != 0; }
