/*
 * Works out the wire length of a net and stores it in the net record. compute_net_length is the
 * entry that writes the record: it either recounts the connections and calls net_manhattan_length,
 * or rebuilds the super wires and adds up guide lengths itself. net_manhattan_length sums guide
 * distances for power nets, tries RST_manhattan in IC mode, and reads -1 from it as a signal to go
 * on to the guide sums. RST_manhattan lays a grid through the pin coordinates, lets steiner_length
 * delete edges while the terminals stay joined, and caps the result with a spanning tree. The
 * globals new_man_on and busy_repaint_active steer the path, so hold_new_man_control has to run
 * before new_man_on reflects the control.
 */
#include "database/net_length.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "database/cliques.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/env_value.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "geometry/shape.h"
#include "database/routing/islands.h"
#include "database/rules.h"
#include "runtime/access_lists.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"

bool new_man_on = false;
bool busy_repaint_active = false;

namespace {

// Applies after duplicate coordinates are dropped. RST_LIMIT does not change it; that setting
// governs the earlier check on the raw coordinate counts.
constexpr int kMaxGridCells = 500;

// The environment is read once, on the first call, and the value is then kept. Returning a
// reference lets reread_rst_limit overwrite the kept value in place.
int& rst_limit_value() {
  static int limit = [] {
    env_value v = env_value::read("RST_LIMIT", false);
    // The test is on the text, not the number, so a setting of 0 is honoured. With limit 0 a net
    // with even one pin coordinate exceeds it and RST_manhattan returns -1.
    return v.text ? v.value : 500;
  }();
  return limit;
}

bool counts_as_pin(const term_typ* t) {
  const int k = t->node();
  return k == METAL || k == PIN || k == SMD || t->isVirtualMember();
}

int64_t sum_guide_distances(const net_typ* net) {
  // Summed in 64 bits so that many long guides cannot wrap; callers narrow the result with
  // clamp32, which saturates.
  int64_t sum = 0;
  for (guide_typ* g = net->first_guides; g; g = g->next) sum += guide_distance(g->from, g->to);
  return sum;
}

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

int rst_limit() { return rst_limit_value(); }

void reread_rst_limit() {
  env_value v = env_value::read("RST_LIMIT", false);
  rst_limit_value() = v.text ? v.value : 500;
}

void hold_new_man_control() {
  const int v = get_ctrl_value("new_man");
  new_man_on = is_ic_mode() ? v != 0 : v > 0;
}

int find_in_vector(const int32_t* vector, int count, int32_t value) {
  int lo = 0, hi = count - 1, probe = 0;
  while (lo <= hi) {
    probe = lo + (hi - lo) / 2;
    if (vector[probe] == value) return probe;
    if (vector[probe] < value) lo = probe + 1;
    else hi = probe - 1;
  }
  if (trace_output_on) out_printf("## trouble in find_in_vector()\n");
  // A value that is not in the vector yields the last index probed, not -1, and an empty vector
  // yields 0. The grid code therefore has to look up coordinates that were put into its vectors.
  return probe;
}

// Compares each value with the last one kept, so equal values must be adjacent: 3 3 5 5 9 becomes
// 3 5 9 and returns 3. Entries past the returned count are leftovers, which is why callers resize
// the vector to it.
int unique_sorted(int32_t* vector, int count) {
  if (count <= 0) return 0;
  int n = 1;
  for (int i = 1; i < count; ++i)
    if (vector[i] != vector[n - 1]) vector[n++] = vector[i];
  return n;
}

int count_net_connections(net_typ* net, bool skip_unrouted_only) {
  if (!net) return 0;
  int n = 0;
  // Power nets are counted by their wires that are not deleted, other nets by their guides.
  if (net->isPower()) {
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED) continue;
      // An anchor counts only once its terminal knows its nearest plane terminal.
      if (w->termFrom() && w->termFrom() == w->termTo() && !w->termFrom()->near()) continue;
      ++n;
    }
  } else {
    for (guide_typ* g = net->first_guides; g; g = g->next)
      if (!(skip_unrouted_only && (g->flags & guide_flags::kExcluded))) ++n;
  }
  // The count is capped because compute_net_length stores it in a 16-bit field.
  return std::min(n, static_cast<int>(kNetCountLimit));
}

