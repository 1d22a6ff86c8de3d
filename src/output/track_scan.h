// The track scan that simplifies an image: on every layer a grid of
// routing tracks over an area, cut wherever a wire of the layer's width
// would come too close to a shape; the free stretches that can be reached
// from the area's edge are what a router outside could use, and everything
// else is covered by a few rectangles that stand for the image's interior.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// One covering rectangle, relative to the area's lower-left corner.
struct scan_block {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  bool operator==(const scan_block& o) const {
    return xlo == o.xlo && ylo == o.ylo && xhi == o.xhi && yhi == o.yhi;
  }
};

// The track grid of one layer, as the scan lays it.
struct scan_layer_grid {
  int direction = 0;     // 1 vertical tracks (ranges of y), 2 horizontal
  int32_t width = 0;     // the layer's wire width
  int32_t clearance = 0; // wire to area
  int32_t half_band = 0; // width / 2 + clearance
  int32_t pitch = 0;     // even
  int32_t origin = 0;    // the first track's position across the tracks
  int32_t last = 0;      // the last track's position
  int tracks = 0;
};

class track_scan {
 public:
  // The area (database units); scale stretches the pitch the layers' wire
  // grids give; statistics: a layer without a usable grid takes its track
  // offset (and an undecided layer its direction) from the wiring's
  // segments of the layer's width.
  track_scan(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, double scale, bool statistics);

  const scan_layer_grid& grid(int layer) const { return layers_[layer].grid; }
  // Cuts, out of the layer's tracks, the stretches where a wire would come
  // too close to a shape of this box.
  void mark(int layer, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
  // The same for an area given as convex pieces (corners in order) with
  // windows (simple polygons) cut out of it: a track is cut only where a
  // wire would come too close to what the windows leave of the pieces.
  using ring = std::vector<std::pair<int32_t, int32_t>>;
  void mark_area(int layer, const std::vector<ring>& pieces, const std::vector<ring>& windows);
  // What is left free of one track (0-based), low end first: {lo, hi}
  // along the track.
  std::vector<std::pair<int32_t, int32_t>> free_stretches(int layer, int track) const;
  // Floods from the area's edge, carves the reached stretches out of the
  // area and merges what is left; false when a stop was asked for.
  bool simplify();
  // The covering rectangles of the layer after simplify.
  const std::vector<scan_block>& blocks(int layer) const { return layers_[layer].blocks; }

 private:
  struct stretch {
    int32_t lo, hi;
    int flags;  // 1 queued, 3 reached from outside, 2 enclosed
  };
  struct layer_scan {
    scan_layer_grid grid;
    std::vector<std::vector<stretch>> tracks;
    std::vector<int> unqueued;  // per track, the stretches not yet queued
    std::vector<scan_block> blocks;
  };
  struct queued {
    int layer, track;
    size_t index;
  };

  void cut(layer_scan& ls, int track, int32_t a, int32_t b);
  int32_t along_lo(int layer) const;
  int32_t along_hi(int layer) const;
  bool outside(int layer, int track, const stretch& s) const;
  void enqueue(std::vector<queued>& queue, int layer, int track, size_t index);
  void neighbours(std::vector<queued>& queue, queued q, bool& border);
  bool flood();
  bool carve();
  bool merge();
  void merge_layer(std::vector<scan_block>& blocks, bool along_y, bool second);

  int32_t xlo_, ylo_, xhi_, yhi_;
  std::vector<layer_scan> layers_;  // index 0 unused
};
