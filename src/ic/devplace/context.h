// The context of device-level placement: what outlives a placement run,
// made on the first use by any command, rule, report or run and kept for
// the program's run.  The component types and the rows come from the
// design, so a new design forgets them (reset_dlp_comp_types,
// reset_dlp_rows); the settings stay.
#pragma once

#include "ic/devplace/comp_types.h"
#include "ic/devplace/rows.h"

struct dlp_context {
  // The component types with their spacings, built from the built-in
  // types and the design's images when first asked for.
  dlp_type_table types;
  bool types_built = false;
  // The rows and columns with their rules, and their clusters.
  dlp_row_table rows;
  // Whether rows and violations are drawn as they change.
  bool draw_rows = true;
  bool draw_violations = true;
  // The database units per user unit when the context was made.
  double resolution = 0;
  // One placement run at a time; every accepted run is counted.
  bool running = false;
  int run_count = 0;
};

// The context, made on the first call: the settings are registered then,
// each at its default, once for the program's run.
dlp_context& dlp_get_context();
// Whether anything has asked for the context yet: forgetting a design's
// rules makes none, since its defaults read the design that follows.
bool dlp_context_exists();
