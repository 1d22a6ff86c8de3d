// A point index for the breakup of large nets: a static two-dimensional tree
// over a fixed set of points, from which points are taken out and put back,
// with a search for the nearest point present (Manhattan distance).  Points
// at one distance are told apart by two tie keys and then by their number,
// so that a search has one answer whatever the tree's shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class point_index {
 public:
  struct point {
    int32_t x = 0, y = 0;
    int64_t tie1 = 0, tie2 = 0;  // the lower wins among points at one distance
    int id = 0;                  // the caller's number, 0 .. count-1; the last tie key
  };

  // Builds the tree over the points, every one present.
  void build(std::vector<point> points);
  int size() const { return static_cast<int>(by_id_.size()); }
  bool present(int id) const { return present_[static_cast<size_t>(by_id_[static_cast<size_t>(id)])] != 0; }
  // The point's place in the tree: points near in the tree lie near in the plane.
  int position(int id) const { return by_id_[static_cast<size_t>(id)]; }
  void remove(int id) { set_present(id, false); }
  void insert(int id) { set_present(id, true); }
  const point& at(int id) const { return points_[static_cast<size_t>(by_id_[static_cast<size_t>(id)])]; }

  // The nearest present point to (x, y) not farther than max_distance,
  // other than the excluded one (-1: none); -1 when there is none.  Its
  // distance goes to out_distance.
  int nearest(int32_t x, int32_t y, int64_t max_distance, int excluded, int64_t* out_distance) const;

 private:
  struct box {
    int32_t xlo, ylo, xhi, yhi;
  };
  // A node covers the points of tree positions lo .. hi-1: a leaf holds at
  // most kLeafPoints of them, an inner node splits them between its children.
  struct node {
    box bounds;
    int alive;  // points present below the node
    int lo, hi;
    int left, right;  // children; -1 for a leaf
    int parent;
  };
  static constexpr int kLeafPoints = 8;
  int build_node(int lo, int hi, int depth, int parent);
  void set_present(int id, bool on);
  // Searches below the node, whose box lies `distance` from (x, y).
  void search(int at, int64_t distance, int32_t x, int32_t y, int excluded, int64_t& best_d, int& best_pos) const;
  int64_t box_distance(int at, int32_t x, int32_t y) const;
  bool better(int64_t d, int pos, int64_t best_d, int best_pos) const;

  std::vector<point> points_;     // in tree order
  std::vector<node> nodes_;       // the root first
  std::vector<int> leaf_of_;      // the leaf of each tree position
  std::vector<int> by_id_;        // tree position of each id
  std::vector<uint8_t> present_;  // in tree order
};
