// The net record, as far as the geometry kernel reads it.  The full record
// grows here with the design database.
#pragma once

#include <cstdint>

struct rule_typ;
struct term_typ;
struct wire_typ;

// A rule reference of a net: the rule record and the number of rule entries.
struct net_rule_ref {
  rule_typ* rule = nullptr;
  int count = 0;
};

namespace net_flags {
constexpr uint32_t kSkip = 1u << 0;              // flag word one
constexpr uint32_t kKeepZeroWidthKeepouts = 1u << 1;
constexpr uint32_t kPowerNet = 1u << 10;
constexpr uint32_t kNoDuplicateCheck = 1u << 30;  // the shape comparison reads it
constexpr uint32_t kShapeZoned = 1u << 4;         // flag word two
constexpr uint32_t kQuickReadTouched = 1u << 18;  // flag word two
}  // namespace net_flags

struct net_typ {
  const char* name = nullptr;
  uint32_t flags = 0;   // flag word one
  uint32_t flags2 = 0;  // flag word two
  // Set through set_object_flag_undoable when something of the net changed.
  bool changed = false;
  net_rule_ref rules[2];
  // The class rules of codes 32 and 64.
  rule_typ* class_rule32 = nullptr;
  rule_typ* class_rule64 = nullptr;
  wire_typ* first_wire = nullptr;  // chained through wire_typ::next_in_net
  term_typ* first_term = nullptr;  // chained through term_typ::next_in_net
};

// Set when a zoned shape of a net changes; the design-modified flag is
// cleared when the session is saved.
extern bool net_changed_flag;
extern bool design_modified_flag;
