// The free-space tiling of layers: a plane of convex octilinear tiles that
// covers the free space of one or more layers, each tile knowing its
// neighbours on its eight sides.  Users take a plane, put one tile over an
// area, build (punch the obstacles of the area), walk the tiles and give the
// plane back.
//
// Tiles keep x and y doubled and the diagonals a = y - x and b = x + y plain
// (octagon_bounds), so that every corner of a tile lies on whole numbers.
// Tiles are closed sets of grid points; two tiles across an x or y side are
// one design unit apart (2 doubled), across a diagonal side one unit of a
// or b.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/octagon.h"
#include "geometry/tiling/space_block_pool.h"

class direction;
struct box_typ;
class FastHash;
class SpaceTileIndex;
struct net_typ;
struct shape_typ;
struct SpaceLayerRecord;
class SpaceTilePlane;

// Kind flags of a tile.
namespace space_kind {
constexpr uint8_t kObstacle4 = 1u << 0;
constexpr uint8_t kOwnNet = 1u << 1;       // covered by a shape of the plane's own net
constexpr uint8_t kMovable = 1u << 2;      // covered by another net's movable shape
constexpr uint8_t kMovableTopo = 1u << 3;  // the same, met in the topological pass
constexpr uint8_t kVKeepout = 1u << 4;
constexpr uint8_t kHKeepout = 1u << 5;
constexpr uint8_t kBlank = 1u << 6;        // the obstacles of its area are not punched yet
constexpr uint8_t kSuperBlank = 1u << 7;   // not even cut into grid cells yet
constexpr uint8_t kUsed = kOwnNet | kMovable | kMovableTopo;
}  // namespace space_kind

// State flags of a tile.
namespace space_state {
constexpr uint8_t kCollected = 1u << 0;  // in a search's collected chain
constexpr uint8_t kZoned = 1u << 1;      // entered in the tile index
}  // namespace space_state

struct SpaceTile : octagon_bounds_ext {
  // A transient chain (collected tiles, a side's neighbours) and, when free,
  // the pool's free list.
  SpaceTile* next;
  SpaceLayerRecord* layer;
  // Bits 0-7: the slot holds a list of NeighborZlink cells; bits 8-15: a
  // Blank tile is linked on that side and wants expanding first.
  uint32_t side_bits;
  uint8_t kind;
  uint8_t state;
  int32_t generation;
  void* userData1;
  void* userData2;
  // One per side in slot order N, S, E, W, NE, SW, SE, NW.
  void* slots[8];

  bool isUsed() const { return (kind & space_kind::kUsed) != 0; }
  bool isBlank() const { return (kind & space_kind::kBlank) != 0; }
  bool isSuperBlank() const { return (kind & space_kind::kSuperBlank) != 0; }
  bool isCollected() const { return (state & space_state::kCollected) != 0; }
  bool isZoned() const { return (state & space_state::kZoned) != 0; }
  bool slotIsList(int slot) const { return (side_bits & (1u << slot)) != 0; }
  bool hasBlankNeighbor(int slot) const { return (side_bits & (0x100u << slot)) != 0; }
  const octagon_bounds& octagon() const { return *this; }

  // A side's bound moved outward by its extension.
  int32_t extendedBound(const direction& side) const;
  // Calls back with the eight sides N, NE, E, SE, S, SW, W, NW in design
  // units, zero-length sides included.
  void outline(void (*callback)(double x1, double y1, double x2, double y2, void* data), void* data) const;
  // The thin strip one step beyond a side over its span.
  octagon_bounds beyondSide(const direction& side) const;
  // The first and next side with a non-empty slot; nowhere at the end.
  const direction& firstLinkedSide() const;
  const direction& nextLinkedSide(const direction& side) const;

