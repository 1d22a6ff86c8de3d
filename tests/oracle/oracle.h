// An independent judge of a routed board: it reads only the written files
// (the design and, when given, the session whose routes replace the design's
// wiring) with a reader of its own, and finds what a user's editor would find
// when it takes the board back: the nets that fall apart and the pairs of
// copper of different nets that come closer than the design's rules allow.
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
  int islands = 0;  // connected islands that hold at least one pin
  std::vector<std::string> island_pins;  // per island, its pins joined by blanks
};

// Two objects of copper of different nets closer than their clearance.
struct conflict {
  std::string first, second;  // what the copper is: "pin U1-3", "wire", "via"
  std::string layer;
  double distance_um = 0;
  double clearance_um = 0;
};

struct findings {
  bool ok = false;
  std::string error;  // why the files could not be judged
  long unrouted = 0;  // per net: islands holding a pin, less one; summed
  long conflicts = 0;
  std::vector<split_net> split;  // the nets with more than one island, by name
  std::vector<conflict> conflict_list;
  double tolerance_um = 0;  // one resolution step: rounding the writer may do
};

// The design's text alone (its own wiring is the copper), or the design with
// a session (the session's placement moves components and its routes are
// the copper).
findings judge_texts(const std::string& design, const std::string& session = {});
findings judge_files(const std::string& design_path, const std::string& session_path = {});

// "unrouted=N conflicts=M".
std::string summary(const findings& f);

}  // namespace kv_oracle
