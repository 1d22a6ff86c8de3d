// The global route on the real boards of the designs folder, as a user
// starts it: "cb_groute" routes each board and writes its failure file and
// its estimated lengths beside the design, whatever folder the program was
// started in; the folder it was started in gets nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "route/global/groute_output.h"
#include "runtime/paths.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The boards of the corpus table: dac2020, the unrouted pcbench boards and
// the kicad demos.
std::vector<fs::path> groute_corpus_boards() {
  std::vector<fs::path> files;
  const fs::path root = fs::path(KV_DESIGNS_DIR);
  auto take = [&](const fs::path& dir, auto keep) {
    if (!fs::is_directory(dir)) return;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file() && keep(e.path())) files.push_back(e.path());
  };
  auto dsn = [](const fs::path& p) { return p.extension() == ".dsn"; };
  take(root / "dac2020", dsn);
  take(root / "kicad_demos", dsn);
  take(root / "pcbench", [](const fs::path& p) { return p.filename() == "unrouted.dsn"; });
  std::sort(files.begin(), files.end());
  return files;
}

TEST(groute_corpus, EveryBoardsRunFilesGoBesideItsDesign) {
  const std::vector<fs::path> boards = groute_corpus_boards();
  if (boards.empty()) GTEST_SKIP() << "no designs folder";
  const char* only = std::getenv("KV_CORPUS_BOARD");
  // The program runs in a folder of its own, as a user's shell may start it
  // anywhere.
  const temp_folder started_in("kv_groute_cwd_");
  const fs::path here = fs::current_path();
  int routed_boards = 0;
  for (const fs::path& board : boards) {
    if (only && board.string().find(only) == std::string::npos) continue;
    SCOPED_TRACE(board.string());
    design_builder fresh{0};
    // The board is loaded from a scratch copy: its folder is the design's.
    if (!load_design_file_quietly(board)) continue;
    const fs::path folder = output_directory();
    fs::remove(folder / "groute.fail");
    fs::remove(folder / "groute.length");
    fs::current_path(started_in.path());
    const std::string out = run_command_line("cb_groute");
    fs::current_path(here);
    if (out.find("success rate in finding global paths") == std::string::npos) continue;
    ++routed_boards;
    EXPECT_TRUE(fs::exists(folder / "groute.fail")) << out.substr(0, 2000);
    EXPECT_TRUE(fs::exists(folder / "groute.length"));
    EXPECT_TRUE(fs::is_empty(started_in.path())) << "the run wrote into the folder it was started in";
    // The failure file holds one line per failed connection.
    int lines = 0;
    if (FILE* f = std::fopen((folder / "groute.fail").c_str(), "r")) {
      for (int c; (c = std::fgetc(f)) != EOF;) lines += c == '\n';
      std::fclose(f);
    }
    EXPECT_EQ(lines, last_groute_output().failed);
    fs::remove(folder / "groute.fail");
    fs::remove(folder / "groute.length");
  }
  if (!only) EXPECT_GT(routed_boards, 10);
}

}  // namespace
