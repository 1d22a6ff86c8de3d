// The global router's debug output for one small real board, kept as a
// golden file: the tile size, the layer sizes, the grid, the net graph's
// counts and the pin access summary that its initialisation traces.  Set
// KV_UPDATE_GOLDEN=1 to rewrite the file after a change that explains it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(global_golden, TheInitialisationTraceOfASmallBoardIsUnchanged) {
  const fs::path board = fs::path(KV_DESIGNS_DIR) / "pcbench" / "kitspace_ir_sensor" / "unrouted.dsn";
  if (!fs::exists(board)) GTEST_SKIP() << "no designs folder";
  design_builder fresh{0};
  ASSERT_TRUE(load_design_file_quietly(board));
  gtile_grid_delete();
  groute = groute_state{};
  std::string trace;
  {
    output_capture capture;
    trace_output_on = true;
    const bool done = groute_init();
    trace_output_on = false;
    trace = capture.out();
    EXPECT_TRUE(done);
  }
  release_groute_pass_data();
  gtile_grid_delete();
  groute = groute_state{};
  const fs::path golden = fs::path(KV_SOURCE_DIR) / "tests" / "route" / "global" / "golden" / "kitspace_ir_sensor.txt";
  const char* update = std::getenv("KV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(golden) << trace;
    GTEST_SKIP() << "golden file written";
  }
  EXPECT_EQ(trace, read_file(golden));
}

}  // namespace
