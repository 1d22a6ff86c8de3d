// An independent judge of a routed board: it reads only the written files
// (the design and, when given, the session whose routes replace the design's
// wiring) with a reader of its own, and finds what a user's editor would find
// when it takes the board back: the nets that fall apart, the pairs of
// copper of different nets that come closer than the design's rules allow,
// and the wires and vias that enter a keepout or come too near one (a pair
// of two objects the router may not move counted apart, as the design
// check leaves such pairs out).
// It shares no code and no records with the router, so the router's own
// figures can be checked against it.
#pragma once

#include <string>
#include <vector>

namespace kv_oracle {

// One net that the copper does not join into one island.
struct split_net {
  std::string name;
  int pins = 0;
  int islands = 0;  // connected islands of the net's copper, with pins or not
  std::vector<std::string> island_pins;  // per island, its pins joined by blanks, or what it is without pins
};

// Two objects of copper of different nets closer than their clearance, or
// a wire or via and a keepout it must keep out of.
struct conflict {
  std::string first, second;  // what it is: "pin U1-3", "wire", "via", "keepout K", "via_keepout of U1"
  std::string first_net, second_net;  // their nets' names, "(no net)" for a pad of none
  std::string layer;
  double distance_um = 0;
  double clearance_um = 0;
};

// Pieces of written wiring that no sound routing leaves behind, by kind,
// with a line per piece saying where it is.
struct debris {
  long no_length = 0;        // a wire whose points are all one point
  long repeated_points = 0;  // a path with two neighbouring points alike
  long dangling_ends = 0;    // a wire end whose copper meets no other copper of its net
  long vias_off_ends = 0;    // a via at which no wire of its net ends
  long one_layer_vias = 0;   // a via that its net's copper meets on one layer only
  // A segment of a path no longer than one resolution step on either axis
  // (and not of no length): a jog that rounding left, no copper of its own.
  long one_step_segments = 0;
  std::vector<std::string> list;
  long total() const {
    return no_length + repeated_points + dangling_ends + vias_off_ends + one_layer_vias + one_step_segments;
  }
};

struct findings {
  bool ok = false;
  std::string error;  // why the files could not be judged
  long unrouted = 0;  // per net: islands holding a pin, less one; summed
  long conflicts = 0;  // pairs of which the router may move at least one object
  // Pairs of two objects the router may not move (pads, keepouts, wiring
  // typed fix, route, protect or soft): the editor finds them too, but the
  // design check leaves them out, as the board's own.
  long fixed_conflicts = 0;
  std::vector<split_net> split;  // the nets with more than one island, by name
  std::vector<conflict> conflict_list;
  std::vector<conflict> fixed_conflict_list;
  double tolerance_um = 0;  // one resolution step: rounding the writer may do
  debris junk;  // in the wiring judged: the session's, the wires file's or the design's own
  // The centre-line length of the wires judged, summed over their paths and
  // arcs (along the curve): one measure for the router's wiring and for a
  // designer's, read alike.
  double wire_length_um = 0;
};

// The design's text alone (its own wiring is the copper), or the design with
// a session (the session's placement moves components and its routes are
// the copper) or with a wires file (its wiring is the copper).
findings judge_texts(const std::string& design, const std::string& session = {});
findings judge_files(const std::string& design_path, const std::string& session_path = {});

// "unrouted=N conflicts=M".
std::string summary(const findings& f);
// "no_length=N repeated_points=N dangling_ends=N vias_off_ends=N one_layer_vias=N
// one_step_segments=N".
std::string debris_summary(const debris& d);

}  // namespace kv_oracle