// Whether the length totals leave the guide out.
bool skip_length_totals(const guide_typ* guide) {
  if (!guide) return true;
  const net_typ* net = guide_net(guide);
  if (net && net->isPower()) return true;
  // A guide without a net still counts, and while control_pairing is set the rule is not
  // consulted, so guides of ordinary nets count too.
  if (!net || control_pairing) return false;
  return rule_guide_skips_length(guide);
}

// ---------------------------------------------------------------------------
// The rectilinear Steiner tree on the Hanan grid

namespace {

struct queued_edge_rec {
  int32_t cell;
  int32_t dir;
  int64_t priority;
  uint32_t version;
};

typed_pool& queued_edge_pool() {
  // The pool is created on first use and never deleted, so it serves the queues of successive
  // calls.
  static typed_pool* pool = new typed_pool("queued_edge_rec", sizeof(queued_edge_rec), 4096, true);
  return *pool;
}

void* alloc_queued_edge(size_t) { return queued_edge_pool().alloc(); }
void free_queued_edge(void* p) { queued_edge_pool().free(p); }

// Highest priority first; ties by cell and direction so that runs repeat.
int compare_queued_edges(const void* a, const void* b) {
  const auto* x = static_cast<const queued_edge_rec*>(a);
  const auto* y = static_cast<const queued_edge_rec*>(b);
  if (x->priority != y->priority) return x->priority > y->priority ? -1 : 1;
  if (x->cell != y->cell) return x->cell < y->cell ? -1 : 1;
  return x->dir < y->dir ? -1 : x->dir > y->dir ? 1 : 0;
}

// Directions: 0 toward the next x index, 1 the previous x, 2 the next y, 3 the previous y.
struct rst_cell {
  // Equal to the grid's stamp_ when the current flood fill has visited the cell.
  uint32_t stamp = 0;
  // Cells joined to this one at no length. A cell with such links is never pruned or cut at a
  // corner, since it may carry a connection that its edges do not show.
  std::vector<int> vlinks;
  bool terminal = false;
  bool edge[4] = {};
  // Edges that must stay: those inside a shape, and those whose removal was found to split the
  // terminals.
  bool essential[4] = {};
  // Edges running inside a pin shape; they connect, but total() leaves them out.
  bool inside[4] = {};
  // Raised each time the edge is queued, so older queue records can be recognised as stale. Kept
  // on the canonical cell alone, unlike the three flag arrays, which both end cells mirror.
  uint32_t version[4] = {};
};

class rst_grid {
 public:
  rst_grid(std::vector<int32_t> xs, std::vector<int32_t> ys)
      : xs_(std::move(xs)), ys_(std::move(ys)), nx_(static_cast<int>(xs_.size())), ny_(static_cast<int>(ys_.size())),
        cells_(static_cast<size_t>(nx_) * ny_) {}

  int nx() const { return nx_; }
  int ny() const { return ny_; }
  // Cells are numbered row by row: with nx 5, ix 3 and iy 2 give 13, and 13 % 5 and 13 / 5 give
  // them back.
  int index(int ix, int iy) const { return iy * nx_ + ix; }
  int ix(int c) const { return c % nx_; }
  int iy(int c) const { return c / nx_; }
  int xIndex(int32_t x) const { return find_in_vector(xs_.data(), nx_, x); }
  int yIndex(int32_t y) const { return find_in_vector(ys_.data(), ny_, y); }
  rst_cell& cell(int c) { return cells_[c]; }

