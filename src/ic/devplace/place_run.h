// The device-level placement run: one job at a time, on a model built from
// the design for the run, its stages in order, the placement written back
// into the design at the end; and the command words that start it.
#pragma once

#include <vector>

#include "ic/devplace/place_model.h"

// The kind of job: 0 placer, 1 channel spacer, 2 checker, 3 analyzer, 4
// automatic rows.  Always 0, also when the run was refused or failed.
int dlp_run_placement(int kind, const char* word);
// Turns the component in the design to the orientation of the code and
// takes its new box; its pins move with it in the design only.
void dlp_turn_comp(dlp_comp& c, uint8_t code);
// Writes every component the run may move back into the design.  0.
int dlp_output_placement(dlp_design& d);
// Each movable into a row that accepts it, the rows' components apart at
// their types' spacing; the components of each segment in their order
// along it when asked.  0, or 1 when nothing could be placed.
int dlp_legalise_in_rows(dlp_design& d, std::vector<std::vector<int>>* rows);
// The segment's components in their order along it, pushed apart to their
// spacing from its low end and then back from its high end.
void dlp_pack_segment(dlp_design& d, const dlp_segment& s, std::vector<int>& comps);
// Whether packing would leave the segment's components where they stand:
// in order, legal, on the segment's grid and against its aligned edge.
bool dlp_segment_is_packed(const dlp_design& d, const dlp_segment& s, const std::vector<int>& comps);
// A component's place before a change.
struct dlp_place_before {
  int comp;
  int32_t x, y;
};
// Packs the components as dlp_pack_segment does, for a list in order along
// the segment that was packed before the entries first..last changed (a
// component in, moved along or turned; a removal changes the entry after
// it): only the stretch the change pushes is worked.  Each component it
// moves goes to before with its place first.  Whether the result is legal.
bool dlp_repack_segment(dlp_design& d, const dlp_segment& s, const std::vector<int>& comps, size_t first,
                        size_t last, std::vector<dlp_place_before>& before);
// The legal placement, then neighbours trading places where that shortens
// the wiring.  0, or 1 when nothing could be placed.
int dlp_detail_place(dlp_design& d);

// device_place, device_gplace, device_dplace: the settings of the rest of
// the line, then the placer with the switches of the word for the run.
int dlp_device_place_word(const char* word);
int dlp_device_dplace_word(const char* word);
int dlp_device_gplace_word(const char* word);
// device_iplace: the settings, then for good no imbalance penalty, rotation
// permitted and automatic rows on; then the placer with global and
// detailed placement and no channel compaction.
int dlp_device_iplace_word(const char* word);
// The other placer words, each with the switches it runs with; the channel
// spacer (device_compact_design) and the automatic rows (device_gen_row).
int dlp_device_optimizer_word(const char* word);
int dlp_device_eco_place_word(const char* word);
int dlp_device_align_component_word(const char* word);
int dlp_device_shift_component_word(const char* word);
int dlp_device_compact_channel_word(const char* word);
int dlp_device_compact_design_word(const char* word);
int dlp_device_gen_row_word(const char* word);
// The checker and the density analyzer read no settings; the analyzer
// answers 1 without a word when no row or column is defined.
int dlp_device_check_word(const char* word);
int dlp_device_density_analysis_word(const char* word);
// The analyzer as the placement word "density_analysis" runs it first in IC
// mode: 1, with the rest of the line left unread, when no row or column is
// defined; otherwise the analyzer's answer.
int dlp_density_analysis(const char* word);
