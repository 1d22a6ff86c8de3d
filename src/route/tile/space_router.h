// The space-tile router: a second detail router that routes one connection
// at a time by a best-first search over probes, each an octagonal region of
// one free-space tile with a cost that grows linearly with the distance from
// a base point.  Probes are seeded at both ends, kept in a bucket heap by
// estimated total cost, grown across tile sides and through via planes, and
// the chain that completes the search is traced into wires.
//
// Geometry: x and y doubled (X = 2x, Y = 2y), a = y - x and b = x + y
// plain, as in the free-space tiling.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/octagon.h"
#include "geometry/tiling/space_tile.h"

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Directions of the router: compass codes as the geometry numbers them,
// and the two layer changes.
namespace space_dir {
constexpr int kNone = 0, kN = 1, kS = 2, kE = 3, kW = 4, kNE = 5, kSW = 6, kSE = 7, kNW = 8, kUp = 9, kDown = 10;
int opposite(int d);
bool is_layer_change(int d);
// "north" ... "northwest", "nowhere", "up", "down".
const char* name(int d);
}  // namespace space_dir

// Probe flags.
namespace space_probe_flag {
constexpr uint32_t kBeamMask = 0x0F;
constexpr uint32_t kFromSide = 0x10;
constexpr uint32_t kExpanded = 0x20;
constexpr uint32_t kUpDone = 0x40;
constexpr uint32_t kDownDone = 0x80;
constexpr uint32_t kTerminated = 0x100;
constexpr uint32_t kViolation = 0x200;
constexpr uint32_t kOffGrid = 0x400;
constexpr uint32_t kViaCompletion = 0x800;
}  // namespace space_probe_flag

// The values a child is priced with: base point, cost there and the four
// coefficients (per doubled unit of x and y, per unit of a and b).
struct SpaceCostRecord {
  int32_t baseX = 0, baseY = 0;
  double cost = 0.0;
  double cxh = 0.0, cyh = 0.0, ca = 0.0, cb = 0.0;
};

struct SpaceProbe : SpaceCostRecord {
  // The pool's free list.
  SpaceProbe* next = nullptr;
  double estimate = 0.0;
  int32_t refX = 0, refY = 0;
  SpaceProbe* parent = nullptr;
  SpaceProbe* viaStart = nullptr;
  shape_typ* termShape = nullptr;
  SpaceTile* tile = nullptr;
  octagon_bounds_ext _location;
  SpaceProbe* nextInTile = nullptr;
  SpaceProbe* nextInBucket = nullptr;
  SpaceProbe* firstChild = nullptr;
  SpaceProbe* nextSibling = nullptr;
  int32_t heapCost = 0;
  int travel = space_dir::kNone;
  uint16_t bends = 0;
  uint16_t viaCount = 0;
  int32_t viaType = 0;
  uint16_t childCount = 0;
  uint32_t flags = 0;

  bool fromSide() const { return (flags & space_probe_flag::kFromSide) != 0; }
  bool terminated() const { return (flags & space_probe_flag::kTerminated) != 0; }
  bool expanded() const { return (flags & space_probe_flag::kExpanded) != 0; }
};

struct SpaceLayerCost {
  double cxh = 0, cyh = 0, ca = 0, cb = 0;
  double vxh = 0, vyh = 0, va = 0, vb = 0;
};

struct SpaceCosts {
  std::vector<SpaceLayerCost> layerCosts;  // index = layer
  double minCxh = 0, minCyh = 0, minCa = 0, minCb = 0;
  double _initialViolationCost = 0, _viaViolationCost = 0;
  double _viaCost = 0, _viaLayerCost = 0, minViaCost = 0;
  double offGridCost = 0;
  double hotTileFactor = 2.0;
  int firstLayer = 1, lastLayer = 0;
};

constexpr int kSpaceHeapBuckets = 50000;
constexpr double kSpaceNoCost = 2147483647.0;

struct SpaceBucket {
  int32_t generation = 0;
  int32_t count = 0;
  SpaceProbe* head = nullptr;
};

struct SpaceProbeHeap {
  SpaceProbe* seeds = nullptr;
  int32_t maxBucket = 0, currentBucket = 0, leftInBucket = 0;
  int32_t costLimit = kSpaceHeapBuckets;
  int32_t minBucket = kSpaceHeapBuckets;
  uint32_t minLayer = 0, maxLayer = 0;
  bool seedBoundsValid = false;
  bool targetBoxValid = false;
  bool noViaCompletion = false;
  octagon_bounds target;
  octagon_bounds terminalBox;
  std::vector<SpaceBucket> buckets = std::vector<SpaceBucket>(kSpaceHeapBuckets);
};

// The site grid of a via: step and offset per axis in design units (a step
// of 1 puts a site on every unit).
struct SpaceSiteGrid {
  int32_t xStep = 1, xOffset = 0, yStep = 1, yOffset = 0;
};

namespace space_via_flag {
constexpr uint32_t kDirectCompletion = 1u, kSiteSearch = 2u, kInUse = 4u, kInitialised = 8u;
}