  int neighbour(int c, int d) const {
    const int x = ix(c), y = iy(c);
    switch (d) {
      case 0: return x + 1 < nx_ ? c + 1 : -1;
      case 1: return x > 0 ? c - 1 : -1;
      case 2: return y + 1 < ny_ ? c + nx_ : -1;
      default: return y > 0 ? c - nx_ : -1;
    }
  }
  int64_t length(int c, int d) const {
    const int n = neighbour(c, d);
    if (n < 0) return 0;
    return d < 2 ? std::llabs(int64_t{xs_[ix(n)]} - xs_[ix(c)]) : std::llabs(int64_t{ys_[iy(n)]} - ys_[iy(c)]);
  }
  bool has(int c, int d) const { return c >= 0 && cells_[c].edge[d]; }
  void setEdge(int c, int d, bool on) {
    const int n = neighbour(c, d);
    if (n < 0) return;
    cells_[c].edge[d] = on;
    // Flipping the lowest bit reverses a direction (0 with 1, 2 with 3). Both ends must be written
    // together, because degree and the flood fill read just the cell they stand on.
    cells_[n].edge[d ^ 1] = on;
  }
  void setEssential(int c, int d, bool inside) {
    const int n = neighbour(c, d);
    if (n < 0) return;
    cells_[c].essential[d] = cells_[n].essential[d ^ 1] = true;
    if (inside) cells_[c].inside[d] = cells_[n].inside[d ^ 1] = true;
  }
  int degree(int c) const {
    int n = 0;
    for (bool e : cells_[c].edge) n += e;
    return n;
  }
  // The edge's record is kept on the cell with the even direction.
  void canonical(int& c, int& d) const {
    // Cell 5 in direction 1 becomes cell 4 in direction 0, the same edge seen from its other end.
    // At the grid border c becomes -1, which the caller has to check.
    if (d & 1) {
      c = neighbour(c, d);
      d ^= 1;
    }
  }
  int terminalCells() const {
    int n = 0;
    for (const rst_cell& c : cells_) n += c.terminal;
    return n;
  }
  int reachableTerminals(int start) {
    // A new stamp makes all earlier marks out of date at once, so no visited flags need clearing
    // between fills.
    ++stamp_;
    int n = 0;
    std::vector<int> pending{start};
    cells_[start].stamp = stamp_;
    while (!pending.empty()) {
      const int c = pending.back();
      pending.pop_back();
      n += cells_[c].terminal;
      auto visit = [&](int m) {
        if (m >= 0 && cells_[m].stamp != stamp_) {
          cells_[m].stamp = stamp_;
          pending.push_back(m);
        }
      };
      for (int d = 0; d < 4; ++d)
        if (cells_[c].edge[d]) visit(neighbour(c, d));
      for (int m : cells_[c].vlinks) visit(m);
    }
    return n;
  }
  int64_t total() const {
    int64_t sum = 0;
    for (int c = 0; c < static_cast<int>(cells_.size()); ++c)
      for (int d : {0, 2})
        if (cells_[c].edge[d] && !cells_[c].inside[d]) sum += length(c, d);
    return sum;
  }

