// Fitting crnets into the tracks of a channel: the range a crnet may use
// across the channel, a start next to the neighbouring channel's tracks, a
// scan for a position free of tracks, the route box and obstacles, a walk
// through the gaps between the tracks already there, and joining a track
// at the position found or opening a new one.  Also the spacing two crnets
// need, crosstalk gaps of the rules included.
#pragma once

#include <cstdint>
#include <vector>

#include "route/global/channel_records.h"

struct segment_rule_entry;

// A track: crnets sharing one position across the channel on one layer.
struct track_typ {
  int32_t position = 0;
  int layer = 0;
  int32_t span_lo = 0, span_hi = 0;
  int32_t width = 0;
  channel_typ* channel = nullptr;
  std::vector<crnet*> crnets;  // by span start
  track_typ* next = nullptr;   // the layer's tracks by position
  track_typ* prev = nullptr;
  bool locked = false;  // placed at a pin's coordinate
};

// Opens a track for the crnet at the position (not yet in a list).
track_typ* track_open(channel_typ* c, crnet* n, int32_t position, int layer);
// Adds the crnet: its track and position are set, its path is marked as
// placed and the span widened.
void track_join(track_typ* t, crnet* n);
void track_leave(track_typ* t, crnet* n);
// The next and previous track of the layer; with across_channels the walk
// goes on into the neighbouring channel's list.
track_typ* track_next(const track_typ* t, bool across_channels);
track_typ* track_prev(const track_typ* t, bool across_channels);

// What blocks a position: its box in design coordinates and its layers.
struct cr_obstacle {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int zlo = 1, zhi = 1;
  const void* owner = nullptr;
};

// The settings a placement runs under.
struct fitting_settings {
  int mode = 0;          // 0 and 1 the first placements; from 2 the position is kept at once
  int pass = 1;          // the track router's pass: from 2 only the crnet's layers are tested
  bool exact_spacing = false;
  bool xtalk_checking = false;
  bool trace = false;
  // The routing boundary.
  int32_t box_xlo = -2147483647, box_ylo = -2147483647, box_xhi = 2147483647, box_yhi = 2147483647;
  // Search the route index for obstacles (off: only tracks and the box).
  bool obstacles = true;
};

bool assign_crnet_to_track(channel_typ* c, crnet* n, const fitting_settings& f);
// False when the range is empty.
bool crnet_allowed_range(crnet* n, channel_typ* c, const fitting_settings& f, int32_t* lo, int32_t* hi);
bool graph_bounds(crnet* n, const fitting_settings& f, int32_t* lo, int32_t* hi);
bool start_position(crnet* n, int layer, int32_t lo, int32_t hi, int32_t channel_low, const fitting_settings& f,
                    bool upward, int32_t* position);
bool search_among_tracks(crnet* n, int layer, int32_t lo, int32_t hi, const fitting_settings& f, bool upward,
                         int32_t* position);
bool place_crnet(channel_typ* c, crnet* n, int32_t position, int32_t hi, int layer, const fitting_settings& f);
bool scan_for_free_position(crnet* n, int layer, int32_t lo, int32_t hi, const fitting_settings& f,
                            int32_t* position, bool upward, int32_t* previous = nullptr);
bool position_blocked(crnet* n, int32_t position, const fitting_settings& f);
bool tracks_conflict(crnet* n, int32_t position, const fitting_settings& f);
bool layer_tracks_conflict(crnet* n, int32_t position, int layer, const fitting_settings& f);
bool track_conflict(crnet* n, int32_t position, const track_typ* t, const fitting_settings& f);
bool crnets_conflict(const crnet* a, const crnet* b, bool end_check);
bool end_vias_overlap(const crnet* a, int end_a, const crnet* b, int end_b);
// Layer 0: the crnet's layer range.
bool obstacle_at(crnet* n, int32_t position, int layer, const fitting_settings& f, cr_obstacle* found);
int32_t obstacle_clearance(const cr_obstacle& o, const crnet* n);
int32_t spacing_to_track(crnet* n, const track_typ* t, int32_t minimum, const fitting_settings& f,
                         int32_t* xtalk_gap = nullptr);
int32_t max_half_width_on_track(const track_typ* t);
int32_t xtalk_spacing(const crnet* a, const crnet* b);
// The gap of one coupled-segment table for a parallel run of length d.
int32_t crosstalk_table_gap(const segment_rule_entry* table, int32_t d);
