// The zone index: the spatial index through which routers, checkers and
// editors find the shapes near a place on a layer, and the searches that walk
// it.  Per layer a row of strip-shaped cells; each cell a sorted array of
// coordinate entries; each entry a list of toads naming the shapes that cover
// that stretch of the strip, kept as an array (see zone_internal.h).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "runtime/fasthash.h"

struct box_typ;
struct net_typ;
struct shape_typ;
struct term_typ;
class SearchableZoneTree;
class ZoneController;
class zone_toad_allocator;
struct zone_entry;
struct zone_row;

// One shape in one entry of a cell.  Toads lie in arrays per entry (see
// zone_internal.h); each keeps the shape's box as it was entered, so that a
// walk tests boxes without loading the shapes it passes over.
struct ZoneTreeToad {
  shape_typ* shape;
  int32_t xlo, ylo, xhi, yhi;
  // Push order, counted over the whole index: an entry's list runs from
  // the highest number down.
  uint64_t seq : 56;
  uint64_t flags : 8;  // zone_toad_flags
};

class ZoneIndex {
 public:
  explicit ZoneIndex(const char* name);
  ~ZoneIndex();
  ZoneIndex(const ZoneIndex&) = delete;
  ZoneIndex& operator=(const ZoneIndex&) = delete;

  // Builds rows and cells of size zone_size x multiplier over the box (a
  // no-op when already built); layers -1 means the design's layer count.
  bool build(int multiplier, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layers = -1);
  bool buildForDesign(int layers = -1);
  void destroy();
  // Enters or removes the shape on every layer and in every cell its box
  // covers; false when the shape was refused or a removal failed somewhere.
  bool update(shape_typ* s, bool add);
  // Empties the index in constant time.
  void newGeneration();
  // After the rules were recached: refreshes the rule caches of the shapes
  // and, when layers or rules changed, enters every shape again (split per
  // layer where the rules need it).  See design_zoning.h.
  void rezone();
  // The hook is called with every toad made, where it lies in its entry's
  // array (valid until that entry changes).
  void setToadHook(void (*hook)(ZoneTreeToad*)) { toad_hook_ = hook; }
  // A place for n entries in the entry heap for the cell; the caller copies
  // its entries there when the answer differs from the cell's array.
  zone_entry* reserveEntries(SearchableZoneTree* cell, int n);
  void compact();
  // Visits every shape of the current cells of those layers whose box meets
  // the box (a shape met in several cells or entries each time): keeps only
  // bits 0 and 1 of its check marks; penalty shapes are left alone.
  void forEachInBox(const box_typ& box, int first_layer, int last_layer);
  void printFlagValues(int last_layer);
  void clearFlagValues(int last_layer);
  // Draws the cell boundaries of one layer's row across the row, the next
  // layer at each call (after the last layer the first again), so that
  // repeating the call steps through the layers.
  void drawZoneEdges();

  const char* name() const { return name_; }
  bool built() const { return built_; }
  int layerCount() const { return layer_count_; }
  int32_t generation() const { return generation_; }
  // The cell size of a layer's row (0 when not built).
  int32_t cellSize(int layer) const;
  // The box a layer's row covers.
  bool rowBox(int layer, box_typ& out) const;
  // Entries in use and toads alive, for tests and the memory report.
  long long liveToads() const;
  long long entriesInUse() const;
  // The cell of a layer's row whose strip holds the point; none outside.
  SearchableZoneTree* cellAt(int layer, int32_t x, int32_t y) const;
  // Runs the consistency check on every current cell; the number of cells
  // that failed.
  int checkAll();
  // For testing the wrap of the generation.
  void setGeneration(int32_t g) {
    generation_ = g;
    ++changes_;
  }

  ZoneIndex* nextIndex() const { return next_index_; }
  static ZoneIndex* firstIndex();

 private:
  friend class SearchableZoneTree;
  friend class ZoneSearch;
  friend class DiamondSearch;
  friend class ZoneController;
  friend struct zone_search_access;
  friend void report_deleted_in_zone();

  bool updateRow(int layer, shape_typ* s, bool add);
  void extendRow(zone_row& row, int32_t split_lo, int32_t split_hi, int32_t entry_lo, int32_t entry_hi);

  char name_[11] = {};
  zone_toad_allocator* toads_ = nullptr;
  ZoneController* controller_ = nullptr;
  zone_entry* heap_ = nullptr;
  int32_t heap_end_ = 0;
  int32_t heap_capacity_ = 0;
  SearchableZoneTree* heap_first_ = nullptr;
  SearchableZoneTree* heap_last_ = nullptr;
  int layer_count_ = 0;
  int32_t generation_ = 1;
  zone_row* rows_ = nullptr;
  void (*toad_hook_)(ZoneTreeToad*) = nullptr;
  bool built_ = false;
  // Counts every change of the index, so that a search knows when the
  // toads it chose ahead may have moved.
  uint64_t changes_ = 0;
  ZoneIndex* next_index_ = nullptr;
  int edge_layer_ = 0;  // the layer drawZoneEdges drew last
};

