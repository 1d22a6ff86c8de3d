// Designs written in a test as text: the text goes into a fresh folder
// under the temporary directory and is loaded quietly from there, as a
// user's design file would be.
#pragma once

#include <filesystem>
#include <string>

// The folder holds the design as "case.dsn" and is the design's folder; the
// caller removes it.  With a master unit it is set before the design loads.
std::filesystem::path load_design_text(const std::string& text, const char* folder_prefix,
                                       const char* master_unit = nullptr);

// Loads a design file quietly as a user would, its folder the design folder,
// in mils.  Returns true when it loaded, false when the reader refused it
// (the reader's own tests name those boards).
bool load_design_file_quietly(const std::filesystem::path& file);

// A copy of the design in a scratch folder of the test process, loaded in
// its place so that nothing is written beside the shared designs.
std::filesystem::path scratch_copy_of_design(const std::filesystem::path& design);

// The placement and library sections of the small routed boards the command
// tests share: R1 and R2 (R0805), U1 (SOIC8) and J1 (CONN2, on the back),
// with the via padstack named as the board's structure names it.
std::string small_board_parts(const std::string& via_padstack);
