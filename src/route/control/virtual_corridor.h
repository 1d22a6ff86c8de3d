// The way an attempt between points of a rebuilt virtual-pin chain is
// searched: a corridor through the chain's points that lie between its
// two ends, in their place along the chain, is taken as the connection's
// global path for the attempt; the net's other virtual pins are kept out
// of, and vias come cheap, since the points stand where vias are wanted.
#pragma once

#include <cstdint>
#include <vector>

struct gpath_typ;
struct term_typ;
struct wire_typ;

// The chain's points strictly between the two ends, in their order from
// the from end.  An end that is no point of the chain stands after its last
// point when it is the chain's far end, else before its first.  Empty when
// neither end is a point of a chain.
std::vector<term_typ*> virtual_corridor_points(const term_typ* from, const term_typ* to);

class virtual_corridor_scope {
 public:
  // Builds the corridor when the connection is a virtual link between two
  // virtual pins and has no global path of its own.
  virtual_corridor_scope(wire_typ* connection, const term_typ* from, const term_typ* to);
  ~virtual_corridor_scope();
  virtual_corridor_scope(const virtual_corridor_scope&) = delete;
  virtual_corridor_scope& operator=(const virtual_corridor_scope&) = delete;
  bool active() const { return connection_ != nullptr; }
  // The keep-outs stand for the search only.
  void lift_keep_outs();

 private:
  wire_typ* connection_ = nullptr;
  std::vector<gpath_typ*> boxes_;
  bool keep_outs_ = false;
  int32_t via_cost_ = 0;
};