 private:
  std::vector<int32_t> xs_, ys_;
  // Must stay declared after the coordinate vectors and before cells_: the constructor reads these
  // sizes from the vectors already moved in, and sizes cells_ from them.
  int nx_, ny_;
  std::vector<rst_cell> cells_;
  uint32_t stamp_ = 0;
};

// The cell diagonally across the unit square that lies toward dx and dy of c.
int diagonal(const rst_grid& g, int c, int dx, int dy) {
  const int a = g.neighbour(c, dx);
  return a < 0 ? -1 : g.neighbour(a, dy);
}

// A non-terminal cell whose only edges are the L toward dx and dy, while the
// cell across the square has the complementary L, loses its L: the other
// three corners stay joined through the far corner.
bool corner_rule_at(rst_grid& g, int c, int dx, int dy) {
  rst_cell& cell = g.cell(c);
  if (cell.terminal || !cell.vlinks.empty() || g.degree(c) != 2 || !cell.edge[dx] || !cell.edge[dy]) return false;
  // Essential edges may not be cut, even when the far corner would keep everything joined.
  if (cell.essential[dx] || cell.essential[dy]) return false;
  const int far = diagonal(g, c, dx, dy);
  if (far < 0 || !g.has(far, dx ^ 1) || !g.has(far, dy ^ 1)) return false;
  g.setEdge(c, dx, false);
  g.setEdge(c, dy, false);
  return true;
}

bool corner_rule_any(rst_grid& g, int c, std::vector<int>* touched) {
  for (int dx : {0, 1})
    for (int dy : {2, 3}) {
      // The neighbours are taken before the cut and appended last, because steiner_length prunes
      // from the final two entries of touched.
      const int a = g.neighbour(c, dx), b = g.neighbour(c, dy);
      if (corner_rule_at(g, c, dx, dy)) {
        if (touched) touched->insert(touched->end(), {a, b});
        return true;
      }
    }
  return false;
}

// Four sweeps from the grid corners inward, each peeling the L whose square
// lies toward the opposite corner.
void corner_sweeps(rst_grid& g) {
  struct sweep {
    bool high_x, high_y;
  };
  for (sweep s : {sweep{true, true}, sweep{true, false}, sweep{false, true}, sweep{false, false}}) {
    const int dx = s.high_x ? 1 : 0;  // toward the inside
    const int dy = s.high_y ? 3 : 2;
    int limit = g.nx();
    for (int r = 0; r < g.ny() && limit > 0; ++r) {
      const int y = s.high_y ? g.ny() - 1 - r : r;
      int k = 0;
      for (; k < limit; ++k) {
        const int x = s.high_x ? g.nx() - 1 - k : k;
        if (!corner_rule_at(g, g.index(x, y), dx, dy)) break;
      }
      // A cell can be peeled when just its two inward edges are left, so its outward neighbour in
      // the row before must have gone first. Each row thus stops no later than the previous one,
      // which gives a staircase.
      limit = k;
    }
  }
}

// Non-terminal cells left with one edge lose it, repeatedly.
void prune_dangling(rst_grid& g, std::vector<int> pending, std::vector<int>* touched) {
  while (!pending.empty()) {
    const int c = pending.back();
    pending.pop_back();
    if (c < 0) continue;
    rst_cell& cell = g.cell(c);
    if (cell.terminal || !cell.vlinks.empty() || g.degree(c) != 1) continue;
    for (int d = 0; d < 4; ++d) {
      if (!cell.edge[d]) continue;
      const int n = g.neighbour(c, d);
      g.setEdge(c, d, false);
      // The neighbour has lost an edge and may now dangle itself, so it is looked at next; a
      // dead-end chain disappears back to a terminal or a branch.
      pending.push_back(n);
      if (touched) touched->push_back(n);
    }
  }
}

int64_t end_weight(rst_grid& g, int c, int d, int depth);

int64_t edge_priority(rst_grid& g, int c, int d, int depth) {
  const int n = g.neighbour(c, d);
  // The end weights add at most 4 each once chains are unrolled, 8 together, so the factor 9 lets
  // length decide and leaves the weights to break ties. An edge of length 10 between a terminal
  // and a cell with three edges gets 90 + 0 + 2 = 92.
  return 9 * g.length(c, d) + end_weight(g, c, d, depth) + end_weight(g, n, d ^ 1, depth);
}

// The weight of an edge's end cell c (edge taken in direction d from c).
int64_t end_weight(rst_grid& g, int c, int d, int depth) {
  rst_cell& cell = g.cell(c);
  if (cell.terminal) return 0;
  const int keep = g.degree(c) - 1;
  // With one other edge left, removing this one makes that one dangle and be pruned too, so its
  // length counts as part of the gain. For length 10 ending at such a cell, followed by length 5
  // to a terminal, the priority is 90 + 45 = 135. The depth bound ends the recursion on long
  // chains and rings.
  if (keep == 1 && depth < 64) {
    for (int e = 0; e < 4; ++e) {
      if (e == d || !cell.edge[e]) continue;
      const int n = g.neighbour(c, e);
      // The last edge's priority seen from its far end.
      return 9 * g.length(c, e) + end_weight(g, n, e ^ 1, depth + 1);
    }
  }
  return 4 - keep;
}

void queue_edge(rst_grid& g, lstTree* queue, int c, int d) {
  g.canonical(c, d);
  if (c < 0 || !g.has(c, d) || g.cell(c).essential[d]) return;
  // Records already in the queue are not searched for and removed; the higher version makes
  // steiner_length skip them when they come up.
  const uint32_t version = ++g.cell(c).version[d];
  queued_edge_rec rec{c, d, edge_priority(g, c, d, 0), version};
  lstTreeInsert(queue, &rec);
}

// Whether the other three sides of one of the two unit squares the edge borders stand.
bool square_closed(rst_grid& g, int c, int d) {
  const int n = g.neighbour(c, d);
  // Expects a canonical direction: a horizontal edge (0) borders squares in directions 2 and 3, a
  // vertical one (2) in directions 0 and 1.
  const int sides[2] = {d == 0 ? 2 : 0, d == 0 ? 3 : 1};
  for (int side : sides) {
    const int c2 = g.neighbour(c, side), n2 = g.neighbour(n, side);
    if (c2 >= 0 && n2 >= 0 && g.has(c, side) && g.has(n, side) && g.has(c2, d)) return true;
  }
  return false;
}

int64_t steiner_length(rst_grid& g) {
  const int terminals = g.terminalCells();
  // Initial edges: every neighbouring pair not already joined inside a shape.
  for (int c = 0; c < g.nx() * g.ny(); ++c)
    for (int d : {0, 2})
      if (g.neighbour(c, d) >= 0 && !g.has(c, d)) g.setEdge(c, d, true);
  // Terminals are counted as cells, so pins on the same point, or no pins at all, end here with
  // length 0.
  if (terminals <= 1) return 0;
  // For pins at (0,0) and (10,20) the grid has four cells. The sweep from high x and low y peels
  // the corner at (10,0), leaving the sides of 20 and 10. Neither can go without parting the pins,
  // so the result is 30.
  corner_sweeps(g);
  std::vector<int> all;
  for (int c = 0; c < g.nx() * g.ny(); ++c) all.push_back(c);
  prune_dangling(g, all, nullptr);

  lstTree* queue = lstTreeCreate(sizeof(queued_edge_rec), compare_queued_edges, alloc_queued_edge, free_queued_edge);
  for (int c = 0; c < g.nx() * g.ny(); ++c)
    for (int d : {0, 2}) queue_edge(g, queue, c, d);
  queued_edge_rec rec;
  while (lstTreePeek(queue, &rec)) {
    lstTreePop(queue);
    const int c = rec.cell, d = rec.dir;
    rst_cell& cell = g.cell(c);
    // Skips records made out of date by a later queueing, and edges that were deleted or became
    // essential since.
    if (rec.version != cell.version[d] || !cell.edge[d] || cell.essential[d]) continue;
    const int n = g.neighbour(c, d);
    // When a bordering square has its other three sides, they keep the two ends joined, so the
    // costly flood fill can be left out.
    if (!square_closed(g, c, d)) {
      g.setEdge(c, d, false);
      const int reached = g.reachableTerminals(c);
      // Zero means all terminals lie on the other side, the full count that all lie on this side;
      // either way none is cut off. A count in between means the edge separates terminals, so it
      // is put back and never queued again.
      if (reached != 0 && reached != terminals) {
        g.setEdge(c, d, true);
        g.setEssential(c, d, false);
        continue;
      }
    } else {
      g.setEdge(c, d, false);
    }
    std::vector<int> touched{c, n};
    prune_dangling(g, {c, n}, &touched);
    // Runs by index and copies the entry, because the corner rule and the pruning append to
    // touched during the loop.
    for (size_t i = 0; i < touched.size(); ++i) {
      const int t = touched[i];
      if (t >= 0 && corner_rule_any(g, t, &touched)) prune_dangling(g, {touched.end()[-2], touched.end()[-1]}, &touched);
    }
    // The deletions changed the degree of these cells, and so the priority of their remaining
    // edges, which are queued again with fresh values.
    for (int t : touched) {
      if (t < 0) continue;
      for (int e = 0; e < 4; ++e)
        if (g.cell(t).edge[e]) queue_edge(g, queue, t, e);
    }
  }
  lstTreeFreeAll(queue);
  lstTreeDelete(queue);
  return g.total();
}

struct used_shape {
  term_typ* term;
  const shape_typ* shape;
};

// Equal boxes count as inside each other, so passes_coverage has to handle identical boxes before
// it asks this.
bool inside_box(const shape_typ* a, const shape_typ* b) {
  return a->xlo >= b->xlo && a->xhi <= b->xhi && a->ylo >= b->ylo && a->yhi <= b->yhi;
}

bool same_box(const shape_typ* a, const shape_typ* b) {
  return a->xlo == b->xlo && a->xhi == b->xhi && a->ylo == b->ylo && a->yhi == b->yhi;
}

int64_t gap(const shape_typ* a, const shape_typ* b) {
  // Zero when the boxes overlap or touch on that axis. Boxes 5 apart in x and 3 apart in y have
  // gap 8.
  const int64_t dx = std::max<int64_t>({0, int64_t{b->xlo} - a->xhi, int64_t{a->xlo} - b->xhi});
  const int64_t dy = std::max<int64_t>({0, int64_t{b->ylo} - a->yhi, int64_t{a->ylo} - b->yhi});
  return dx + dy;
}

// Whether a pin shape adds something to the tree: a shape inside another
// shape of the net's terminals, or a small shape near a larger one, is
// left out.
bool passes_coverage(const shape_typ* s, net_typ* net, double f) {
  bool seen_self = false;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    for (const shape_typ* o = t->shape; o; o = o->next) {
      if (o == s) {
        seen_self = true;
        continue;
      }
      // Of two identical boxes the first one counts.
      if (same_box(s, o)) {
        // A twin met before s itself means that s is the later copy and drops out; a twin met
        // afterwards is ignored. Exactly one of a set of equal boxes can get past this test.
        if (!seen_self) return false;
        continue;
      }
      if (inside_box(s, o)) return false;
    }
  }
  const double w = static_cast<double>(s->xhi) - s->xlo, h = static_cast<double>(s->yhi) - s->ylo;
  // f is a thousandth of the larger side of the net's bounding box. In a net 100000 wide f is 100,
  // so an 80 by 80 shape with a gap of 60 to a shape larger than 100 is dropped, while a shape 150
  // wide stays.
  if (w > f || h > f) return true;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    for (const shape_typ* o = t->shape; o; o = o->next) {
      if (o == s) continue;
      const double ow = static_cast<double>(o->xhi) - o->xlo, oh = static_cast<double>(o->yhi) - o->ylo;
      if ((ow > f || oh > f) && static_cast<double>(gap(s, o)) <= f) return false;
    }
  return true;
}

