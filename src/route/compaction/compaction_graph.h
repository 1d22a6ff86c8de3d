// The constraint graph of one compaction direction and its solve.
//
// Coordinates are taken along the axis of motion ("along": y for V, x for
// H) and across it.  Every object that may move is a node with its box;
// an edge runs from a node to each object that faces it on its far side
// with nothing in between, and between a node and each boundary it sees
// past the objects on that side.  Objects whose boxes touch are
// joined into one group and keep their offset; so are the members of a
// user's alignment group of the axis.  The solve gives each group one
// displacement that keeps every edge's separation.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace compaction {

constexpr int32_t kSpareUnknown = std::numeric_limits<int32_t>::min();

enum class node_kind : uint8_t { boundary, component, segment, terminal };

struct cp_clist_typ {
  int target = -1;
  int32_t own_face = 0;     // the facing edge of the node (its far side)
  int32_t target_face = 0;  // the facing edge of the target (its near side)
  int32_t spare = kSpareUnknown;
  int32_t separation = 0;
};

struct cp_comp_typ {
  node_kind kind = node_kind::boundary;
  void* object = nullptr;  // place_typ, shape_typ or term_typ
  int32_t along_lo = 0, along_hi = 0;
  int32_t across_lo = 0, across_hi = 0;
  bool fixed = false;
  // A standard cell: with the run's conduit switch on, what lies beyond
  // it along the axis is not hidden from the other objects by it.
  bool standard_cell = false;
  // A block that is not an IO cell: the only thing a lone via resting on
  // it behind takes as the limit of where its partner across may lie.
  bool rest_block = false;
  // An IO cell held nearer a side of the design than it stands: the boxes
  // above are already at the held place, and the cell moves there as well
  // as by the displacement.
  int32_t held_shift = 0;
  // An IO cell held to a side that runs along the axis: two such cells in
  // one column close up to the minimum channel, whatever room the tracks
  // between them would keep (the column's routing runs beside them).
  bool side_running = false;
  // How near along the axis a movable wire object facing this node counts
  // as touching it: the two then keep their spacing (0: only boxes that
  // meet).
  int32_t touch = 0;
  std::vector<cp_clist_typ> far;  // to the neighbours on the far side
  int32_t displacement = 0;
};

struct cp_graph {
  std::vector<cp_comp_typ> nodes;
  int low = -1, high = -1;  // the boundary nodes
  double track_width = 1.0;
  int32_t min_channel = 2;
  int32_t tile_size = 0;
  double enlargement = 1.05;
  // Standard cells leave the routing room over them to the conduits: an
  // object other than a standard cell still keeps clear of each one it
  // faces, and faces what lies past it too.
  bool ignore_standard_cells = false;
  // The group of each node (a union-find forest over the node indexes).
  std::vector<int> parent;
  // The least room the rules keep between the objects of two nodes, which
  // no separation goes below (unset: none).
  std::function<int32_t(int, int)> spacing;

  int add_node(const cp_comp_typ& node);
  int group_of(int node);
  void join(int a, int b);
};

// The separation an edge keeps between its two faces: the gap less the
// spare tracks' width, enlarged by the factor and never below the minimum
// channel (or the gap itself when that is smaller than a global cell and
// no wire is at either end).  A gap never grows.
int32_t edge_separation(const cp_graph& g, int32_t gap, int32_t spare, bool wire_end);

// The spare tracks across a gap box (along_lo, along_hi, across_lo,
// across_hi), or kSpareUnknown.
using spare_tracks_fn = std::function<int32_t(int32_t, int32_t, int32_t, int32_t)>;

// Adds the two boundary nodes at the axis' ends, then the edges between
// facing nodes and to the boundaries, with their separations; touching
// nodes are joined, and so is a movable wire object with a node facing it
// within that node's touching distance.  Nodes lying within the reach across the axis of each
// other count as facing.
void link_neighbours(cp_graph& g, int32_t boundary_lo, int32_t boundary_hi, int32_t reach,
                     const spare_tracks_fn& spare_tracks);

// Fixed size: the boundary stays; each group, nearest the low side first,
// moves so that its near gap gets an even share of the spare tracks on
// the way from it to the next group that stays or is placed (a group
// without estimates stays), never nearer than two tracks to what lies
// beside it nor below an edge's separation.
// Variable size: the new size is the packed one, or the target size when
// above 0; the groups are then spread chain by chain over it, the
// tightest chain first, each chain's spare length shared over its gaps in
// proportion to the room each keeps.  The
// displacements are written to the nodes; the result is the new extent of
// the axis (the high boundary's displacement added to the old extent).
// A target size smaller than the packed design holds all the same: the
// nodes that lie beyond it even when packed find no place, keep their
// displacement 0 and are listed in failed.
// Without a target the packed size goes through snap_size when given (the
// placement grid); a snapped size below the packed one is not taken.
int32_t solve_graph(cp_graph& g, bool variable_size, int32_t target_size, std::vector<int>* failed = nullptr,
                    const std::function<int64_t(int64_t)>& snap_size = nullptr);

// After the components have landed on their placement grid (and the
// overlaps the landing made are gone), the groups of wire objects alone,
// which no grid holds, take the places nearest the solve's that keep
// every edge's separation to the landed components, the boundaries (the
// far one moved by high_shift) and each other: a component snapped
// towards a wire run would otherwise take the channel the solve kept
// between them.
void fit_wire_objects(cp_graph& g, int64_t high_shift);

}  // namespace compaction
