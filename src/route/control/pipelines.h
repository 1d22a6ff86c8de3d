// Pin rows and pipelines: the regular channels between the pins of large
// components.  A pin row is a run of equally spaced, aligned pins of one
// component on one layer; a pipeline is a group of neighbouring parallel
// rows whose guides overlap.  For a search running across a pipeline they
// answer through how many rows it can still pass, given the wires already
// lying in each slot between two pins.
#pragma once

#include <cstdint>
#include <vector>

struct shape_typ;
struct term_typ;

struct pipeline_slot {
  uint32_t generation = 0;
  int32_t free_width = 0;
  // Pins inside the slot (two: the slot is a full gap between pads).
  int pins = 0;
  // Wires already lying in the slot.
  int wires = 0;
};

struct pin_row {
  term_typ* pin = nullptr;
  // The guide through the pin centres and the slot shape: the guide
  // widened across the row by half the pitch (plus one) on each side.
  shape_typ* shape = nullptr;
  shape_typ* slot_shape = nullptr;
  const shape_typ* pin_shape = nullptr;
  int layer = 0;
  // 1 a vertical row, 2 a horizontal one.
  int direction = 0;
  int32_t first = 0;
  int32_t slot_start = 0;
  int32_t pitch = 0;
  // The free span between two neighbouring pads.
  int32_t gap = 0;
  int count = 0;
  int merge_mark = 0;
  int slot_count = 0;
  uint32_t generation = 0;
  int32_t pin_clearance = 0, wire_clearance = 0, pair_allowance = 0;
  std::vector<pipeline_slot> slots;
};

struct pipeline_info {
  shape_typ* rect = nullptr;
  std::vector<pin_row*> rows;  // across the pipeline, lower first
  int32_t offset_spread = 0;
  int32_t max_pitch = 0;
  int32_t min_gap = 0;
  int32_t min_row_distance = 0;
  int32_t passage = 0;
  int first_aligned = -1;
  bool misaligned = false;
};

// -1 unzones the pipelines, 1 zones them again (building them the first
// time), 0 or a mode with bit 8 rebuilds.  Nothing in IC mode.
void build_pipelines(int mode);
bool pipelines_exist();
const std::vector<pin_row*>& pin_rows();
const std::vector<pipeline_info*>& pipelines();
// The pipeline whose rectangle the shape is; none for any other shape.
pipeline_info* pipeline_of(const shape_typ* rect);

// The row of equally spaced pins in the box: false when the box holds fewer
// than two, or two spacings differ.  Fills first, pitch, gap and count.
bool check_row_pitch(pin_row& row, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);

// Whether the terminal is a pin of one of the pipeline's rows: on the row's
// layer and line, at one of its pin positions, with the seed's padstack.
// The row's number from 1; 0 for any other terminal.  A search running
// along the pipeline counts those pins through the slots between them.
int same_pitch(const pipeline_info& pipe, const term_typ* t);

// The usable width of the row's slot j, cached for the current search.
int32_t slot_free_width(pin_row& row, int slot);
// How many rows of the pipeline a box crossing it cannot pass for a wire of
// the width (during a pair attempt: where no two neighbouring slots take
// the pair); *left_pipeline tells that the box reaches past the slots.
int pipeline_rows_blocked(const pipeline_info& pipe, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                          int32_t wire_width, bool* left_pipeline);
// The track a box running across the pipeline takes between low and high:
// the centre of the slot at the position in the first row that has a pin
// there (midway to the next row's slot), snapped down to the grid counted
// from low; high or low when it lies beyond them; the position itself when
// no row has a pin there.
int32_t pipeline_track(const pipeline_info& pipe, int32_t position, int32_t low, int32_t high, int32_t grid);
// Where a probe launched along the pipeline's axis jumps to: across, the
// part of the launched box that lies inside the pipeline; along, from the
// launch's near side to the pipeline's far end.  False when the pipeline runs
// across the launch or does not lie ahead of it, when its narrowest passage
// is below the wire and a clearance on each side, or when a row cannot be
// passed within that span.  dir is the launch's: 1 +y, 2 -y, 3 +x, 4 -x.
bool pipeline_jump_box(const pipeline_info& pipe, int dir, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                       int32_t wire_width, int32_t clearance, int32_t out[4]);
// What a jump pays for the wires already in the slots its span meets: unit
// per occupied slot, at most 2048; nothing when it spans the whole pipeline
// across (every slot is left to it).
int pipeline_jump_cost(const pipeline_info& pipe, const int32_t box[4], int unit);
// A new search: the cached slot widths are stale.
void next_master_pipe_flag();
uint32_t master_pipe_flag();
// Test support: the next search's generation follows this one.
void set_master_pipe_flag(uint32_t value);

// Tells how many pin rows and pipelines were found (pipelinesBuilt).
void report_pipelines();