struct SpaceViaType {
  term_typ* via = nullptr;
  int first = 0, last = 0;
  // Twice the centre-to-centre distance two such vias of the net need
  // (doubled units).
  int32_t spacing = 0;
  SpaceSiteGrid grid;
  double viaCost = 0.0;
  // The power-plane layers the via reaches, when it can complete a power
  // connection there.
  int planeFirst = 0, planeLast = 0;
  int32_t padRadius = 0;
  uint32_t flags = 0;  // space_via_flag bits
};

// The router's mode flags.
struct SpaceModes {
  bool astar = false, diag = false, diag4 = false, globalPath = false;
  bool keepPower = false, powerAnchor = false, ripUp = false, traceSource = false;
  bool viaRules = false, fromEnabled = false, toEnabled = false;
  bool doubled = false, undo = false;
};

class SpaceRouter : public SpaceTilePlane {
 public:
  // Layer records 0..n for the routing layers and n + t for via type t.
  explicit SpaceRouter(int layers);
  ~SpaceRouter() override;

  int layerCount() const { return layers_; }

  // -- costs ---------------------------------------------------------------------
  void set_space_costs(int violation_cost, int via_cost);
  // x, y, a, b of a tile by its layer and flags.
  void tile_cost_vector(const SpaceTile* t, double out[4]) const;
  double tile_x_cost(const SpaceTile* t, int layer) const;
  double tile_y_cost(const SpaceTile* t, int layer) const;
  static double probe_cost_at(const SpaceCostRecord& p, int64_t X, int64_t Y);
  double via_span_cost(int i, int j) const;

  // -- heap and probes -------------------------------------------------------------
  void heap_insert(SpaceProbe* p, SpaceProbeHeap& heap, int32_t bucket);
  SpaceProbe* heap_pop(SpaceProbeHeap& heap);
  void queue_seeds(SpaceProbeHeap& heap);
  SpaceProbe* add_probe(SpaceProbe* parent, SpaceTile* tile, int travel, const SpaceCostRecord& rec,
                        const octagon_bounds_ext& region, int beam, int32_t refX, int32_t refY, bool fromSide,
                        int viaType, uint16_t bends, bool offGrid, bool viaCheck);
  void terminate_probe(SpaceProbe* p);
  static uint16_t child_bends(const SpaceProbe* parent, int d, const octagon_bounds& region);
  void add_child(SpaceProbe* p, SpaceTile* t, int d1, int d2, SpaceCostRecord rec, octagon_bounds_ext region,
                 bool fromSide, int viaType, bool viaCheck, bool offGrid);

  // -- one connection ---------------------------------------------------------------
  void start_connection(net_typ* net, bool astar, bool doubled, bool undo, bool diag, bool diag4, bool globalPath);
  bool seed_connection(term_typ* t1, term_typ* t2);
  void addSeedProbe(SpaceTile* u, shape_typ* s, const octagon_bounds_ext& region, bool fromSide);
  SpaceProbe* search();
  SpaceProbe* joinProbeLists(SpaceProbe* from, SpaceProbe* to);
  void setup_vias();
  void print_via_costs() const;
  // A site of the via type for a power connection inside the region, the
  // one nearest to (X, Y); false when there is none.
  bool via_site_search(int viaType, const octagon_bounds& region, int32_t X, int32_t Y,
                       octagon_bounds_ext& site) const;
  // The costs of landing from a via probe into a tile with the given cost
  // vector (x, y, a, b): the record's coefficients, the region clipped to
  // the line along which the cheaper way is taken; true when that clip
  // emptied the region.
  bool merge_costs(const SpaceProbe& q, const double tile[4], octagon_bounds_ext& region,
                   SpaceCostRecord& out) const;
  void expandProbe(SpaceProbe* p, bool fromSide, int d);
  double estimate(const SpaceCostRecord& rec, const octagon_bounds& region, int32_t refX, int32_t refY, int first,
                  int last, int comesFrom, const SpaceProbeHeap& heap);

  // -- state ---------------------------------------------------------------------------
  SpaceCosts costs;
  SpaceModes modes;
  SpaceProbeHeap fromHeap, toHeap;
  std::vector<SpaceViaType> viaTypes;  // entry 0 unused
  std::vector<double> viaMatrix;      // (n + 1) x (n + 1)
  // Per layer, what reaching a power plane by vias costs.
  std::vector<double> powerViaCost;
  double bestCost = kSpaceNoCost;
  uint16_t bestBends = 65535;
  SpaceProbe* bestFrom = nullptr;
  SpaceProbe* bestTo = nullptr;
  int pass = 1;
  int32_t searchGeneration = 0;
  double costTolerance = 0.0;
  int costDigits = 0;
  net_typ* net = nullptr;
  int32_t window[4] = {0, 0, 0, 0};
  SpaceProbe* shownProbe = nullptr;
  int shownMode = 0;
  // Statistics.
  long long totalProbes = 0, maxProbes = 0, connectionsRouted = 0;
  long long fromProbes = 0, toProbes = 0, terminatedProbes = 0;
  bool probeLimitReported = false;

