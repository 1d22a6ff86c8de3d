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