// The five program-wide instances, chosen by owner kind: "route" (every kind
// not below, and region shapes too), "probe" (16), "place" (2, 26, 27),
// "region" (13), "marker" (29).
ZoneIndex* zone_index_for_kind(int objKind);
ZoneIndex* route_zone_index();
ZoneIndex* probe_zone_index();
ZoneIndex* place_zone_index();
ZoneIndex* region_zone_index();
ZoneIndex* marker_zone_index();

// Builds the five instances over the design when they are not built yet.
void zone_first_use();
// The indexes were built (their first use came).
bool zone_index_built();
// Zones a shape in its instance (a region shape also in "route").
bool zone_add_shape(shape_typ* s);
bool unzone_shape(shape_typ* s);
void clear_probe_zone();
int32_t zone_cell_size(int layer);
int32_t snap_to_zone_grid(int32_t a, int layer, int32_t b, bool up);
bool zone_route_changed();
void zone_clear_route_changed();
// The design bounds aligned outwards to the zone size.
void design_zone_box(box_typ& out);
// Whether the index enters a shape on layer L outside its own layers.
bool zone_neighbour_layer_test(const shape_typ* s, int layer);
// The largest layer reach of the compiled rules of the net's rule entries.
int32_t net_rule_layer_reach(const net_typ* net);

// Debugging aids.
void print_zone_flag_values();
void clear_zone_flag_values();
void report_deleted_in_zone();
// The zone edges of the "route" instance, a layer at a call.
void show_zone_edges();
// The counter shared by the debug-gated messages of the zone index.
int zone_message_count();

// -- searches ------------------------------------------------------------------

// The program-wide visit stamp and the wrap count of it.
extern int32_t visit_stamp;
extern uint8_t visit_stamp_epoch;
void next_visit_stamp(int32_t n);
// Takes the current visit's stamp off a shape a walk handed out, so that the
// searches that follow in the same visit meet it again.
void forget_visit_stamp(shape_typ* s);

class ZoneSearch {
 public:
  // The next shape, or none at the end.
  virtual shape_typ* next();
  // Gives the record back (a second release does nothing).
  virtual void release();
  // Whether the shape can no longer be met by this search.
  virtual bool canForget(shape_typ* s);

  // Plain stepping: the current layer, the box test and the global stamp.
  shape_typ* nextInBox();
  // Net-filtered stepping: wire and term shapes of the net.
  shape_typ* acceptShape(net_typ* net);
  // True when the shape was already in the seen-set (adds it otherwise).
  bool markSeen(shape_typ* s);

  bool released() const { return released_; }
  // Shapes smaller than this in both directions are skipped (modes 5, 6).
  void setSizeThreshold(int32_t t) { size_threshold_ = t; }
  int currentLayer() const { return layer_; }

 protected:
  ZoneSearch();
  virtual ~ZoneSearch() = default;
  friend ZoneSearch* zone_search_begin(int32_t, int32_t, int32_t, int32_t, int, int, int, int, bool, ZoneIndex*);
  friend class DiamondSearch;
  friend struct zone_search_access;

  void start(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first, int last, int mode, int objKind,
             bool off_layer, ZoneIndex* index);
  // Positions on the current layer; false when the layer has no usable cell.
  bool positionLayer();
  // Enters the current cell with the current entry window; false when the
  // cell is not usable.
  bool enterCell();
  // Chooses the next toads to walk that meet the query box (and, with
  // layer_test, sit on a layer of their shape): from entry `from`, whose
  // toads pushed before `below` are still to walk, on through the cell.
  void chooseAhead(int layer_test, int from, uint64_t below);
  void chooseInEntry(int j, uint64_t below, uint32_t need);
  // Chooses again from the toad walked last, after a change of the cell.
  void chooseAgain(int layer_test);
  static constexpr uint64_t kWalkAll = ~uint64_t{0};
  // Moves to the next cell or layer; false at the end.
  bool advance(bool layers);
  bool passesType(shape_typ* s);

