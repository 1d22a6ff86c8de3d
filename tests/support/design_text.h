// Designs written in a test as text: the text goes into a fresh folder
// under the temporary directory and is loaded quietly from there, as a
// user's design file would be.
#pragma once

#include <filesystem>
#include <string>

// The folder holds the design as "case.dsn" and is the design's folder; the
// caller removes it.  With a master unit it is set before the design loads.
// The design is read into an empty database: whatever the last fixture or
// load left there is freed first, as a run of its own would find it.
std::filesystem::path load_design_text(const std::string& text, const char* folder_prefix,
                                       const char* master_unit = nullptr);

// Loads a design file quietly as a user would, its folder the design folder
// (and the folder of the files the run writes),
// in mils.  Returns true when it loaded, false when the reader refused it
// (the reader's own tests name those boards).
bool load_design_file_quietly(const std::filesystem::path& file);
// The program reads one design per run: the zone indexes are built over that
// design's bounds and layer count.  A test that reads a design after another
// one unbuilds them first, as in a run of its own.
void unbuild_zone_indexes();

// A copy of the design in a scratch folder of the test process, loaded in
// its place so that nothing is written beside the shared designs.
std::filesystem::path scratch_copy_of_design(const std::filesystem::path& design);

// The placement and library sections of the small routed boards the command
// tests share: R1 and R2 (R0805), U1 (SOIC8) and J1 (CONN2, on the back),
// with the via padstack named as the board's structure names it.
std::string small_board_parts(const std::string& via_padstack);

// The opening of a small two-layer board written in mil, up to its default
// rule with the structure left open: a test adds its own structure lines,
// closes it with "  )" and brings the other sections.
struct board_head {
  std::string name = "case.dsn";
  int resolution = 10;  // database units per mil
  int width = 2000, height = 1500;  // the boundary, from (0, 0)
  std::string via = "via30";
  int wire_width = 10, clearance = 8;
  // TOP horizontal, BOTTOM vertical.
  bool directions = false;
  // The parser block, under which a quoted name may hold blanks.
  bool parser = false;
};
// Written here, not in the support library, so that a test program that
// starts the kestrove program links nothing else of the support for it.
inline std::string two_layer_board_head(const board_head& h) {
  const std::string n = std::to_string(h.resolution);
  std::string text = "(pcb " + h.name + "\n";
  if (h.parser)
    text += "  (parser (string_quote \") (space_in_quoted_tokens on) (host_cad \"kestrove\") (host_version \"1\"))\n";
  text += "  (resolution mil " + n + ")\n  (unit mil)\n  (structure\n";
  text += std::string("    (layer TOP (type signal)") + (h.directions ? " (direction horizontal)" : "") + ")\n";
  text += std::string("    (layer BOTTOM (type signal)") + (h.directions ? " (direction vertical)" : "") + ")\n";
  text += "    (boundary (rect pcb 0 0 " + std::to_string(h.width) + " " + std::to_string(h.height) + "))\n";
  text += "    (via " + h.via + ")\n";
  text += "    (rule (width " + std::to_string(h.wire_width) + ") (clearance " + std::to_string(h.clearance) + "))\n";
  return text;
}

// The board of the routing-density tests: 1000 by 1000 mil, tracks of
// pitch 10 (width 5, clearance 5), TOP horizontal and BOTTOM vertical, both
// layers kept out of its lower left quarter, and two connected pads 40 by
// 30 at (300, 700) and (700, 700).
inline std::string kept_out_quarter_board() {
  return two_layer_board_head({.name = "supply.dsn",
                               .resolution = 1,
                               .width = 1000,
                               .height = 1000,
                               .via = "via25",
                               .wire_width = 5,
                               .clearance = 5,
                               .directions = true}) +
         R"(    (keepout (rect TOP 0 0 500 500))
    (keepout (rect BOTTOM 0 0 500 500))
  )
  (placement (component PAD (place Q1 300 700 front 0) (place Q2 700 700 front 0)))
  (library
    (image PAD (pin square 1 0 0))
    (padstack square (shape (rect TOP -20 -15 20 15)) (attach off))
    (padstack via25 (shape (circle TOP 25)) (shape (circle BOTTOM 25)) (attach off))
  )
  (network (net F (pins Q1-1 Q2-1)))
)
)";
}
