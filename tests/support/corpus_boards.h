// The routed boards of the design corpus: every reference-routed board and
// every demo whose wiring section holds a wire or a via, sorted by path.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

std::vector<std::filesystem::path> routed_corpus_boards(const std::filesystem::path& root);

// What verifying the structure of every net of the loaded design reports,
// when some net is broken; empty when every net is sound.
std::string net_structure_errors(const char* label);
