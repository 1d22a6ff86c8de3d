#include "support/corpus_boards.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

std::vector<std::filesystem::path> routed_corpus_boards(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<fs::path> boards;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const fs::path& p = e.path();
    if (!e.is_regular_file() || p.extension() != ".dsn") continue;
    const bool demo = p.parent_path().filename() == "kicad_demos";
    if (!demo && p.filename() != "reference-routed.dsn") continue;
    std::ifstream in(p);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t wiring = text.find("(wiring");
    if (wiring != std::string::npos &&
        (text.find("(wire ", wiring) != std::string::npos || text.find("(via ", wiring) != std::string::npos))
      boards.push_back(p);
  }
  std::sort(boards.begin(), boards.end());
  return boards;
}
