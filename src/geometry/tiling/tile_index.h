// The tile index of a free-space plane: one row per layer record, each row a
// strip of cells along one axis; each cell a sorted array of entries keyed
// along the other axis, each entry listing every tile of the cell that
// covers the band from its key to the next entry's key.  A new generation
// forgets every tile at once.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/tiling/space_block_pool.h"

struct SpaceTile;

struct tile_index_node {
  SpaceTile* tile;
  tile_index_node* next;
};

struct tile_index_entry {
  int32_t key;
  tile_index_node* list;
};

struct SpaceTileCell {
  tile_index_entry* entries = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t dead = 0;
  // The index generation at which the cell was last filled; an older one
  // reads as empty.
  int32_t generation = 0;

  // The last entry whose key is at most k (the first entry when all lie
  // above it; -1 when the cell is empty).
  int bandOf(int32_t k) const;
  // The entry with key k, or -1.
  int find(int32_t k) const;
};

// A tile's extent in a row, in design units: along the cell axis and along
// the key axis, with its key (the low end aligned down to the pitch).
struct tile_row_span {
  int32_t cell_lo, cell_hi;
  int32_t key_lo, key_hi;
  int32_t key;
};

struct tile_index_row {
  std::vector<SpaceTileCell> cells;
  // The indexed extent in design units; cells cover the cell axis from
  // cell_origin in steps of pitch.
  int32_t xlo = 0, ylo = 0, xhi = -1, yhi = -1;
  bool has_extent = false;
  int32_t pitch = 1;
  // 1: cells are columns along x and keys run in y; otherwise the reverse.
  int orientation = 1;
  int32_t cell_origin = 0;

  bool columns() const { return orientation == 1; }
  int32_t cellAxisLo() const { return columns() ? xlo : ylo; }
  int32_t cellAxisHi() const { return columns() ? xhi : yhi; }
  int32_t keyAxisLo() const { return columns() ? ylo : xlo; }
  int32_t keyAxisHi() const { return columns() ? yhi : xhi; }
  // The cell that holds a cell-axis coordinate (not clamped).
  int64_t cellOf(int32_t c) const;
  tile_row_span spanOf(const SpaceTile* t) const;
};

class SpaceTileIndex {
 public:
  SpaceTileIndex(const char* name, int rows);
  ~SpaceTileIndex();
  SpaceTileIndex(const SpaceTileIndex&) = delete;
  SpaceTileIndex& operator=(const SpaceTileIndex&) = delete;

  // Enters the tile into its record's row, or removes it.
  void zoneTile(SpaceTile* t, bool enter);
  // Forgets every tile in constant time.
  void newGeneration();

  const char* name() const { return name_; }
  int32_t generation() const { return generation_; }
  int rowCount() const { return static_cast<int>(rows_.size()); }
  tile_index_row& row(int r) { return rows_[static_cast<size_t>(r)]; }
  const tile_index_row& row(int r) const { return rows_[static_cast<size_t>(r)]; }
  // Whether the cell holds current entries.
  bool current(const SpaceTileCell& c) const { return c.generation == generation_ && c.count > 0; }
  long long liveNodes() const { return nodes_.live(); }
  // Sets a row's orientation and pitch; only while the row is empty.
  void setRowGeometry(int r, int orientation, int32_t pitch);

 private:
  void cover(tile_index_row& row, const tile_row_span& s);
  void insert(SpaceTileCell& c, SpaceTile* t, int32_t k, int32_t h, const tile_index_row& row);
  void remove(SpaceTileCell& c, SpaceTile* t, int32_t k, int32_t h, const tile_index_row& row);
  tile_index_node* newNode(SpaceTile* t, tile_index_node* next);
  void freeNode(tile_index_node* n) { nodes_.free(n); }

  char name_[11] = {};
  std::vector<tile_index_row> rows_;
  int32_t generation_ = 1;
  space_block_pool<tile_index_node> nodes_{"STile"};
};