  // The neighbours on one side: the first, then the one after a given one
  // (none at the end, or when the slot holds a single tile).
  static SpaceTile* firstNeighbor(const SpaceTile* t, const direction& side);
  static SpaceTile* nextNeighbor(const SpaceTile* t, const SpaceTile* n, const direction& side);
  static bool hasNeighbor(const SpaceTile* a, const SpaceTile* b, const direction& side);
  // A's span on the side and B's span on the opposite side overlap (both
  // ends inclusive).
  static bool spansOverlap(const SpaceTile* a, const SpaceTile* b, const direction& side);
  // B lies directly across A's side: the spans overlap and B's facing bound
  // is one step beyond A's bound (1 or 2 units of the coordinate, with no
  // grid point between them).
  static bool isAdjacent(const SpaceTile* a, const SpaceTile* b, const direction& side);
};

// A cell of a neighbour list: a slot with two or more neighbours.
struct NeighborZlink {
  NeighborZlink* next;
  SpaceTile* tile;
};

// One layer of a layer record.
struct SpaceLayerEntry {
  int32_t set = 0;
  uint8_t skip = 0;
  int32_t min_clearance = 0;
  // How far around the window shapes are searched for.
  int32_t halo = 0;
  // Added to the clearance on the ylo, yhi, xlo and xhi sides.
  int32_t margin_ylo = 0, margin_yhi = 0, margin_xlo = 0, margin_xhi = 0;
  // On the blo, bhi, ahi and alo sides.
  int32_t margin_blo = 0, margin_bhi = 0, margin_ahi = 0, margin_alo = 0;
  // 1 cuts in x before y.
  uint8_t direction = 0;
};

// The layer range that one row of the plane covers.
struct SpaceLayerRecord {
  int first_layer = 1;
  int last_layer = 0;
  // Passed to the clearance callback: 3 wiring, 4 vias.
  int kind = 0;
  SpaceLayerEntry* entries = nullptr;
  // Position in the plane's array and row in the tile index.
  int index = 0;
  // The routing grid step of the record's layer: super-blank tiles are cut
  // into cells of six steps, so that free space near the search comes in
  // pieces about as wide as a few wires.  0 (a plane whose user sets none)
  // cuts in cells of six index pitches.
  int32_t grid = 0;

  bool holdsLayer(int layer) const { return layer >= first_layer && layer <= last_layer; }
  SpaceLayerEntry* entry(int layer) const { return holdsLayer(layer) && entries ? &entries[layer - first_layer] : nullptr; }
};

// The clearance of a shape for a plane: negative ignores the shape.
using space_clearance_fn = int32_t (*)(void* context, int kind, int layer, shape_typ* shape, bool own_net,
                                       bool unfixed);

class SpaceTileIter;

class SpaceTilePlane {
 public:
  SpaceTilePlane() = default;
  explicit SpaceTilePlane(int count) { init(count); }
  virtual ~SpaceTilePlane();
  SpaceTilePlane(const SpaceTilePlane&) = delete;
  SpaceTilePlane& operator=(const SpaceTilePlane&) = delete;

  // -- life ----------------------------------------------------------------------
  // The tile index "STile" with count rows, the pools and count empty layer
  // records; counters 0, generation 1, merging on.
  void init(int count);
  // Forgets every tile and link in constant time; records, options,
  // callback and window stay.
  void reset();