// The length of a minimum spanning tree over the nodes under the distance.
template <typename Distance>
int64_t spanning_tree_length(size_t n, Distance distance) {
  std::vector<int64_t> best(n, INT64_MAX);
  std::vector<bool> joined(n, false);
  int64_t total = 0;
  if (n == 0) return 0;
  best[0] = 0;
  for (size_t k = 0; k < n; ++k) {
    size_t pick = n;
    // Prim's method on an array: the nearest node not yet joined comes next. Node 0 starts at
    // distance 0, and from then on each waiting node has a finite distance.
    for (size_t i = 0; i < n; ++i)
      if (!joined[i] && (pick == n || best[i] < best[pick])) pick = i;
    joined[pick] = true;
    total += best[pick];
    for (size_t i = 0; i < n; ++i)
      if (!joined[i]) best[i] = std::min<int64_t>(best[i], distance(pick, i));
  }
  return total;
}

}  // namespace

int32_t RST_manhattan(net_typ* net) {
  if (!net) return 0;
  const bool ic = is_ic_mode();
  std::vector<term_typ*> pins;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (counts_as_pin(t)) pins.push_back(t);
  std::vector<int32_t> xs, ys;
  std::vector<used_shape> shapes;
  for (term_typ* t : pins) {
    if (!ic) {
      xs.push_back(t->x);
      ys.push_back(t->y);
      continue;
    }
    for (const shape_typ* s = t->shape; s; s = s->next) {
      shapes.push_back({t, s});
      xs.push_back(s->xlo);
      if (s->xhi != s->xlo) xs.push_back(s->xhi);
      ys.push_back(s->ylo);
      if (s->yhi != s->ylo) ys.push_back(s->yhi);
    }
  }
  // A cheap test on raw counts, duplicates included, before any sorting or coverage work. With the
  // limit at 500, 22 pins in PCB mode pass with 484 and 23 fail with 529.
  if (static_cast<int64_t>(xs.size()) * static_cast<int64_t>(ys.size()) > rst_limit()) return -1;

  std::vector<used_shape> used;
  if (ic) {
    // The coordinates are rebuilt from the kept shapes, so shapes left out add no grid lines.
    xs.clear();
    ys.clear();
    int32_t bxlo = INT32_MAX, bylo = INT32_MAX, bxhi = INT32_MIN, byhi = INT32_MIN;
    for (const used_shape& u : shapes) {
      bxlo = std::min(bxlo, u.shape->xlo), bylo = std::min(bylo, u.shape->ylo);
      bxhi = std::max(bxhi, u.shape->xhi), byhi = std::max(byhi, u.shape->yhi);
    }
    const double f = std::max(static_cast<double>(bxhi) - bxlo, static_cast<double>(byhi) - bylo) / 1000.0;
    for (const used_shape& u : shapes) {
      const shape_typ* s = u.shape;
      const int64_t w = int64_t{s->xhi} - s->xlo, h = int64_t{s->yhi} - s->ylo;
      const bool slender = w > 0 && h > 0 && (w > 10 * h || h > 10 * w);
      // Nets with fewer than four shapes keep them all, and so do slender shapes with one side
      // more than ten times the other, such as 110 by 10.
      if (shapes.size() < 4 || slender || passes_coverage(s, net, f)) {
        used.push_back(u);
        xs.push_back(s->xlo);
        xs.push_back(s->xhi);
        ys.push_back(s->ylo);
        ys.push_back(s->yhi);
      }
    }
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  xs.resize(unique_sorted(xs.data(), static_cast<int>(xs.size())));
  ys.resize(unique_sorted(ys.data(), static_cast<int>(ys.size())));
  if (xs.empty() || ys.empty()) return 0;
  if (static_cast<int64_t>(xs.size()) * static_cast<int64_t>(ys.size()) > kMaxGridCells) return -1;

  rst_grid g(xs, ys);
  if (!ic) {
    for (term_typ* t : pins) g.cell(g.index(g.xIndex(t->x), g.yIndex(t->y))).terminal = true;
  } else {
    // The first cell of each used shape, by terminal, for the virtual links.
    std::vector<std::pair<term_typ*, int>> firsts;
    const used_shape* previous = nullptr;
    for (const used_shape& u : used) {
      const shape_typ* s = u.shape;
      const int x0 = g.xIndex(s->xlo), x1 = g.xIndex(s->xhi), y0 = g.yIndex(s->ylo), y1 = g.yIndex(s->yhi);
      // Each grid point on the shape becomes a terminal, and the edges between them are marked as
      // inside. The tree may therefore leave the shape at any of these points, and crossing the
      // shape costs nothing.
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const int c = g.index(x, y);
          g.cell(c).terminal = true;
          if (x < x1) {
            g.setEdge(c, 0, true);
            g.setEssential(c, 0, true);
          }
          if (y < y1) {
            g.setEdge(c, 2, true);
            g.setEssential(c, 2, true);
          }
        }
      const int first = g.index(x0, y0);
      // Relies on the shapes of one terminal following each other in the list. Touching or
      // overlapping shapes need no link, because they already share a grid cell.
      if (previous && previous->term == u.term && gap(previous->shape, s) > 0) {
        const int other = g.index(g.xIndex(previous->shape->xlo), g.yIndex(previous->shape->ylo));
        g.cell(first).vlinks.push_back(other);
        g.cell(other).vlinks.push_back(first);
      }
      if (!previous || previous->term != u.term) firsts.emplace_back(u.term, first);
      previous = &u;
    }
    // Pins joined by fixed unrouted wires are joined at no length.
    for (const auto& [t, cell] : firsts) {
      clique_set group;
      collect_connected_terms(t, &group);
      for (term_typ* m = group.first(); m; m = group.next()) {
        if (m == t) continue;
        for (const auto& [t2, cell2] : firsts)
          if (t2 == m && cell2 != cell) g.cell(cell).vlinks.push_back(cell2);
      }
    }
  }
  int64_t length = steiner_length(g);
  // Edge deletion is a heuristic and can end longer than a spanning tree of
  // the pins; the estimate never exceeds that tree.
  if (!ic) {
    length = std::min(length, spanning_tree_length(pins.size(), [&](size_t a, size_t b) {
      return std::llabs(int64_t{pins[a]->x} - pins[b]->x) + std::llabs(int64_t{pins[a]->y} - pins[b]->y);
    }));
  } else {
    // Shapes of one terminal, or of pins joined by fixed connections, are one node.
    std::vector<int> group(used.size());
    // A shape takes the group of the earliest shape it is joined to, and distances within a group
    // are 0, so the spanning tree crosses existing connections free of charge.
    for (size_t i = 0; i < used.size(); ++i) {
      group[i] = static_cast<int>(i);
      clique_set joined;
      collect_connected_terms(used[i].term, &joined);
      for (size_t j = 0; j < i; ++j)
        if (joined.contains(used[j].term)) {
          group[i] = group[j];
          break;
        }
    }
    length = std::min(length, spanning_tree_length(used.size(), [&](size_t a, size_t b) {
      return group[a] == group[b] ? int64_t{0} : gap(used[a].shape, used[b].shape);
    }));
  }
  return clamp32(length);
}

