// The check types: which checks a "check" runs.  Two sets exist, the one
// that "setup_check" and "check_type" edit (kept between commands) and the
// working one that the running checks read; each is a placement word and a
// routing word of one bit per routing check.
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

// The defaults of a loaded design into both sets.
void init_check_options();
// The defaults as they stand now (they depend on the IC mode).
check_type_set default_check_options();
// Routing word 0, the placement check off, the outline check on in PCB mode only.
void clear_check_options(check_type_set& options);
// The routing word and the placement bit copied; the outline bit copied in
// IC mode, on in PCB mode.
void copy_check_options(check_type_set& to, const check_type_set& from);
// Folds one parsed "setup_check" group into the options: its routing bits
// set or cleared; the outline bit set to on when the group names it; the
// placement bit set to on when the group's placement bit equals on.
void merge_check_options(check_type_set& options, const check_type_set& parsed, bool on);
// Sets or clears routing bits in both sets (the set command's options).
void set_check_option_bits(uint32_t bits, bool on);

// -- the check-type keywords ------------------------------------------------------------

// Sets the kind the keyword names in the set (on or off); 1 when the word
// is no check type.  "place", "comp_outline", "route", "all" and "notch"
// are read as well as the routing kinds.
int set_check_type(const char* keyword, check_type_set& set, bool on);
// The routing bit of a keyword of the table, 0 for any other word.
uint32_t check_type_keyword_bit(const char* keyword);
// Reads keywords up to ")"; 1 on a word that is no check type or the end
// of input.
int read_check_type_list(check_type_set& set, bool on);
// The clauses "(type ...)", "(include ...)", "(exclude ...)" of a command
// into the working set; result 1 when a clause word of another kind was put
// back for the caller.  0, or 1 on an error (the working set then comes
// back from the configured one).  ended, when given, is set when the
// command's words ran out, so that the caller reads no further.
int parse_check_options(int* result, bool* ended = nullptr);
