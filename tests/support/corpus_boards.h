// The routed boards of the design corpus: every reference-routed board and
// every demo whose wiring section holds a wire or a via, sorted by path.
#pragma once

#include <filesystem>
#include <vector>

std::vector<std::filesystem::path> routed_corpus_boards(const std::filesystem::path& root);
