// The animated zoom: the view moves to a box in thirty steps, and while it
// moves each redraw is a sketch instead of the design: component outlines
// and the pieces of the special nets' area polygons, the large ones always
// and a spread sample of the smaller ones, within a fixed budget of layer
// drawings.  While one step draws, the sketch gathers the size histogram
// and sampling buckets of what the next step will show.
#pragma once

#include <cstdint>

constexpr int kSketchBudget = 650;

// Moves the view to the box (nothing when it is within three pixels of the
// view already); the last step shows the box itself, then the view is
// drawn in full.
void animate_zoom(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
// The sketch of one drawing pass while the view is in motion.
void draw_motion_sketch();
// Prepares a motion (a pan, or a zoom): size thresholds from the scale, the
// first histogram and, for a pan, its phase.  1.
int start_motion_sketch(bool pan);
// Start a new step of a motion: its layer drawings are counted afresh.
void begin_sketch_step();

// The pieces of the sketch, named as the drawing calls them.
int histogram_components(bool pan);
int histogram_area_pieces(bool pan);
void choose_size_bin(int target);
void classify_components(bool pan);
void classify_area_pieces(bool pan);
void update_sketch_levels();
void count_in_bucket(const void* record);
int sketch_bucket(const void* record);
// Hands out up to `total` permits, one per counted bucket and pass.
void spread_permits(int total);
void prepare_zoom_out_step();
void prepare_zoom_in_step();

// What the sketch holds now, for a look from outside.
struct motion_sketch_figures {
  int bin = 0, level_a = 0, level_b = 0;
  bool sparse = false;
  int phase = 0;
  bool few_components = false;
  int statistics = 0, in_window = 0, shapes = 0;
  int permits = 0;  // over all buckets
};
motion_sketch_figures motion_sketch_now();
// The permits a bucket (0 to 256) holds.
int sketch_permit(int bucket);
// The size threshold of a bin (0 to 89), as the last start set it.
int32_t sketch_threshold(int bin);
// Replaces the larger-than histogram (90 bins) and the statistics count, or
// the 257 bucket counts, so that a level or permit step can be followed by
// itself.
void set_sketch_histogram(const int* larger, int statistics);
void set_sketch_bucket_counts(const int* counts);

// Shapes the last redraw drew.
long long last_redraw_shapes();
