// The drawing table: the largest routed boards of the designs folder and a
// generated board of more than 10,000 shapes, each drawn at "zoom all" onto
// an off-screen canvas, one line per board:
//   BENCH draw <board> shapes=... ms=... ms_per_1e4_shapes=...
// The time is the best of three drawings (the load is not timed).  With a
// folder as its argument each picture is also written there as a PNG file,
// to be looked at.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_designs.h"
#include "database/session/switches.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_transform.h"
#include "platform/canvas.h"
#include "runtime/config_sources.h"
#include "runtime/messages.h"
#include "runtime/termination.h"
#include "shell/floor_hooks.h"
#include "shell/load_design.h"
#include "support/corpus_boards.h"
#include "support/design_builder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1600, kHeight = 1200;

// A grid of 60 x 60 protected vias joined along the rows on the first layer,
// with columns of wires between them on the second: 10,680 shapes.
std::string generated_board() {
  constexpr int n = 60, pitch = 100;
  std::string text =
      "(pcb generated.dsn\n  (resolution mil 10) (unit mil)\n  (structure\n"
      "    (layer TOP (type signal)) (layer BOTTOM (type signal))\n"
      "    (boundary (rect pcb 0 0 " + std::to_string(n * pitch) + " " + std::to_string(n * pitch) + "))\n"
      "    (via v20) (rule (width 8) (clearance 8))\n  )\n  (placement)\n"
      "  (library (padstack v20 (shape (circle signal 20))))\n  (network";
  for (int r = 0; r < n; ++r) text += " (net R" + std::to_string(r) + ")";
  for (int c = 0; c < n; ++c) text += " (net C" + std::to_string(c) + ")";
  text += ")\n  (wiring\n";
  for (int r = 0; r < n; ++r) {
    const std::string net = "R" + std::to_string(r);
    const int y = pitch / 2 + r * pitch;
    for (int c = 0; c < n; ++c) {
      const int x = pitch / 2 + c * pitch;
      text += "    (via v20 " + std::to_string(x) + " " + std::to_string(y) + " (net " + net + ") (type protect))\n";
      if (c + 1 < n)
        text += "    (wire (path TOP 8 " + std::to_string(x) + " " + std::to_string(y) + " " +
                std::to_string(x + pitch) + " " + std::to_string(y) + ") (net " + net + ") (type protect))\n";
    }
  }
  for (int c = 0; c < n; ++c) {
    const int x = pitch + c * pitch;
    for (int r = 0; r + 1 < n; ++r)
      text += "    (wire (path BOTTOM 8 " + std::to_string(x) + " " + std::to_string(pitch / 2 + r * pitch) + " " +
              std::to_string(x) + " " + std::to_string(pitch / 2 + (r + 1) * pitch) + ") (net C" +
              std::to_string(c) + ") (type protect))\n";
  }
  text += "  )\n)\n";
  return text;
}

bool load_quietly(const std::string& path) {
  startup.design_dir = fs::path(path).parent_path().string();
  output_silence quiet;
  try {
    load_design(path.c_str());
  } catch (const ZORTerminationReason&) {
    return false;
  }
  return true;
}

std::string picture_folder;

void time_board(const std::string& name, const std::string& path) {
  design_builder fresh{0};
  if (!load_quietly(path)) {
    std::printf("BENCH draw %s status=refused\n", name.c_str());
    return;
  }
  std::unique_ptr<platform::canvas> canvas = platform::make_image_canvas(kWidth, kHeight);
  long long shapes = 0;
  double best = 1e300;
  {
    output_silence quiet;  // the first drawing may compile the rules, which says so
    for (int round = 0; round < 3; ++round) {
      const auto start = std::chrono::steady_clock::now();
      shapes = draw_view_at_zoom_all(canvas.get());
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      best = std::min(best, ms);
    }
  }
  attach_view_canvas(nullptr);
  if (!picture_folder.empty()) {
    std::string error;
    if (!platform::write_canvas_png(*canvas, (fs::path(picture_folder) / (name + ".png")).string(), &error))
      std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
  }
  std::printf("BENCH draw %s shapes=%lld ms=%.1f ms_per_1e4_shapes=%.1f\n", name.c_str(), shapes, best,
              shapes > 0 ? best * 1e4 / static_cast<double>(shapes) : 0.0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) picture_folder = argv[1];
  install_floor_hooks();
  register_builtin_definition("msg_txt", builtin_message_catalogue);
  load_message_file();
  const fs::path root = designs_dir();
  if (fs::is_directory(root)) {
    std::vector<fs::path> boards = routed_corpus_boards(root);
    std::sort(boards.begin(), boards.end(),
              [](const fs::path& a, const fs::path& b) { return fs::file_size(a) > fs::file_size(b); });
    if (boards.size() > 4) boards.resize(4);
    for (const fs::path& b : boards) {
      const std::string name = b.filename() == "reference-routed.dsn" ? b.parent_path().filename().string()
                                                                        : b.stem().string();
      time_board(name, design_copy(b.string()));
    }
  }
  const fs::path generated = fs::path(scratch_folder()) / "generated.dsn";
  std::ofstream(generated) << generated_board();
  time_board("generated", generated.string());
  return 0;
}
