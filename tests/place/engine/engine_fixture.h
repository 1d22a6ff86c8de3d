// A small board for the placement engine's tests: six components (two
// through-hole connectors, two chips, two resistors) on a 2000 by 1500 mil
// boundary with a few nets, loaded from text.  Pads are square so that a
// component's pin box is its footprint box exactly.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "database/component.h"
#include "place/engine/engine_entry.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "runtime/units.h"
#include "support/design_builder.h"
#include "support/design_text.h"

inline std::string engine_board() {
  return two_layer_board_head({.name = "engine.dsn", .parser = true}) + R"(  )
  (placement
    (component CHIP (place U1 600 700 front 0) (place U2 1400 700 front 0))
    (component RES (place R1 300 300 front 0) (place R2 1700 300 front 90))
    (component HDR (place J1 200 1200 front 0) (place J2 1800 1200 front 0))
  )
  (library
    (image CHIP (pin sq 1 -150 -100) (pin sq 2 -150 100) (pin sq 3 150 100) (pin sq 4 150 -100))
    (image RES (pin sq 1 0 0) (pin sq 2 200 100))
    (image HDR (pin th 1 0 0) (pin th 2 0 100) (pin th 3 0 200))
    (padstack sq (shape (rect TOP -20 -20 20 20)) (attach off))
    (padstack th (shape (rect TOP -20 -20 20 20)) (shape (rect BOTTOM -20 -20 20 20)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net A (pins U1-1 R1-1 J1-1))
    (net B (pins U1-3 U2-2 R2-2))
    (net C (pins U2-4 J2-3 R2-1))
    (net D (pins J1-2 J2-2 U1-2))
  )
)
)";
}

// Loads the board into a fresh database with the engine at its defaults.
struct engine_board_fixture {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  std::filesystem::path folder = load_design_text(engine_board(), "kv_place_engine");
  engine_board_fixture() { plc_engine_reset(); }
  ~engine_board_fixture() {
    plc_engine_reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

// The engine's set-up over the board as it stands: components numbered,
// the grid built and every image sized in cells.  Every component stands
// placed, so the run's set-up would keep the halos at the rules' spacing:
// the footprints are the bodies.
inline void set_up_engine_over_the_board() {
  plc_number_components();
  plc_engine.simple_halo = 1;
  plc_initplace_run();
}

// 19 columns by 14 rows of 100 mil cells over the board's 2000 by 1500 mil
// boundary: 532 cells on the two sides.
inline void build_board_grid() {
  plc_engine.plc_extent = {15000, 20000, 0, 0};
  plc_engine.engine_pitch = 1000.0 / current_resolution();
  plc_engine.cols_real = 20.0;
  plc_engine.rows_real = 15.0;
  plc_build_grid();
}
