// The channel router of the track router: every row and column of global
// tiles is a channel, every run of a net through it a crnet, and each run
// is put on a track (a position across the channel on one of its layers)
// so that runs on one track do not overlap and runs whose end pins face
// each other keep the order their exits ask for.  Packing fills tracks
// longest run first; squeezing then pushes neighbouring tracks aside to
// open a gap for each run still left.
//
// A "level" widens what a placement may do: at level 1 a run stays inside
// the channel's cross range and is tested on all layers; from level 2 it
// may lie outside the range, is tested on its own layer only, and
// positions around the wanted one are searched.
#pragma once

#include <cstdint>
#include <vector>

#include "route/global/channel_records.h"
#include "route/global/channel_tracks.h"

// What the channel router asks of the pins and wires of its runs, filled
// by the pin-order core that made them.  An unset entry is answered by the
// channel router itself (see each).
struct channel_pin_services {
  // Slides the pin's terminal across the channel to the position, with a
  // conflict test; false when it may not go there.
  bool (*slide_pin)(channel_typ* c, cr_node* pin, int32_t across) = nullptr;
  // Takes the shapes of the channel's edge pins out of the route index
  // (false) or puts them back (true).
  void (*zone_channel_pins)(channel_typ* c, bool back) = nullptr;
  // Takes the wires of a run out of the route index (false) or back (true).
  void (*zone_run_wires)(crnet* n, bool back) = nullptr;
  // The position across the channel that the wire shapes leading from the
  // run's pins to their end terminals fix, with the pins of the chosen and
  // the opposite side (none where a side's pin is not one of the run's);
  // kNoPosition when no pin shows a side.  Unset: no run is fixed by a side.
  int32_t (*side_position)(crnet* n, cr_node** chosen, cr_node** other) = nullptr;
  // The connection at the chosen side pin takes the pin's width.
  void (*taper_at_pin)(crnet* n, cr_node* pin) = nullptr;
  // The pin stands for a flagged pad (a pad pin optimisation may move).
  // Unset: none does.
  bool (*flagged_pad)(const cr_node* pin) = nullptr;
  // Under pin optimisation the pin is not slid with its run: a flagged pad
  // or surface-mount pin whose terminal has several shapes or whose shape
  // runs along the channel.  Unset: every pin slides.
  bool (*pin_stays)(const channel_typ* c, const cr_node* pin) = nullptr;
};
extern channel_pin_services channel_pins;

// The bounds every placement keeps: the design boundary (without one,
// nothing bounds the runs but the channels).
struct channel_run_bounds {
  int32_t xlo = -2147483647, ylo = -2147483647, xhi = 2147483647, yhi = 2147483647;
  // Obstacles of the route index are looked for (the tests of bare
  // channels turn it off).
  bool obstacles = true;
};
extern channel_run_bounds channel_bounds;

// -- the constraint graph and the packing order ------------------------------------------
// The order two facing end kinds imply: 0 none, 1 the first run lies
// before (above) the second, 2 after it.
int end_order(int kind_a, int kind_b);
// The edge between two vertices, from a's out list then its in list.
cr_edge* find_edge(cr_vertex* a, cr_vertex* b);
cr_vertex* make_graph_vertex(crnet* n);
cr_edge* make_graph_edge(cr_vertex* from, cr_vertex* to, int kind, int32_t weight);
// 0 unrelated; 1 a lies before b; 2 after.
int net_relation(const crnet* a, const crnet* b);
void build_constraint_graph(channel_typ* c);
// Sorts the channel's runs longest first, chains of constrained runs
// weighted so that a run comes before those it must precede.
void order_channel_nets(channel_typ* c);
// Frees every vertex and edge of the track assignment: only once the
// runs that point at them are gone.
void free_constraint_graph();

// -- placing runs ------------------------------------------------------------------------
// The run's clearance: its rule spacing, or the spacing its pins ask for
// while pin-derived spacing is on.
int32_t net_clearance(crnet* n);
// Blocked by an obstacle at the position (layer 0: any of the run's layers)
// or leaving the design boundary across the channel.
bool net_blocked(crnet* n, int32_t position, int level, int layer);
// The run's pin-free and via end: one end object is a via of a plain
// terminal.
bool ends_at_via(const crnet* n);
// The pins of the run: its nodes on partition terminals (the edge pins).
std::vector<cr_node*> run_pins(const crnet* n);
// The pin's coordinate across the channel.
int32_t pin_across(const channel_typ* c, const cr_node* pin);
// Slides every pin of the run to the position across the channel.
bool move_net_pins(crnet* n, int32_t position, bool use_pin, int level);
// The same without the range and blocking tests.
bool slide_net_pins(crnet* n, int32_t position);
bool move_pin_across(channel_typ* c, cr_node* pin, int32_t position);
// The side pins fixing the run's position (unpinned when there are none).
void choose_side_pins(crnet* n);
track_typ* place_net(channel_typ* c, crnet* n, int32_t position, int level, bool locked, bool no_snap);
bool place_net_near(crnet* n, int32_t position, int level, int tries);
// The channel's own placement of a run over its layers.
bool place_net_at_position(channel_typ* c, crnet* n, int level);
bool track_accepts_net(track_typ* t, crnet* n, int level);
track_typ* find_track_for_net(channel_typ* c, crnet* n, bool allow_locked, int level);
bool repack_track(track_typ* t, channel_typ* c, crnet* n, int level);
bool repack_net(channel_typ* c, crnet* n, int level);
// The runs left without a track.
int pack_channel(channel_typ* c, int level);
// Each run without a track gives every pin but its last a run of its own;
// with place set, every run still without a track is then placed by the
// channel or joins the first track that takes it.  The new runs counted.
int split_nets_at_pins(channel_typ* c, bool place);
// The end object is a via of a plain terminal (not an edge pin).
bool end_is_plain_via(const cr_end_object* o);

// -- squeezing ---------------------------------------------------------------------------
bool find_tracks_around(crnet* n, track_typ** below, track_typ** above, int layer, bool keep_position);
track_typ* open_gap(crnet* n, track_typ* below, track_typ* above, int count, int32_t from, int32_t to, int level);
// The runs left unpacked.
int squeeze(channel_typ* c, int level, bool relocate);
bool squeeze_channel(channel_typ* c, int max_level);

// -- channels ----------------------------------------------------------------------------
// Moves the track and the pins of its runs; false (nothing moved) when a
// run's pins cannot go there.
bool move_track(track_typ* t, int32_t position);
void recompute_track_span(track_typ* t);
// One stage of a channel's track assignment, for the track router's pass
// (`may_move_pins` of the troute state: 1 or 2).
void route_channel(channel_typ* c);
// The channels of one track assignment, by row (horizontal) and column
// (vertical) number; the neighbour walks of the tracks follow these.
struct channel_arrays {
  std::vector<channel_typ*> rows, columns;
  // The channels of paired nets' segments, in neither array: each is
  // routed on its own after the rows and columns.
  std::vector<channel_typ*> own;
};
// Binds each channel to its array and number, clamps the border channels
// to the design boundary and assigns the tracks of every channel: pass 1
// packs, pass 2 (not under pin optimisation) squeezes what is left.
void route_channels(channel_arrays& channels);
// The same, and then the channels are freed: what stays are the pins moved
// to their runs' tracks.
void assign_channel_tracks(channel_arrays& channels);
// Empties and deletes every channel of the arrays.
void free_channels(channel_arrays& channels);