  bool released_ = true;
  SearchableZoneTree* cell_ = nullptr;
  // The coordinates of the entry of the toad walked last and of the first
  // entry walked in the cell (kept by coordinate, so that the walk finds its
  // place again when the cell changes under it); past the first cell only
  // shapes that begin in the cell are new.
  int32_t entry_coord_ = 0;
  int32_t first_coord_ = 0;
  bool later_cell_ = false;
  // The toads of that entry still to walk are those pushed before this number.
  uint64_t walk_below_ = 0;
  // The next toads that meet the query, in walk order (with the coordinates
  // of their entries), as chosen with the layer test ahead_test_ (-1: none
  // chosen) while the cell's change count was ahead_changes_ and the index's
  // ahead_index_changes_; when they are used up the choice goes on at entry
  // ahead_from_ (-1: the cell is done).
  using ahead_pick = std::pair<const ZoneTreeToad*, int32_t>;
  std::vector<ahead_pick> ahead_;
  size_t ahead_next_ = 0, ahead_count_ = 0;
  int ahead_from_ = -1;
  int ahead_test_ = -1;
  uint32_t ahead_changes_ = 0;
  uint64_t ahead_index_changes_ = 0;
  // Box searches skip toads of shapes that began in an earlier cell.
  bool skip_cell_starts_ = true;
  const zone_entry* entries_seen_ = nullptr;
  int32_t elo_ = 0, ehi_ = 0;
  int32_t xlo_ = 0, ylo_ = 0, xhi_ = 0, yhi_ = 0;
  int first_cell_ = 0, last_cell_ = 0, cell_index_ = 0;
  int layer_ = 0, first_layer_ = 0, last_layer_ = 0;
  int obj_kind_ = 0;
  ZoneIndex* index_ = nullptr;
  int type_ = 0;
  bool off_layer_ = false;
  // The shapes met so far.  Most searches meet a handful, which a short
  // array holds and scans faster than the table's bucket walk; the table
  // takes over from the first shape the array has no room for (few_count_
  // then -1), and is only emptied when it was used.
  static constexpr int kFewSeen = 32;
  int few_count_ = 0;
  bool seen_used_ = false;
  shape_typ* few_seen_[kFewSeen];
  FastHash seen_;
  ZoneSearch* free_next_ = nullptr;
  int32_t size_threshold_ = 0;
  const zone_row* row_ = nullptr;
};

// A search over a diamond (bounds of y - x and x + y).
class DiamondSearch : public ZoneSearch {
 public:
  shape_typ* next() override;
  void release() override;

 private:
  friend DiamondSearch* diamond_search_begin(int32_t, int32_t, int32_t, int32_t, int, int, int, int, bool,
                                             ZoneIndex*);
  bool positionDiamondLayer();
  void shiftWindow(int from_cell);
  int32_t alo_ = 0, ahi_ = 0, blo_ = 0, bhi_ = 0;
  int low_vertex_cell_ = 0, high_vertex_cell_ = 0;
  DiamondSearch* diamond_free_next_ = nullptr;
};

ZoneSearch* zone_search_begin(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first_layer, int last_layer,
                              int mode, int objKind, bool off_layer, ZoneIndex* index);
inline shape_typ* zone_search_next(ZoneSearch* z) { return z->next(); }
ZoneSearch* zone_search_around_shape(shape_typ* s, int32_t halo, int mode, int objKind);
ZoneSearch* zone_search_around_record(shape_typ* s, int32_t halo, int mode, int objKind, bool off_layer,
                                      ZoneIndex* index);
ZoneSearch* zone_search_around_box(shape_typ* s, int32_t halo, int layer, int mode, int objKind);
ZoneSearch* zone_search_around_box_record(shape_typ* record, int32_t halo, int layer, int mode, int objKind);
ZoneSearch* zone_search_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, int mode, int objKind);
ZoneSearch* zone_search_place(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t halo, bool from_top,
                              bool to_top, int mode, int objKind);
ZoneSearch* zone_search_row(int layer, int mode, int objKind, bool off_layer, ZoneIndex* index);
ZoneSearch* zone_search_by_layer_class(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer,
                                       int32_t size_threshold, int layer_class);
void zone_search_all_indexes(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first_layer, int last_layer);

DiamondSearch* diamond_search_around_point(int32_t x, int32_t y, int32_t c, int32_t d, int first_layer,
                                           int last_layer, int mode, int objKind, bool off_layer,
                                           ZoneIndex* index);
DiamondSearch* diamond_search_begin(int32_t alo, int32_t blo, int32_t ahi, int32_t bhi, int first_layer,
                                    int last_layer, int mode, int objKind, bool off_layer, ZoneIndex* index);

// The owner (terminal or wire) of a shape under the point; none when
// nothing qualifies.  pin_kind: 0 any, 2 XYZ only, 3 VIA only, 4 VIA or XYZ.
void find_object_at_point(int objKind, int32_t x, int32_t y, int layer, void** owner, const term_typ* excluded,
                           int pin_kind, const shape_typ* probe, const net_typ* net, int subnet);

// True when an existing wire or terminal found through the index already
// covers the new chain.
bool zone_find_redundant(shape_typ* chain);
