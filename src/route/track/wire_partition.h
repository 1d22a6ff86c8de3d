// Wire partitioning: before the pin-order code runs, the connections of
// every net are cut where their global paths cross the borders of the
// global-routing tiles.  Each cut leaves an edge pin (a METAL terminal on
// the tile side) and splits the connection in two there; the pin-order
// code then orders the edge pins of every tile side.
#pragma once

#include <cstdint>
#include <vector>

struct gpath_typ;
struct net_typ;
struct term_typ;
struct troute_area;
struct wire_typ;

// 0 until the first troute command of the program; every troute command
// sets 2: the global path chain is not split and only unrouted connections
// are cut, along straight runs and at pad exits.
extern int partition_mode;

// -- terminal tests shared with the pin-order code -------------------------------------
// A METAL terminal left by partitioning on a tile side.
bool is_edge_pin(const term_typ* t);
// A PIN or SMD terminal with the pin-assignment mark (none is set here:
// only pin optimisation marks pads).
bool is_flagged_pad_term(const term_typ* t);
// A METAL, PIN, XYZ, VIA or SMD terminal that is not an edge pin.
bool is_plain_terminal(const term_typ* t);
// An edge pin a cut put at a pad's exit: the piece from the pad runs
// straight to it along the pad's exit side.
bool is_pad_exit_pin(const term_typ* t);
// A pad exit pin, the terminal of its pad, and whether the piece between
// them leaves the pad along x.
struct pad_exit_link {
  term_typ* pin = nullptr;
  term_typ* pad = nullptr;
  bool along_x = false;
};
// Every pad exit pin whose mark holds, by position.
std::vector<pad_exit_link> pad_exit_links();
// A pad exit pin whose straight run to its pad was laid: it stays known
// as such when it is turned into a point for the completion, which goes on
// from it.  Only the terminal's identity is kept, with its place and net,
// so that a terminal made later at a freed address is not taken for it.
void note_laid_pad_exit(const term_typ* pin);
bool is_laid_pad_exit(const term_typ* t);
void forget_laid_pad_exits();
// While the completion holds to the laid exits (the default), a search
// from or to one leaves from the pin alone; let go, it leaves from the
// pin's whole copper as from any terminal.
void hold_laid_pad_exits(bool on);
bool completion_leaves_from_pin(const term_typ* t);
// The edge pin becomes a plain terminal (its marks go).
void clear_edge_pin_mark(const term_typ* t);
// A new design: no terminal is an edge pin.
void forget_edge_pins();

// The wire width and the wire-to-wire clearance of the layer's rule, else
// of the design's rule (unset values count 0).
int32_t layer_rule_width(int layer);
int32_t layer_rule_clearance(int layer);

// -- the partition grid ----------------------------------------------------------------
// The tiles of the global router, from the low corner of the PCB boundary.
struct partition_grid {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int32_t tile = 0;
};
partition_grid current_partition_grid();

// -- partitioning ----------------------------------------------------------------------
// Along the gpaths, inside the area when one is given (mode 2).
void partition_in_area(const troute_area* area);
// The walk over every net's unrouted connections; the number of cuts.
int partition_along_gpaths(const troute_area* area, bool area_filter, bool remove_loops, int run);
// Cuts the connection where the gpath g crosses the box's borders (mode
// 2); without g (mode 0), wherever its routed shapes (a via at each cut)
// or its gpath chain (split at each cut) cross them.  The number of cuts.
int cut_connection(wire_typ* connection, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, gpath_typ* g);
// Every connection whose extent overlaps the box strictly is cut at its
// borders; the number of cuts.
int partition_in_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool remove_loops);
// Cuts every net at the cells of `cells` tiles a side from the low corner
// of the PCB boundary, then removes the loops the cuts made.
int partition_by_grid(int cells);
// The box of a straight gpath run between the tile rows (or columns) it
// crosses, trimmed at the connection's terminals; false when none.
bool run_box(const wire_typ* connection, const gpath_typ* g, const troute_area* area, int run, int32_t box[4]);

// -- the gpath walk --------------------------------------------------------------------
// The gpaths of the connection's chain that hold its from- and to-terminal
// (the last of each before both are met on their layers); reversed when the
// to-terminal came first.  False when either is missing.
bool find_gpath_span(wire_typ* connection, gpath_typ** first, gpath_typ** last, bool* reversed);
// Consecutive gpaths that do not meet end to end: the error codes (1 the
// second stored backwards, 8 or 16 the first, 2 apart, 4 a layer change
// away from the run), the backward ones turned round with repair.
int check_gpath_chain(wire_typ* connection, bool repair);
// The gpaths a partitioning walks, first to last: the chain itself, or a
// copy of it from the first (made of centre-line paths joined at their
// corners) when it holds corridor rectangles or gaps, for the caller to
// free.  False when the connection is to be passed over.
bool prepare_gpath_walk(wire_typ* connection, gpath_typ** copy, int run, gpath_typ** first, gpath_typ** last);

// -- loops -----------------------------------------------------------------------------
// A removable connection: unrouted, not protected, not a dummy, not
// degenerate.
bool is_removable_connection(const wire_typ* w);
// Connections that close a loop in the net are deleted (the removable one
// of each loop); a connection from a terminal to itself goes too, except
// on a power-like net.
void remove_partition_loops(net_typ* net);
