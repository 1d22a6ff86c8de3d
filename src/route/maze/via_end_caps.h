// End caps of vias: the metal of a via must overhang its cut by given
// amounts along the wires that leave it, or along the long side of a via
// array, and its metal on a layer must reach a minimum area.  The end-cap
// commands keep one entry per padstack rule and ask here, via by via, where
// the metal falls short; a violation marker goes wherever it does.
#pragma once

#include <cstdint>
#include <vector>

struct end_cap_rule_typ;
struct term_typ;

namespace end_cap_mode {
constexpr int kByWire = 1, kByArray = 2, kMinArea = 4;
}
// The kinds of the violation markers made.
namespace end_cap_marker {
constexpr uint32_t kByWire = 128, kByArray = 256, kMinArea = 512;
}

struct min_area_layer {
  int layer;
  double area;  // square database units
};

struct end_cap_entry {
  int modes = 0;
  end_cap_entry* next = nullptr;
  const end_cap_rule_typ* rule = nullptr;
  std::vector<min_area_layer> areas;
};

// A new entry (not linked); the caller owns the list.
end_cap_entry* new_end_cap_entry(const end_cap_rule_typ* rule, int modes, std::vector<min_area_layer> areas);
void free_end_cap_entries(end_cap_entry* list);
end_cap_entry* find_end_cap_entry(end_cap_entry* list, const end_cap_rule_typ* rule);

// The directions in which the via's wire segments on the layer leave its
// point: bit 1 north, 2 south, 4 east, 8 west.
namespace end_cap_dir {
constexpr int kN = 1, kS = 2, kE = 4, kW = 8;
}
int via_wire_directions(const term_typ* via, int layer);
// A quarter turn (90 or 270 degrees) swaps the via's x and y.
bool via_quarter_turned(const term_typ* via);

// The markers made for one via (0 when its padstack has no rule in the list).
int check_via_end_cap(end_cap_entry* list, term_typ* via, bool fix);
// The same check as the design's checks ask it: the overhangs along the
// wires are not judged while the via's wire links are stale (the wires it
// would read may be gone), and with report the markers are made the
// design's at once.
int check_via_end_caps(end_cap_entry* rules, term_typ* via, bool report);
// A marker over the via's shape on that layer alone, grown by (dx, dy); 0
// when the via has no such shape.
int mark_pad_extension(term_typ* via, int layer, int32_t dx, int32_t dy, uint32_t kind, bool fix);
