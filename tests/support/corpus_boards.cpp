/*
 * Picks the boards of a folder tree that carry routing, and checks the nets of the loaded design.
 * Boards are chosen by a text search of the file, without loading them; the net check works by
 * capturing what verify_net_continuity prints.
 */
#include "support/corpus_boards.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "database/net.h"
#include "route/cleanup/net_continuity.h"
#include "runtime/run_flags.h"
#include "support/capture.h"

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
    // Searching from here on keeps a "(via " or "(wire " earlier in the file from counting as
    // routing.
    const size_t wiring = text.find("(wiring");
    if (wiring != std::string::npos &&
        (text.find("(wire ", wiring) != std::string::npos || text.find("(via ", wiring) != std::string::npos))
      boards.push_back(p);
  }
  // Directory iteration has no specified order; sorting makes the result repeatable.
  std::sort(boards.begin(), boards.end());
  return boards;
}

std::string net_structure_errors(const char* label) {
  const bool saved = trace_output_on;
  // Switched on for the verification, whose printed text is the only result read here, and put
  // back afterwards.
  trace_output_on = true;
  std::string out;
  {
    output_capture capture;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) verify_net_continuity(label, n, 1);
    out = capture.out() + capture.err();
  }
  trace_output_on = saved;
  // The marker decides: without it other printed text is dropped, with it the whole output is
  // returned.
  return out.find("### Net structure Error") == std::string::npos ? std::string() : out;
}
