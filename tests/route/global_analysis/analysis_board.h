// A small board for the analyses of the global cells: 1000 x 1000 mil, two
// layers (TOP horizontal, BOTTOM vertical), 200 mil cells (a grid of 6 x 6
// per layer), two pads on TOP joined by one net.  The fixture builds the
// cells as the global router's initialisation does; tests then set the
// capacities, usages and directions of the cells they look at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "route/global/conduit_pool.h"
#include "route/global/conduits.h"
#include "route/global/congestion.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

inline const std::string kAnalysisBoard = two_layer_board_head({.name = "analysis.dsn", .width = 1000,
    .height = 1000, .via = "via20", .clearance = 10, .directions = true}) +
R"(  )
  (placement
    (component PAD (place A 300 300 front 0) (place B 700 700 front 0))
  )
  (library
    (image PAD (pin sq 1 0 0))
    (padstack sq (shape (rect TOP -20 -20 20 20)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net N1 (pins A-1 B-1))
  )
))";

// One fill, outline or text of the views.
struct drawn_item {
  char kind;  // 'f' fill, 'o' outline, 't' text
  int32_t xlo, ylo, xhi, yhi;
  int layer;
  double ramp;
  std::string text;
};

// Collects what the views draw while it lives.
class draw_recorder {
 public:
  draw_recorder() {
    items().clear();
    legends().clear();
    gcell_draw.fill_box = [](int32_t a, int32_t b, int32_t c, int32_t d, int z, double ramp) {
      items().push_back({'f', a, b, c, d, z, ramp, ""});
    };
    gcell_draw.outline_box = [](int32_t a, int32_t b, int32_t c, int32_t d, int z) {
      items().push_back({'o', a, b, c, d, z, 0, ""});
    };
    gcell_draw.text = [](int32_t x, int32_t y, int z, const char* t) { items().push_back({'t', x, y, x, y, z, 0, t}); };
    gcell_draw.ramp_legend = [](const char* lo, const char* hi) { legends().push_back(std::string(lo) + "|" + hi); };
    gcell_draw.direction_legend = [](const char* h, const char* o, const char* v) {
      legends().push_back(std::string(h) + "|" + o + "|" + v);
    };
  }
  ~draw_recorder() { gcell_draw = gcell_draw_table{}; }
  static std::vector<drawn_item>& items() {
    static std::vector<drawn_item> v;
    return v;
  }
  static std::vector<std::string>& legends() {
    static std::vector<std::string> v;
    return v;
  }
  std::vector<drawn_item> of_kind(char k) const {
    std::vector<drawn_item> out;
    for (const drawn_item& i : items())
      if (i.kind == k) out.push_back(i);
    return out;
  }
};

class analysis_board : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(kAnalysisBoard, "kv_analysis_", "MIL"));
    reset_global_router();
    groute.user_tile_size = 2000;
    output_capture quiet;
    ASSERT_TRUE(groute_init());
    release_groute_pass_data();
  }
  void TearDown() override {
    delete_conduits(3);
    congestion_limits = congestion_limits_typ{};
    conduit_limits = conduit_limits_typ{};
    select_analysis_view("view_analysis_off");
    reset_global_router();
  }
  // Every cell of a layer empty: the capacities given, no usage.
  static void level_layer(int z, uint16_t cap) {
    for (int r = 1; r <= gtile_grid.rows; ++r)
      for (int c = 1; c <= gtile_grid.cols; ++c)
        if (gtile_typ* t = gtile_grid.at(c, r, z)) {
          t->cap_h = t->cap_v = t->band_hy = t->band_ly = t->band_hx = t->band_lx = cap;
          t->use_h = t->use_v = t->use_hy = t->use_ly = t->use_hx = t->use_lx = 0;
          t->via_blk_hy = t->via_blk_ly = t->via_blk_hx = t->via_blk_lx = 0;
        }
  }
  // TOP is horizontal and BOTTOM vertical in every cell, except that TOP
  // is vertical in the given rows.
  static void set_directions(int first_odd_row, int last_odd_row) {
    for (gtile_typ* t : gtile_grid.cells) {
      if (!t) continue;
      const bool odd = t->layer == 1 && t->row >= first_odd_row && t->row <= last_odd_row;
      const uint32_t d = t->layer == 1 && !odd ? 1u : 2u;
      t->dir_word = (t->dir_word & ~(gtile_dir::kPreferMask | gtile_dir::kChannelMask)) | (d << 8) | (d << 10);
    }
  }
  static int conduit_count() {
    int n = 0;
    for (const conduit_typ* c = global_conduits; c; c = c->next) ++n;
    return n;
  }
  std::unique_ptr<design_builder> fresh;
};
