// The device-level placement run: one job at a time, on a model built from
// the design for the run, its stages in order, the placement written back
// into the design at the end; and the command words that start it.
#pragma once

#include <vector>

#include "ic/devplace/place_model.h"

// The kind of job: 0 placer, 1 channel spacer, 2 checker, 3 analyzer, 4
// automatic rows.  Always 0, also when the run was refused or failed.
int dlp_run_placement(int kind, const char* word);
// Writes every component the run may move back into the design.  0.
int dlp_output_placement(dlp_design& d);
// Each movable into a row that accepts it, the rows' components apart at
// their types' spacing; the components of each segment in their order
// along it when asked.  0, or 1 when nothing could be placed.
int dlp_legalise_in_rows(dlp_design& d, std::vector<std::vector<int>>* rows);
// The legal placement, then neighbours trading places where that shortens
// the wiring.  0, or 1 when nothing could be placed.
int dlp_detail_place(dlp_design& d);

// device_place, device_gplace, device_dplace: the settings of the rest of
// the line, then the placer with the switches of the word for the run.
int dlp_device_place_word(const char* word);
int dlp_device_dplace_word(const char* word);
int dlp_device_gplace_word(const char* word);