  double viaCostBetween(int i, int j) const {
    return viaMatrix[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(layers_ + 1)];
  }
  long long probesInUse() const { return probes_.live(); }
  static int tileLayer(const SpaceTile* t) { return t && t->layer ? t->layer->index : 0; }
  // The layer span of a plane record: a routing layer or a via type's span.
  void recordSpan(int record, int& first, int& last) const;

 private:
  friend struct space_router_access;
  SpaceProbe* newProbe();
  void setViaCost(int i, int j, double v) {
    viaMatrix[static_cast<size_t>(i) + static_cast<size_t>(j) * static_cast<size_t>(layers_ + 1)] = v;
  }
  // Tile probe lists by side.
  SpaceProbe*& tileList(SpaceTile* t, bool fromSide);
  SpaceProbe* tileListOf(const SpaceTile* t, bool fromSide) const;
  void seedTerminal(term_typ* t, wire_typ* arriving, bool fromSide, bool top, std::vector<term_typ*>& visited);
  void seedWire(wire_typ* w, bool fromSide);
  void seedRegion(shape_typ* s, const octagon_bounds& region, int record, bool fromSide);
  void meet(SpaceProbe* p, SpaceProbe* q, SpaceTile* u);
  void expandLayer(SpaceProbe* p, bool fromSide);
  void expandStraight(SpaceProbe* p, int d, bool fromSide);
  void viaExpand(SpaceProbe* p, bool fromSide, bool up);
  void viaLand(SpaceProbe* q, bool fromSide, bool up);
  void initViaType(SpaceViaType& vt, term_typ* via, double cost);
  void powerTerminalBox();
  SpaceTile* collectTiles(const octagon_bounds& o, int record);

  int layers_ = 0;
  space_block_pool<SpaceProbe> probes_{"SpaceProbe"};
};

// -- geometry kernels ---------------------------------------------------------------

// Clips R by each side of S; true when R is not empty.
bool octagon_intersect(octagon_bounds& r, const octagon_bounds& s);
// The centre point of a region (doubled coordinates).
void region_centre(const octagon_bounds& r, int32_t& X, int32_t& Y);
// The point of the region cheapest to reach under the record, and its cost.
double cheapestPoint(const SpaceCostRecord& rec, const octagon_bounds_ext& region, int32_t& X, int32_t& Y);
// Whether a side of the region has zero length.
bool side_is_point(const octagon_bounds& r, int d);
// Clips the region to what lies beyond the probe's side; true when empty.
bool clip_beyond_side(const SpaceProbe* p, octagon_bounds_ext& r, int d);
// Keeps the region within the probe's shadow in the direction; true when
// empty.
bool clip_to_beam(const SpaceProbe* p, const SpaceTile* t, octagon_bounds_ext& r, int d);
bool touches_tile_side(const SpaceProbe* p, const SpaceTile* t, int d);
// The number of times the value must be multiplied by 10 to reach 1.
int digits_for(double value);
// How far around an area obstacles of the layer are looked for.
int32_t space_layer_halo(int layer);
// Overrides the cost defaults of a pass from "cost.dat" in the working
// directory (only while the control "cost_dat" is positive); true when the
// values come from the file.
bool read_cost_dat(int pass, int last_pass, double& resolution, double& rw, double& ww_ratio, int& violation_cost,
                   int& via_cost, double& via_violation_mult, double& initial_violation_cost);
// Clips the region to the sites of the grid inside it; true when no site
// lies inside.
bool snap_region_to_grid(const SpaceSiteGrid& grid, octagon_bounds& region);
// The part of a shape's site box that keeps the margin from its outline,
// within the region and on the grid; false when nothing is left.
bool via_site_test(const SpaceSiteGrid& grid, const shape_typ* s, int32_t margin, const octagon_bounds& region,
                   octagon_bounds_ext& site);
// Keeps a via candidate the spacing (doubled) away from the region where the
// current layer run began: the largest piece of the candidate beyond one
// side of that region grown by the spacing; true when nothing is left.
bool keep_via_away(octagon_bounds_ext& candidate, const octagon_bounds& start, int32_t spacing);
// The octilinear distance between two points.
double octilinear_distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// -- drivers ----------------------------------------------------------------------------

// The "spaceroute" command's passes over the design.
int spaceroute_pass(int count, bool astar, bool doubled, bool undo, bool diag, bool diag4);
// Routes one unrouted connection; the wire made, or none.
wire_typ* spaceroute_connection(SpaceRouter& router, wire_typ* connection, bool astar, bool doubled, bool undo,
                                bool diag, bool diag4, bool keepPower, bool powerAnchor, int violation_cost,
                                int via_cost, int fourth_cost, bool noReport);
// The router of the pass driver, or none before the first pass.
SpaceRouter* space_pass_router();

// -- debug view ----------------------------------------------------------------------------

void print_space_probe_chain(const SpaceProbe* p);
// The "spc_dbg" sub-commands: toggle NAME, cycle NAME, show_parent_chain.
int space_debug_command(const char* sub, const char* name);
