// A two-net pair routed as one wire: the placeholder net stands for the
// pair, a fat terminal on it covers each end's two member pins, and the
// router searches one fat wire as wide as the members side by side between
// them.  The fat wiring is then split into the two members' wiring at the
// pair's pitch, with a member via on either side of each fat via, and the
// members are joined to their own pins; the placeholder's wiring goes again.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"

struct net_typ;
struct term_typ;
struct wire_typ;

// One corner of a path and the layer of the segment that leaves it.
// A neck on the segment that leaves the corner (state 1 neck, 2 tolerance
// gap): on a fat path the line between the pins it passes and how far each
// member keeps from it; on a member's centre line the line the member runs
// on there.
struct dp_path_point {
  int32_t x = 0, y = 0;
  int layer = 0;
  int neck = 0;
  int32_t neck_line = 0, neck_offset = 0, neck_width = 0;
};

// The two members' centre lines of a fat path, at the distance on its left
// (out[0]) and its right (out[1]) looking along it; layers stay with their
// segments, so a member's layer changes where the fat path's does, and so do
// the necks of orthogonal segments, each member moved to its side of the
// neck's line.  False
// (nothing written) when the path has no segment, or a side would lose a
// segment (a turn too tight for the distance, a doubling back).
bool dp_split_path(const std::vector<dp_path_point>& fat, int32_t distance, std::vector<dp_path_point> out[2]);

// The same with a distance of each layer's own (index = layer; a layer
// without one, 0 or less, takes the largest): an orthogonal path's members
// keep each segment's layer distance, the segments of one straight run
// (in line across its vias) the largest of theirs, so that the members
// only change their distance at a turn.  A path with a diagonal segment
// is split at the largest distance.
bool dp_split_path(const std::vector<dp_path_point>& fat, const std::vector<int32_t>& distance,
                   std::vector<dp_path_point> out[2]);

// The fat path with its sub-grid jogs taken out: a step across the path
// shorter than the grid step along it (the trace of layers whose fat grids
// sit at different offsets), between two runs going the same way, goes by
// moving the run after it (or, when that run ends the path, the run before)
// onto the other's line.  A step between two runs going opposite ways (a
// U-turn through it) goes the same way and leaves a turn straight back for
// dp_fold_turn_backs.  The ends and the necks never move.
std::vector<dp_path_point> dp_absorb_sub_grid_jogs(const std::vector<dp_path_point>& fat);

// The fat path with its turn-backs folded: where a segment runs straight
// back along the one before it (the router's way to a via site past the
// corner it wanted, or past its end), the shorter of the two goes and the
// longer is cut to where the path turns, so a layer change between them
// moves to that point.  The path's first and last points stay where they
// are (a change of layer may come to stand on one); necks are never folded.
std::vector<dp_path_point> dp_fold_turn_backs(const std::vector<dp_path_point>& fat);

// The fat path as the members are laid along it: its sub-grid jogs taken
// out and its turn-backs folded, over and over while either finds
// something (a fold may leave a step the absorbing can take next, and the
// other way round).
std::vector<dp_path_point> dp_fold_for_members(const std::vector<dp_path_point>& fat);

// A fat terminal as the trimming of a fat path's ends sees it: its point
// and the box of its copper on each layer (index = layer; none where the
// layer's entry is missing or `has` is false).
struct dp_clip_terminal {
  int32_t x = 0, y = 0;
  std::vector<box_typ> boxes;
  std::vector<bool> has;
  const box_typ* on(int layer) const;
};
dp_clip_terminal dp_clip_terminal_of(const term_typ* t);
// The same path run the other way: each segment keeps its layer and neck.
std::vector<dp_path_point> dp_reverse_path(const std::vector<dp_path_point>& path);
// Cuts the fat path, which runs toward the terminal, at the first segment
// that comes within `grow` of the terminal's copper on its layer (the
// segment counted with its half width): what follows goes, and the segment
// ends where it enters the terminal's box grown by grow + margin (a
// segment wholly inside goes).  A last segment then shorter than the half
// width goes too where the one before has the same neck, and that one ends
// at the terminal's box; a last diagonal stays only when it heads for the
// terminal's point.  False (the path untouched) when nothing comes near
// the terminal or fewer than two corners would be left.
bool dp_clip_path_at_terminal(std::vector<dp_path_point>* path, const dp_clip_terminal& t, int32_t width,
                              int32_t grow, int32_t margin);