// ---------------------------------------------------------------------------
// Net lengths

int32_t net_manhattan_length(net_typ* net, bool refresh_super_wires) {
  if (!net) return 0;
  if (refresh_super_wires && !busy_repaint_active) build_super(net);
  bool many_pins = false;
  // The quick test spares most of the counting; the loop then counts just the terminals that
  // counts_as_pin accepts, and more than 20 of them rule out the guide moving below.
  if (!net->isPower() && net->hasMorePinsThan(20)) {
    int pins = 0;
    for (term_typ* t = net->first_term; t; t = t->pterm) pins += counts_as_pin(t);
    many_pins = pins > 20;
  }
  if (net->isPower()) return clamp32(sum_guide_distances(net));
  if (is_ic_mode()) {
    // A single guide has just one pair of ends to measure, so no tree is built.
    const int32_t length = net->first_guides && !net->first_guides->next
                               ? guide_distance(net->first_guides->from, net->first_guides->to)
                               : RST_manhattan(net);
    // A negative result means that the grid was too large, and control goes on to the guide sums.
    if (length >= 0) return length;
  }
  if (!new_man_on || many_pins) return clamp32(sum_guide_distances(net));

  // Guides between pins are measured as they are; the others are first
  // moved to the pins their wiring reaches.
  std::vector<guide_typ*> marked;
  int64_t sum = 0;
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    if ((g->flags & guide_flags::kComponentOrder) || (term_is_pin_like(g->from) && term_is_pin_like(g->to)))
      sum += guide_distance(g->from, g->to);
    else
      marked.push_back(g);
  }
  if (!marked.empty()) {
    // The subnet numbers are overwritten from here on, which is why number_net_islands runs once
    // the guides have been moved.
    for (term_typ* t = net->first_term; t; t = t->pterm) t->subnet = -1;
    int counter = 0;
    std::vector<guide_typ*> rest;
    for (guide_typ* g : marked) {
      // Guides with one pin-like end go first and the rest follow, both sharing one counter. The
      // distance is taken after the move, from the ends the guide then has, and a guide whose move
      // returns false adds nothing.
      if (g->from != g->to && (term_is_pin_like(g->from) || term_is_pin_like(g->to))) {
        if (move_guide_to_far_pins(g, &counter)) sum += guide_distance(g->from, g->to);
      } else {
        rest.push_back(g);
      }
    }
    for (guide_typ* g : rest)
      if (move_guide_to_far_pins(g, &counter)) sum += guide_distance(g->from, g->to);
    number_net_islands(net);
  }
  return clamp32(sum);
}