  // -- tiles ---------------------------------------------------------------------
  SpaceTile* allocTile(const octagon_bounds_ext& o, SpaceLayerRecord* record, bool superBlank, bool blank, bool zone);
  SpaceTile* newTile(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, SpaceLayerRecord* record, bool superBlank,
                     bool blank, bool zone);
  SpaceTile* newBoxTile(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
  SpaceTile* newRecordTile(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int record);
  void newBlankTiles(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
  SpaceTile* copyTile(const SpaceTile* t);
  void freeTile(SpaceTile* t);
  void zoneTile(SpaceTile* t);
  void unzoneTile(SpaceTile* t);

  // -- neighbour links -------------------------------------------------------------
  void linkNeighbors(SpaceTile* a, SpaceTile* b, const direction& side);
  void unlinkNeighbors(SpaceTile* a, SpaceTile* b, const direction& side);
  void removeLink(SpaceTile* a, SpaceTile* b, const direction& side);
  void dropSideLinks(SpaceTile* a, const direction& side);
  void unlinkAll(SpaceTile* a);
  void moveSideLinks(SpaceTile* a, SpaceTile* b, const direction& side);
  void shareSideLinks(SpaceTile* a, SpaceTile* b, const direction& side);
  void mergeSideLinks(SpaceTile* a, SpaceTile* b, const direction& side);
  // The neighbours on a side as a chain through next, Blank ones expanded
  // first.
  SpaceTile* sideNeighbors(SpaceTile* a, const direction& side);

  // -- cutting and merging -----------------------------------------------------------
  // Each cut is named by the side of the kept piece that faces the line; 0
  // when the tile keeps a part (the plane's last new tile is the cut-off
  // piece, or none when the line missed), 1 when the whole tile lies beyond
  // the line.
  int cutN(SpaceTile* t, int32_t v);
  int cutS(SpaceTile* t, int32_t v);
  int cutE(SpaceTile* t, int32_t v);
  int cutW(SpaceTile* t, int32_t v);
  int cutNE(SpaceTile* t, int32_t v);
  int cutSW(SpaceTile* t, int32_t v);
  int cutSE(SpaceTile* t, int32_t v);
  int cutNW(SpaceTile* t, int32_t v);
  int cut(SpaceTile* t, const direction& side, int32_t v);
  // The link bookkeeping of a cut of T into T and P along side; actions
  // per slot (0 keep, 1 move, 2 divided, 3 share, 4 move and link back).
  void splitNeighbors(SpaceTile* t, SpaceTile* p, const direction& side, const int actions[8]);
  // T absorbs its only neighbour across the side when their union is again
  // a convex octilinear tile; true when it did.
  bool mergeSide(SpaceTile* t, const direction& side);
  void mergeAllSides(SpaceTile* t);

  // -- set-up and building -----------------------------------------------------------
  void setup(void* context, bool own_net, bool unfixed, space_clearance_fn callback, bool classify,
             bool classify_other, bool octagonal, bool search_flag);
  void setLayerRange(int record, int first_layer, int last_layer, int kind);
  void setLayerClearance(int record, int layer, int32_t min_clearance, int32_t m_ylo, int32_t m_yhi, int32_t m_xlo,
                         int32_t m_xhi, int32_t m_blo, int32_t m_bhi, int32_t m_ahi, int32_t m_alo, int direction);
  void skipLayer(int record, int layer);
  void punchBox(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int record);
  void punchWindow(int record);
  void build(void* context, int kind, int32_t min_clearance, int32_t m_ylo, int32_t m_yhi, int32_t m_xlo,
             int32_t m_xhi, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, bool own_net,
             bool unfixed, space_clearance_fn callback);
  void buildOnRecord(void* context, int kind, int32_t min_clearance, int32_t m_ylo, int32_t m_yhi, int32_t m_xlo,
                     int32_t m_xhi, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, bool own_net,
                     bool unfixed, space_clearance_fn callback, int record, int direction);

  bool obstacleOctagon(octagon_bounds& out, shape_typ* shape, int layer, int record);
  void punchShape(shape_typ* shape, int layer, int record);
  // Cuts T down to its part inside O; true when T lies outside O.
  bool carveTile(SpaceTile* t, const octagon_bounds& o, bool x_first);
  void markObstacle(SpaceTile* t, int kind);
  void releaseOwnNet(const octagon_bounds& o, int record);
  void markRegion(const octagon_bounds& o, int record, void (*callback)(SpaceTile*, void*, void*), void* argument,
                  void* data);
  SpaceTile* clearArea(const octagon_bounds& o, int record);
  void clearShapeArea(shape_typ* shape, int layer, int record);
  void clearNetAreas(net_typ* net);

  // -- the space-tile router's services over the plane ---------------------------------
  // The tiles of the record overlapping the octagon, chained through next
  // with their collected bits set; Blank ones expanded as the flags say.
  SpaceTile* collect(const octagon_bounds& o, int record, bool expand_super_blank, bool fill_blank);
  void expandSideNeighbors(SpaceTile* t, const direction& side);
  // Cuts a SuperBlank tile into grid cells over the box (doubled units).
  void expandSuperBlank(SpaceTile* t, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool punch);
  void fillBlank(SpaceTile* t);
  void suspendMerging() { merge_ = false; }
  // Fixed shapes (keepouts, fixed pads) are obstacles too; by default the
  // plane passes over them.
  void keepFixedObstacles(bool on) { fixed_obstacles_ = on; }
  // While octagonal, only round shapes become octagons; the others keep
  // their boxes.
  void roundOctagonsOnly(bool on) { round_octagons_only_ = on; }
  // While locked no tile is ever absorbed into another, not even when a
  // Blank tile is filled: a search that holds tiles keeps them.
  void lockMerging(bool on) { merge_locked_ = on; }
  void resumeMerging() { merge_ = true; }

  // -- searches and checks ---------------------------------------------------------------
  void linkByIndex(SpaceTile* t);
  void floodFrom(SpaceTile* t);
  bool reachable(SpaceTile* t, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
  // Whether free space leads from the free tile to one side of the window
  // (design units): side 1 top, 2 bottom, 3 right, 4 left.  Walks free
  // tiles only (kind 0), so it also holds on a plane that keeps its
  // obstacle tiles.
  bool freeSpaceReachesSide(SpaceTile* t, const box_typ& window, int side);
  // Whether the tile itself is free and reaches that side of the window.
  bool freeTileOnSide(SpaceTile* t, const box_typ& window, int side);
  // The link consistency check; the number of problems it printed.
  int checkTile(SpaceTile* t);
  int checkRecord(int record);
  int checkAll();
  void printStats() const;
  long long tileCount() const { return tiles_.live(); }

  // -- debug view ---------------------------------------------------------------------------
  void drawTiles(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
  void pickTile(int32_t x, int32_t y);

  // -- fields ---------------------------------------------------------------------------------
  SpaceLayerRecord* record(int i) const { return i >= 0 && i < record_count_ ? &records_[i] : nullptr; }
  int recordCount() const { return record_count_; }
  SpaceTileIndex* tileIndex() const { return index_; }
  int32_t generation() const { return generation_; }
  long long usedCount() const { return used_count_; }
  long long punchCount() const { return punch_count_; }
  long long fractureCount() const { return fracture_count_; }
  SpaceTile* lastNewTile() const { return last_new_; }
  const octagon_bounds& window() const { return window_; }
  void setWindow(const octagon_bounds& w) { window_ = w; }
  bool mergeOption() const { return merge_; }
  bool octagonal() const { return octagonal_; }
  void setOctagonal(bool on) { octagonal_ = on; }
  bool classify() const { return classify_; }
  long long liveLinks() const { return links_.live(); }
  const space_block_pool<SpaceTile>& tilePool() const { return tiles_; }

  // Link of the free list of planes.
  SpaceTilePlane* free_next = nullptr;

 private:
  friend class SpaceTileIter;
  int cutAt(SpaceTile* t, int slot, int32_t v, bool delegate);
  void gatherNeighbors(SpaceTile* t, std::vector<SpaceTile*>& out);
  void linkIfAdjacent(SpaceTile* a, SpaceTile* b);
  bool mergeShapeTest(const SpaceTile* t, const SpaceTile* q, int slot, uint32_t& taken) const;
  bool windowTouches(const SpaceTile* q) const;
  int recordDirection(int record) const;

  void* context_ = nullptr;
  space_clearance_fn callback_ = nullptr;
  SpaceLayerRecord* records_ = nullptr;
  int record_count_ = 0;
  bool own_net_ = false, unfixed_ = false;
  bool search_flag_ = false;
  SpaceTileIndex* index_ = nullptr;
  int32_t generation_ = 1;
  long long used_count_ = 0;
  long long punch_count_ = 0, fracture_count_ = 0;
  bool merge_ = true;
  bool fixed_obstacles_ = false;
  bool round_octagons_only_ = false;
  bool merge_locked_ = false;
  bool octagonal_ = false;
  bool classify_ = false;
  bool classify_other_ = false;
  octagon_bounds window_;
  SpaceTile* last_new_ = nullptr;
  space_block_pool<NeighborZlink> links_{"NeighborZlink"};
  space_block_pool<SpaceTile> tiles_{"SpaceTile"};
  // Scratch of the link bookkeeping.
  std::vector<SpaceTile*> scratch_;
};

// An iteration over the zoned tiles of one layer record inside an octagon.
// Mode 2 returns Blank and SuperBlank tiles as they are; modes 0 and 1
// expand (punch) them first.
class SpaceTileIter {
 public:
  void start(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, SpaceTilePlane* plane);
  void startOnRecord(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int record, SpaceTilePlane* plane);
  void startWhole(SpaceTilePlane* plane);
  void startBeyondSide(const SpaceTile* t, const direction& side, SpaceTilePlane* plane);
  // The box clamped to the design boundary, with a mode.
  void startClamped(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int record, int mode, SpaceTilePlane* plane);
  // The whole extent of a record's row.
  void startRecordWhole(int record, int mode, SpaceTilePlane* plane);
  void startOctagon(const octagon_bounds& o, int record, int mode, SpaceTilePlane* plane);
  SpaceTile* next();
  // True when the tile was returned already; records it otherwise.
  bool seen(const SpaceTile* t);
  // Gives the iterator a seen set from the free list of such buffers.
  void makeBuffer();
  FastHash* seenSet() const { return seen_; }

  // Link of the free list of iterators.
  SpaceTileIter* link = nullptr;

 private:
  friend bool space_iter_can_forget(uintptr_t key, void* context);
  bool position(int32_t key);
  bool canForget(const SpaceTile* t) const;

  SpaceTilePlane* plane_ = nullptr;
  SpaceTileIndex* index_ = nullptr;
  int record_ = 0;
  int mode_ = 0;
  octagon_bounds query_;
  int first_cell_ = 0, last_cell_ = -1, cell_ = 0;
  int entry_ = 0;
  void* node_ = nullptr;
  int32_t start_key_ = 0, end_key_ = 0;
  bool done_ = true;
  FastHash* seen_ = nullptr;
};

// -- reusable work sets ----------------------------------------------------------------

// Clears a seen-set table for reuse in constant time.
void clear_tile_seen_set(FastHash* table);
SpaceTileIter* take_tile_iterator();
void give_tile_iterator(SpaceTileIter* iter);
// A plane for the design's layer count plus one, attached to the holder.
SpaceTilePlane* take_tile_plane();
// Resets the plane, puts it on the free list and releases it from the holder.
void give_tile_plane(SpaceTilePlane* plane);

// -- the clearance callback, the design tessellation and printing -----------------------------

int32_t space_tile_clearance(void* context, int kind, int layer, shape_typ* shape, bool own_net, bool unfixed);
void tessellate_design(bool classify, bool octagonal, net_typ* net);
void space_tile_print(const SpaceTile* t);
// The debug view's name of a tile's flavour: "Used", "Free", "SuperBlank" or
// "Blank".
const char* space_tile_flavor(const SpaceTile* t);

// The topological level of builds (0 at start) and the flag of the
// topological pass.
extern int space_topo_level;
extern bool space_topo_pass;