// Trims both ends of a routed fat path at its fat terminals, the end at a
// pin-like terminal first (its clip may not take what the other end keeps).
void dp_trim_fat_wire_ends(std::vector<dp_path_point>* path, const dp_clip_terminal& from, bool from_pin_like,
                           const dp_clip_terminal& to, int32_t width, int32_t margin);

// Routes the connection's pair as one fat wire and splits it: both the
// connection and its partner's corresponding connection (between the
// partner pins beside the connection's pins) get their wiring.  Answers
// the connection's new wiring (chained by run_link; the partner's wiring
// is left marked as attempted), or none when the connection is not in a
// two-net pair, has no such partner connection, no fat way is found, or
// the members would meet anything; then nothing is left behind and the
// caller routes the connection alone.
// A ripped connection (its old wiring set aside by the caller) goes again
// with its partner: the partner's wiring between the corresponding pins is
// set aside until dp_end_pair_attempt.  keep_old tells that the pair had
// wiring to keep: routed alone, the member would leave its partner.
wire_typ* dp_route_pair(wire_typ* connection, bool ripped, bool no_rejection, bool last_pass, bool* keep_old);
// At an end whose fat pin escapes one way (escape: its direction, 0 none;
// orientation: its escape shape's, 0 none) and whose members come in on a
// layer their pins lack, each member gets its via beside its pin
// (dp_escape_via_spots, in the order of the sides), spaced along the travel
// where two stand level (space_member_vias), and reaches it from its line:
// on to the via's level, then across to it; from the via a wire on the
// pin's layer (its low layer for a member coming from below the pin's top,
// else its top) goes to the pin's centre.  sides are the members' centre
// lines by hand, from the start; at_start takes the start end.  The lines
// are rewritten so; the vias are drawn as the members are laid.  0 when the
// end is not such an end (nothing changed), 1 when rewritten, -1 when it is
// one but no via serves a member's layers (reported as an unexpected
// condition), a via would stand on its pin's centre, or a member cannot
// reach its via going its own way (the sides may be changed).
int connect_with_vias(std::vector<dp_path_point> sides[2], wire_typ* const members[2], const term_typ* const pins[2],
                      bool at_start, int escape, int orientation);
// A member via of the net at the point over the layers, drawn only where
// it meets nothing of another net (none otherwise): the wire ending there
// and the wire starting there (either may be none) take it as their end,
// both with undo; a via ending fixed wiring is fixed too.
term_typ* dp_make_member_via(net_typ* net, int32_t x, int32_t y, int low, int high, wire_typ* ending,
                             wire_typ* starting);
// Ends the fat attempt that the pair route started, after the fat wire's
// search: the routed fat wiring (none when the search found no way) is
// split into the members' wiring; the placeholder's wiring and fat ends go
// and the layers get their widths and grids back.  True when both members
// were laid; nothing without an attempt under way.
bool dp_simplify_pairs(wire_typ* routed);
// Whether the last pair attempt searched its fat wire under the members'
// length windows (the attempt's length state is then the fat wire's);
// asking clears it.
bool dp_took_length_set_up();
// Ends the attempt: with the new wiring kept the partner's old wiring goes,
// else the partner's new wiring goes and its old wiring is back, and a
// member wire the attempt cut where it teed into the pair's wiring is
// whole again once nothing but its two halves meets the cut.
void dp_end_pair_attempt(bool kept);

// The partner connection the pair route would take with the connection, or
// none.
wire_typ* dp_partner_connection(const wire_typ* connection);