int32_t compute_net_length(net_typ* net, int32_t* out_length, bool skip_flagged, double* out_euclidean) {
  if (!net) return 0;
  int32_t length = 0;
  // Power nets take this branch even when a Euclidean output is asked for, and that output is then
  // left untouched.
  if (net->isPower() || (!skip_flagged && !out_euclidean)) {
    net->connection_count = static_cast<int16_t>(count_net_connections(net, false));
    // Passing false means the super wires are not rebuilt here, so the length rests on them as the
    // caller left them.
    length = net_manhattan_length(net, false);
  } else {
    build_super(net);
    int64_t sum = 0;
    int summed = 0;
    bool capped = false;
    for (guide_typ* g = net->first_guides; g; g = g->next) {
      if (skip_length_totals(g) || (skip_flagged && (g->flags & guide_flags::kExcluded))) continue;
      sum += guide_length(g);
      ++summed;
      // The sum is kept in 64 bits and the loop stops as soon as it passes the 32-bit range. The
      // result is then INT32_MAX, and the Euclidean total covers just the guides before that
      // point.
      if (sum > INT32_MAX) {
        capped = true;
        break;
      }
      if (out_euclidean && g->from && g->to)
        *out_euclidean += std::hypot(static_cast<double>(g->from->x) - g->to->x, static_cast<double>(g->from->y) - g->to->y);
    }
    length = capped ? INT32_MAX : static_cast<int32_t>(sum);
    // The stored count is replaced only when no flagged guides were filtered out and the loop ran
    // to its end; otherwise the previous count stays.
    if (!skip_flagged && !capped) net->connection_count = static_cast<int16_t>(std::min(summed, static_cast<int>(kNetCountLimit)));
  }
  net->manhattan_length = length;
  if (out_length) *out_length = length;
  return length;
}
