// The (parser ...) section of a design file, which tells the reader how to
// read the rest of the file and what the route and session writers repeat,
// and the (floor_plan ...) section.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Bits of parser_settings::routes_include.
namespace routes_include_bits {
constexpr uint32_t kTestpoint = 0x1, kGuides = 0x4, kImageConductor = 0x10, kVirtualPin = 0x40000;
}

// How pins of one component that share a name are joined.
enum same_pin_name_model { MUST_JOIN = 1, STRONG = 2, WEAK = 3 };

struct parser_settings {
  bool case_sensitive = false;
  char string_quote = 0;  // '"', '$' or '\'', 0 for none
  bool space_in_quoted_tokens = false;
  struct write_resolution_entry {
    char letter = 0;
    int value = 0;
  };
  write_resolution_entry write_resolution[8];
  int write_resolution_count = 0;
  std::string host_cad;
  std::string host_version;
  uint32_t routes_include = routes_include_bits::kVirtualPin;
  // Named constants, sorted by name.
  std::vector<std::pair<std::string, std::string>> constants;
  int same_pin_name = MUST_JOIN;
  bool rotate_first = false;
  bool via_rotate_first = true;
};
extern parser_settings design_parser;
void reset_parser_settings();
// The join type of same-name pins that no list names: the design's
// same_pin_name setting, must_join unless set.
int default_join_type();

// Reads the body of (parser ...) after its keyword up to its ")"; with
// base_design_only only case_sensitive is applied.  0 or 1.
int read_parser_section(bool base_design_only);
// Reads the body of (floor_plan ...) into the placement model; 0 or 1.
int read_floor_plan();

