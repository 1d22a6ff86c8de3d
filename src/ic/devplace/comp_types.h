// The component types of device-level placement and the spacing matrix
// between them, with the three small rule languages that fill them:
// spacing rules, IO port types and folding thresholds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The spacing that components of two types keep: the distances, their
// halves (the first object's rounded up, the second's down) and whether
// the two may overlap.
struct dlp_spacing_entry {
  int32_t x = 0, y = 0;
  int32_t first_x_half = 0, first_y_half = 0;
  int32_t second_x_half = 0, second_y_half = 0;
  int32_t overlap = 0;
  bool operator==(const dlp_spacing_entry&) const = default;
};

namespace dlp_type_flags {
constexpr uint32_t kPort = 1u << 0;
constexpr uint32_t kFoldable = 1u << 1;
constexpr uint32_t kBuiltIn = 1u << 3;
}  // namespace dlp_type_flags

struct dlp_comp_type {
  std::string name;
  int index = 0;  // its bit in the allowed-type masks of rows
  // The folding threshold: sizes in database units, and the number of
  // folding choices tried.
  int32_t min_size = 0, max_size = 0;
  int choices = 10;
  uint32_t flags = 0;
  std::vector<dlp_spacing_entry> spacing;  // by the other type's index
  bool isPort() const { return (flags & dlp_type_flags::kPort) != 0; }
  bool operator==(const dlp_comp_type&) const = default;
};

// At most 32 types: the index is a bit of a 32-bit mask.
constexpr int kMaxCompTypes = 32;

// The component types of the device-level placement context, built on
// first use from the built-in types and the "type" properties of the
// design's images.
struct dlp_type_table {
  std::vector<dlp_comp_type> types;
  bool folding_up_to_date = false;
  bool operator==(const dlp_type_table&) const = default;
};
dlp_type_table& dlp_comp_types();
// Forgets the table (a new design); the next use builds it again.
void reset_dlp_comp_types();

// The type of that name, or none after the error line.
dlp_comp_type* dlp_find_type(const char* name);
// Writes the entries of (a, b) and (b, a).
void dlp_set_spacing(dlp_comp_type& a, dlp_comp_type& b, int32_t x, int32_t y, bool overlap);
// IO port types never overlap each other; a port and a device may.
void dlp_apply_overlap_defaults();

// The rules read from the current token source after their keyword, up to
// the ")" that closes the form: "(" keyword words ")" groups.  0, or 1
// after the report.
int dlp_define_spacing();
// known_ok: port types that exist already are taken as given (a session's
// floor plan repeats the types of its design).
int dlp_define_port_type(bool known_ok = false);
int dlp_define_fold_thresh();
