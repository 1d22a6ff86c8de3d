/*
 * Plans the paired connections of a group of nets and makes the guides and wires that carry them.
 * The pair ends of the members are first matched into rows, one terminal per member, and the
 * complete rows are then joined to each other as if each were a single pin; every join becomes one
 * guide per member, tied together as a pair. Terminals outside the complete rows are linked to
 * placed ones afterwards. All these steps share one static table of terminal rows, so plannings
 * cannot overlap, and the table must be cleared before its terminals are freed. The guide
 * functions at the end also serve to remake wires, or to release a plan, without matching again.
 */
#include "checks/pair_planning.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "checks/pair_groups.h"
#include "database/breakup.h"
#include "database/daisy.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/pair_rules.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Rows are scratch values of one planning: kept beside the terminals, not
// in them, and forgotten when the planning resets them.
std::unordered_map<const term_typ*, int>& row_table() {
  static std::unordered_map<const term_typ*, int> rows;
  return rows;
}

bool live_wire(const wire_typ* w) { return w && w->state() != WIRE_HIDDEN && w->state() != WIRE_DELETED; }

template <typename F>
void for_pair_ends(const net_typ* net, F f) {
  if (!net) return;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (term_is_pin_like(t)) f(t);
}

// A pin of a component placed off the design is no place to pair at.
bool off_design(const term_typ* t) {
  if (!t->isPinOrSmd() || !t->component()) return false;
  const design_box b = pcb_boundary_box();
  // A boundary without width or height cannot judge a place, so no pin counts as off the design
  // then.
  if (b.xlo >= b.xhi || b.ylo >= b.yhi) return false;
  return t->x < b.xlo || t->x > b.xhi || t->y < b.ylo || t->y > b.yhi;
}

term_typ* column_cell(const cell_matrix_typ* m, int column, int row) {
  return static_cast<term_typ*>(cell_at(m, column, row));
}

// Keeps the matrix and the row table in step. The cell that t held before is not cleared: a caller
// that moves a terminal must empty or refill it.
void place_in_row(cell_matrix_typ* m, int column, int row, term_typ* t) {
  set_cell(m, column, row, t);
  dp_set_terminal_row(t, row);
}

// The fill pass's choice: the nearest pair end within the limit, node kind
// of t first, without the component condition of the matching.
term_typ* nearest_pair_end(const term_typ* t, const net_typ* net, int64_t limit, bool unplaced_only) {
  term_typ* best = nullptr;
  for_pair_ends(net, [&](term_typ* q) {
    if (off_design(q) || (unplaced_only && dp_pair_row(q) != -1)) return;
    // The limit itself is already too far.
    if (manhattan_distance(t, q) >= limit) return;
    if (!best) {
      best = q;
      return;
    }
    const bool q_kind = q->node() == t->node();
    const bool s_kind = best->node() == t->node();
    if (q_kind != s_kind ? q_kind : dp_compare_by_distance(t, best, q) == 1) best = q;
  });
  return best;
}

// The terminals that routed wiring joins to t, spreading only through
// terminals that are not pair ends.
std::unordered_set<const term_typ*> routed_reach(term_typ* t) {
  std::unordered_set<const term_typ*> seen{t};
  std::vector<term_typ*> stack{t};
  while (!stack.empty()) {
    term_typ* at = stack.back();
    stack.pop_back();
    // Another pair end is reached but not passed: with pins A, B and C wired in line, A reaches B
    // and not C. The start is exempt, or nothing would be found from a pin.
    if (at != t && term_is_pin_like(at)) continue;
    for (link_typ* l = at->rebuildLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      // A wire without a shape is not routed yet and joins nothing here.
      if (!live_wire(w) || !w->shape) continue;
      term_typ* other = w->otherEnd(at);
      if (other && seen.insert(other).second) stack.push_back(other);
    }
  }
  return seen;
}

}  // namespace

int dp_pair_row(const term_typ* t) {
  const auto& rows = row_table();
  const auto it = rows.find(t);
  return it == rows.end() ? -1 : it->second;
}

void dp_set_terminal_row(term_typ* t, int row) {
  if (!t) return;
  // Row -1 is held as a missing entry, so a terminal taken out reads the same as one never placed.
  // Row -2 is stored, and marks an end that dp_link_leftover_terminals has dealt with.
  if (row == -1) row_table().erase(t);
  else row_table()[t] = row;
}

void dp_set_group_rows(const dp_group_typ* group, int value) {
  // Rows live for one planning of one group: a reset forgets every row, so
  // no row outlives its terminal (a new terminal may take its address).
  if (value == -1 || value == 0) {
    // This empties the table for every group, and dp_pair_row answers -1 afterwards even when 0
    // was asked for.
    row_table().clear();
    return;
  }
  if (!group) return;
  for (int i = 0; i < group->member_count; ++i)
    for_pair_ends(group->members[i], [&](term_typ* t) { dp_set_terminal_row(t, value); });
}

int dp_compare_by_distance(const term_typ* t, const term_typ* a, const term_typ* b) {
  if (!t || !a || !b) return 0;
  int64_t da = manhattan_distance(t, a);
  int64_t db = manhattan_distance(t, b);
  const bool sa = layer_ranges_overlap(t, a);
  const bool sb = layer_ranges_overlap(t, b);
  // A candidate that alone shares a layer with t counts at a third of its distance: a at 900 on a
  // shared layer becomes 300 and beats b at 400. When both or neither share one, the plain
  // distances decide.
  if (sa && !sb) da /= 3;
  if (sb && !sa) db /= 3;
  return da < db ? -1 : da > db ? 1 : 0;
}

// Ranks candidates for the row of p: the component must be p's, then the same node kind wins, then
// the smaller weighted distance. On a tie the present candidate s stays, so the order of the
// terminal list matters.
bool dp_better_row_candidate(const term_typ* p, const term_typ* s, const term_typ* q) {
  if (!p || !q || p->component() != q->component()) return false;
  if (!s) return true;
  const bool q_kind = q->node() == p->node();
  const bool s_kind = s->node() == p->node();
  if (q_kind == s_kind) return dp_compare_by_distance(p, s, q) == 1;
  return q_kind;
}

// Builds the matrix with a column per member and a row per pair end of the reference net, the
// first member with the most pair ends. One pass matches terminals on the same component, a second
// fills empty cells by distance. The caller owns the matrix and frees it with free_cell_matrix;
// null means that fewer than two rows could be completed.
cell_matrix_typ* dp_match_terminal_rows(dp_group_typ* group, int32_t limit_in) {
  if (!group || group->member_count < 1) return nullptr;
  const int columns = group->member_count;
  int ref = -1;
  int ref_count = 0;
  bool any = false;
  int64_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  auto grow = [&](int64_t x, int64_t y) {
    if (!any) xlo = xhi = x, ylo = yhi = y;
    xlo = std::min(xlo, x), xhi = std::max(xhi, x), ylo = std::min(ylo, y), yhi = std::max(yhi, y);
    any = true;
  };
  for (int i = 0; i < columns; ++i) {
    const int n = dp_count_pair_ends(group->members[i]);
    if (n > ref_count) ref = i, ref_count = n;
    if (n == 0) grow(0, 0);
    for_pair_ends(group->members[i], [&](term_typ* t) { grow(t->x, t->y); });
  }
  if (ref_count <= 1) return nullptr;
  cell_matrix_typ* m = new_cell_matrix(0, nullptr, columns, ref_count);
  // The limit grows with the spread of the pins: a box of 6000 by 2000 with 4 reference ends gives
  // 6000 / 4 = 1500, which replaces a smaller limit_in.
  const int64_t limit = std::max<int64_t>(limit_in, std::max(xhi - xlo, yhi - ylo) / ref_count);
  dp_set_group_rows(group, -1);

  int rows = 0;
  for_pair_ends(group->members[ref], [&](term_typ* t) {
    if (dp_pair_row(t) == -1) place_in_row(m, ref, rows++, t);
  });

  for (int k = 0; k < rows; ++k) {
    term_typ* p = column_cell(m, ref, k);
    for (int l = 0; l < columns; ++l) {
      if (l == ref) continue;
      // s is the best candidate whether placed or not, r the best one without a row. They differ
      // when an earlier row already took s.
      term_typ* s = nullptr;
      term_typ* r = nullptr;
      for_pair_ends(group->members[l], [&](term_typ* q) {
        const bool unplaced = dp_pair_row(q) == -1;
        if (dp_better_row_candidate(p, s, q)) {
          s = q;
          if (unplaced) r = q;
        } else if (unplaced && dp_better_row_candidate(p, r, q)) {
          r = q;
        }
      });
      if (!s) continue;
      if (!r) {
        // Every good candidate is taken: s moves here only when this row's
        // reference is strictly nearer to it than its present row's.
        const int row_m = dp_pair_row(s);
        if (row_m < 0 || dp_compare_by_distance(s, p, column_cell(m, ref, row_m)) != -1) continue;
        // The row that loses s is left with an empty cell, which the fill pass below may close. If
        // it does not, that row is incomplete and takes no part in the joins.
        set_cell(m, l, row_m, nullptr);
        place_in_row(m, l, k, s);
      } else if (r != s) {
        const int row_m = dp_pair_row(s);
        const term_typ* ref_m = column_cell(m, ref, row_m);
        // Trades places when that shortens the sum: with p to s 10, the other reference to r 30, p
        // to r 50 and the other reference to s 5, 40 is less than 55, so s moves to this row and r
        // takes over its old one.
        if (row_m >= 0 && ref_m && manhattan_distance(p, s) + manhattan_distance(ref_m, r) < manhattan_distance(p, r) + manhattan_distance(ref_m, s)) {
          place_in_row(m, l, row_m, r);
          place_in_row(m, l, k, s);
        } else {
          place_in_row(m, l, k, r);
        }
      } else {
        place_in_row(m, l, k, r);
      }
    }
  }

  if (limit > 0) {
    for (int k = 0; k < rows; ++k) {
      term_typ* p = column_cell(m, ref, k);
      for (int l = 0; l < columns; ++l) {
        if (column_cell(m, l, k)) continue;
        term_typ* q = nearest_pair_end(p, group->members[l], limit, true);
        if (!q) continue;
        // Looks back from q so that this row does not take a terminal that belongs to a nearer
        // reference. It may still take q when that reference's cell in this column is empty, or
        // holds a terminal of the reference's own component.
        const term_typ* back = nearest_pair_end(q, p->net(), limit, false);
        bool take = !back || back == p;
        if (!take && dp_pair_row(back) >= 0) {
          const term_typ* there = column_cell(m, l, dp_pair_row(back));
          take = !there || there->component() == back->component();
        }
        if (take) place_in_row(m, l, k, q);
      }
    }
  }

  int complete = 0;
  for (int k = 0; k < rows; ++k) {
    bool whole = true;
    for (int l = 0; l < columns && whole; ++l) whole = column_cell(m, l, k) != nullptr;
    complete += whole;
  }
  // A single complete row has no other row to be joined to, so the matching counts as failed and
  // leaves no rows behind.
  if (complete < 2) {
    free_cell_matrix(m);
    dp_set_group_rows(group, -1);
    return nullptr;
  }
  return m;
}

// ---------------------------------------------------------------------------
// Pin groups

namespace {

// One complete row of the matrix, treated by the plan as a single pin whose box spans the
// terminals of all members.
struct row_record {
  int matrix_row = 0;
  int group = -1;  // -1 none, -2 excluded
  // The joins this row takes part in. The chain builders read it to keep a row at two joins at
  // most.
  int uses = 0;
  // One of the bits 1, 2 and 4, so that join_rows_by_role can test it against a mask; 2 is what a
  // row has when no pin says otherwise.
  int role = 2;
  int64_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  bool weak = false, strong = false;
};

// What is known about joining two rows. The counts add up over the members, so a join present in
// both nets of a pair counts 2.
struct row_pair {
  bool chosen = false;
  int guides = 0;
  int wired = 0;
  int weak = 0;
  int strong = 0;
  int64_t separation = 0;
};

// Joins the complete rows into pin groups. Rows are the nodes and cells_ holds one entry for each
// pair of rows; a pin group is a set of rows already connected, and a join is normally picked only
// between different groups, which keeps loops out. The matrix stays the caller's.
class pin_group_plan {
 public:
  pin_group_plan(dp_group_typ* group, cell_matrix_typ* matrix) : group_(group), m_(matrix) {}

  int run();

 private:
  int n() const { return static_cast<int>(rows_.size()); }
  // Stores the lower triangle only, in either argument order: cell(2, 5) becomes 5 * 4 / 2 + 2 =
  // entry 12. The two rows must differ, since cell(2, 2) would land on entry 3, which belongs to
  // rows 3 and 0.
  row_pair& cell(int a, int b) {
    if (a < b) std::swap(a, b);
    return cells_[static_cast<size_t>(a) * (a - 1) / 2 + b];
  }
  term_typ* term(int member, int row) { return column_cell(m_, member, rows_[row].matrix_row); }

  void build_rows();
  void reset_cells();
  void collect_links(net_typ* net, std::vector<std::pair<int, int>>& links);
  void count_wired_pairs(net_typ* net);
  void via_discount(net_typ* net);
  template <typename Filter>
  std::pair<int, int> pick_best(Filter filter);
  template <typename Filter>
  bool pick_and_join(Filter filter);
  void choose(int i, int k);
  int count_role(int role) const;
  std::vector<int> rows_of_role(int role) const;
  void grow_chains(std::vector<int>& ends, std::vector<int>& steps, int role);
  void join_ends_to_source(const std::vector<int>& ends, int source);
  int chain_mid_driven();
  int chain_balanced();
  void reset_for_roles();
  void join_rows();
  void join_rows_by_role(int mask);
  void merge(int i, int j);
  void apply_marks(int r);
  void break_loops();
  void recolour(int from, int number);
  int make_connections();

  dp_group_typ* group_;
  cell_matrix_typ* m_;
  std::vector<row_record> rows_;
  std::vector<row_pair> cells_;
  // For each member, the pairs of rows that its guides or fixed connections already link;
  // break_loops goes through them.
  std::vector<std::vector<std::pair<int, int>>> links_;
  int next_group_ = 0;
};

void pin_group_plan::build_rows() {
  const int columns = cell_matrix_columns(m_);
  for (int k = 0; k < cell_matrix_rows(m_); ++k) {
    bool whole = true;
    for (int l = 0; l < columns && whole; ++l) whole = column_cell(m_, l, k) != nullptr;
    // Terminals of an incomplete row get no row number and are linked later as leftovers.
    if (!whole) continue;
    row_record r;
    r.matrix_row = k;
    bool first = true;
    for (int l = 0; l < columns; ++l) {
      term_typ* t = column_cell(m_, l, k);
      if (first) r.xlo = r.xhi = t->x, r.ylo = r.yhi = t->y, first = false;
      r.xlo = std::min<int64_t>(r.xlo, t->x), r.xhi = std::max<int64_t>(r.xhi, t->x);
      r.ylo = std::min<int64_t>(r.ylo, t->y), r.yhi = std::max<int64_t>(r.yhi, t->y);
      if (t->isPinOrSmd() && pin_role(t) != 2) r.role = pin_role(t);
      // The record is added after this loop, so n() is already the index it will have. From here
      // on a terminal's row means this index and not the matrix row.
      dp_set_terminal_row(t, n());
    }
    rows_.push_back(r);
  }
  cells_.assign(static_cast<size_t>(n()) * (n() > 0 ? n() - 1 : 0) / 2, row_pair{});
}

// Clears the joins and pin groups and measures the separations from the boxes again. The counts
// gathered by collect_links stay, so the joining can start over without reading the nets again.
void pin_group_plan::reset_cells() {
  for (int i = 1; i < n(); ++i)
    for (int k = 0; k < i; ++k) {
      row_pair& c = cell(i, k);
      c.chosen = false;
      // The gap between the boxes along x, zero when they overlap: 0 to 10 against 30 to 40 gives
      // 20.
      const int64_t dx = std::max<int64_t>(0, std::max(rows_[k].xlo - rows_[i].xhi, rows_[i].xlo - rows_[k].xhi));
      const int64_t dy = std::max<int64_t>(0, std::max(rows_[k].ylo - rows_[i].yhi, rows_[i].ylo - rows_[k].yhi));
      c.separation = dx + dy;
    }
  for (row_record& r : rows_) r.group = -1, r.uses = 0;
}

void pin_group_plan::collect_links(net_typ* net, std::vector<std::pair<int, int>>& links) {
  net->rebuildTermLinks();
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    const int a = dp_pair_row(g->from), b = dp_pair_row(g->to);
    if (a < 0 || b < 0 || a == b) continue;
    ++cell(a, b).guides;
    links.emplace_back(a, b);
  }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    // Fixed connections without a shape count like guides, except weak and strong joins, which are
    // counted apart because pick_best must not join those rows again.
    if (!live_wire(w) || !w->fixed() || w->shape) continue;
    if (!term_is_pin_like(w->from) || !term_is_pin_like(w->to)) continue;
    const int a = dp_pair_row(w->from), b = dp_pair_row(w->to);
    if (a < 0 || b < 0 || a == b) continue;
    if (w->joinType() == JOIN_WEAK) {
      ++cell(a, b).weak;
      rows_[a].weak = rows_[b].weak = true;
    } else if (w->joinType() == JOIN_STRONG) {
      ++cell(a, b).strong;
      rows_[a].strong = rows_[b].strong = true;
    } else {
      ++cell(a, b).guides;
      links.emplace_back(a, b);
    }
  }
  count_wired_pairs(net);
  via_discount(net);
}

// A row whose pin already reaches a via through its wiring is cheaper to
// join: the via lets its connections change layers.
void pin_group_plan::via_discount(net_typ* net) {
  for_pair_ends(net, [&](term_typ* p) {
    const int a = dp_pair_row(p);
    if (a < 0) return;
    bool via = false;
    for (const term_typ* t : routed_reach(p)) via = via || t->isVia();
    if (!via) return;
    // Applied once for every pin that reaches a via, so two members can cut the same separation
    // twice: 600 becomes 500, then 415, as the division drops the remainder.
    for (int o = 0; o < n(); ++o)
      if (o != a) cell(a, o).separation = cell(a, o).separation / 6 * 5;
  });
}

void pin_group_plan::count_wired_pairs(net_typ* net) {
  std::unordered_set<const term_typ*> finished;
  for_pair_ends(net, [&](term_typ* p) {
    // A pin that had its turn is skipped as the far end later, so two pins wired together count
    // once and not from both sides.
    finished.insert(p);
    const int a = dp_pair_row(p);
    if (a < 0) return;
    const auto reached = routed_reach(p);
    for_pair_ends(net, [&](term_typ* r) {
      const int b = dp_pair_row(r);
      if (r != p && b >= 0 && b != a && !finished.count(r) && reached.count(r)) ++cell(a, b).wired;
    });
  });
}

template <typename Filter>
std::pair<int, int> pin_group_plan::pick_best(Filter filter) {
  int bi = -1, bk = -1;
  for (int i = 1; i < n(); ++i)
    for (int k = 0; k < i; ++k) {
      const row_pair& c = cell(i, k);
      // A weak or strong join already exists as a fixed connection and needs no planned one.
      if (c.chosen || c.weak || c.strong) continue;
      const int gi = rows_[i].group, gk = rows_[k].group;
      if ((gi != -1 && gi == gk) || gi == -2 || gk == -2 || !filter(i, k)) continue;
      if (bi >= 0) {
        const row_pair& b = cell(bi, bk);
        // Existing guides outweigh wiring, and wiring outweighs distance: a pair with 2 guides at
        // 900 beats one with 1 guide at 100. On a full tie the pair found first stays.
        const bool better = c.guides != b.guides   ? c.guides > b.guides
                            : c.wired != b.wired   ? c.wired > b.wired
                                                   : c.separation < b.separation;
        if (!better) continue;
      }
      bi = i, bk = k;
    }
  return {bi, bk};
}

// Tests nothing itself: a caller that did not get the rows from pick_best must make sure they are
// not joined yet, or the uses are counted twice.
void pin_group_plan::choose(int i, int k) {
  cell(i, k).chosen = true;
  ++rows_[i].uses, ++rows_[k].uses;
  merge(i, k);
}

template <typename Filter>
bool pin_group_plan::pick_and_join(Filter filter) {
  const auto [i, k] = pick_best(filter);
  if (i < 0) return false;
  choose(i, k);
  return true;
}

int pin_group_plan::count_role(int role) const {
  int c = 0;
  for (const row_record& r : rows_) c += r.role == role;
  return c;
}

std::vector<int> pin_group_plan::rows_of_role(int role) const {
  std::vector<int> out;
  for (int r = 0; r < n(); ++r)
    if (rows_[r].role == role) out.push_back(r);
  return out;
}

// Every chain end takes its turn: an end may step on only when it has
// stepped as often as the turn count, so the chains grow evenly.
void pin_group_plan::grow_chains(std::vector<int>& ends, std::vector<int>& steps, int role) {
  int turn = 0;
  int picks = 0;
  auto end_at = [&](int row) {
    for (size_t e = 0; e < ends.size(); ++e)
      if (ends[e] == row && steps[e] == turn) return static_cast<int>(e);
    return -1;
  };
  auto takes = [&](int row) { return rows_[row].uses == 0 && (role == 0 || rows_[row].role == role); };
  for (;;) {
    const auto [i, k] = pick_best([&](int a, int b) {
      return (end_at(a) >= 0 && takes(b)) || (end_at(b) >= 0 && takes(a));
    });
    if (i < 0) return;
    // pick_best returns the higher row first, so either of the two may be the chain end that
    // steps.
    const int e = end_at(i) >= 0 && takes(k) ? end_at(i) : end_at(k);
    ends[e] = ends[e] == i ? k : i;
    ++steps[e];
    choose(i, k);
    // With two ends, the first two picks belong to turn 0 and the third to turn 1. When one end
    // finds no row to step to, the others may not run ahead and the growth stops.
    if (++picks % static_cast<int>(ends.size()) == 0) ++turn;
  }
}

void pin_group_plan::join_ends_to_source(const std::vector<int>& ends, int source) {
  // The ends are the rows where grow_chains left them, not the terminators they started from.
  for (int e : ends)
    if (e != source && !cell(e, source).chosen) choose(e, source);
}

// Grows a chain of loads from each of exactly two terminator rows and lets them meet at the source
// rows. Any result but 0 means that the roles do not allow it, and run then joins by role instead.
int pin_group_plan::chain_mid_driven() {
  std::vector<int> ends = rows_of_role(4);
  if (ends.size() != 2) return 1;
  const std::vector<int> sources = rows_of_role(1);
  if (sources.empty()) return 2;
  std::vector<int> steps(ends.size(), 0);
  grow_chains(ends, steps, 2);
  if (sources.size() == 1) {
    join_ends_to_source(ends, sources.front());
  } else {
    // grow_chains starts its turn count at 0 again, and an end may step only when its own count
    // equals the turn.
    std::fill(steps.begin(), steps.end(), 0);
    grow_chains(ends, steps, 1);
    join_rows_by_role(1);
  }
  return 0;
}

// Grows load chains from two or more terminator rows and ends them all at one source row, with the
// other sources chained to it. On a nonzero result joins may already be chosen, which
// reset_for_roles clears.
int pin_group_plan::chain_balanced() {
  std::vector<int> ends = rows_of_role(4);
  if (ends.size() < 2) return 7;
  if (count_role(1) < 1) return 8;
  std::vector<int> steps(ends.size(), 0);
  grow_chains(ends, steps, 2);
  auto ends_here = [&](int row) { return std::find(ends.begin(), ends.end(), row) != ends.end(); };
  const auto [i, k] = pick_best([&](int a, int b) {
    return (ends_here(a) && rows_[b].uses == 0 && rows_[b].role == 1) ||
           (ends_here(b) && rows_[a].uses == 0 && rows_[a].role == 1);
  });
  if (i < 0) return 11;
  const int source = ends_here(i) && rows_[k].role == 1 && rows_[k].uses == 0 ? k : i;
  // The picked source keeps room for the chain ends it is still to take.
  ++rows_[source].uses;
  // A row with two uses is refused here, so the extra use leaves the picked source a single join
  // to another source.
  join_rows_by_role(1);
  --rows_[source].uses;
  join_ends_to_source(ends, source);
  return 0;
}

void pin_group_plan::reset_for_roles() {
  reset_cells();
  // Weak and strong joins take up places in a chain too, so each one counts as a use of both its
  // rows.
  for (int i = 1; i < n(); ++i)
    for (int k = 0; k < i; ++k)
      if (cell(i, k).weak || cell(i, k).strong) ++rows_[i].uses, ++rows_[k].uses;
  next_group_ = 0;
}

void pin_group_plan::join_rows() {
  // Joining n rows without loops takes n - 1 joins: 5 rows need 4.
  for (int step = 1; step < n(); ++step)
    if (!pick_and_join([](int, int) { return true; })) break;
}

// At most two joins per row: the rows make chains, whose ends the role
// mask picks (0: any row).
void pin_group_plan::join_rows_by_role(int mask) {
  auto filter = [&](int i, int k) {
    if (rows_[i].uses > 1 || rows_[k].uses > 1) return false;
    if (mask == 0) return true;
    if (!(rows_[i].role & mask) || !(rows_[k].role & mask)) return false;
    // With every role allowed, one side must still be a load, so a source is not joined straight
    // to a terminator in this round.
    return mask != 7 || rows_[i].role == 2 || rows_[k].role == 2;
  };
  for (int step = 1; step < n(); ++step)
    if (!pick_and_join(filter)) break;
}

// Passes on the new pin group of row r to its fixed partners. A strong partner enters the same
// group, while a weak partner is set to -2 and pick_best leaves it out from then on. When both
// joins exist, the strong one decides.
void pin_group_plan::apply_marks(int r) {
  for (int o = 0; o < n(); ++o) {
    if (o == r) continue;
    const row_pair& c = cell(r, o);
    if (rows_[r].weak && c.weak) {
      if (trace_output_on && rows_[o].group >= 0) out_printf("## Weak pinGroup has already been used.\n");
      rows_[o].group = -2;
    }
    if (rows_[r].strong && c.strong) {
      if (trace_output_on && rows_[o].group >= 0) out_printf("## Strong pinGroup has already been used.\n");
      rows_[o].group = rows_[r].group;
    }
  }
}

void pin_group_plan::merge(int i, int j) {
  const int gi = rows_[i].group, gj = rows_[j].group;
  if (gi == -1 && gj != -1) {
    rows_[i].group = gj;
    apply_marks(i);
  } else if (gi == -1 && gj == -1) {
    rows_[i].group = rows_[j].group = next_group_++;
    apply_marks(i);
    apply_marks(j);
  } else if (gj == -1) {
    rows_[j].group = gi;
    apply_marks(j);
  } else if (gi != gj) {
    // The lower number survives: when groups 3 and 1 meet, every row of 3 goes over to 1.
    const int high = std::max(gi, gj), low = std::min(gi, gj);
    for (int r = 0; r < n(); ++r)
      if (rows_[r].group == high) {
        rows_[r].group = low;
        apply_marks(r);
      }
  }
}

// Gives a new number to the rows that chosen joins still connect to the start row. The join being
// cut must be cleared first, and the number must differ from the old one, or the walk would not
// end.
void pin_group_plan::recolour(int from, int number) {
  std::vector<int> stack{from};
  const int old = rows_[from].group;
  rows_[from].group = number;
  while (!stack.empty()) {
    const int r = stack.back();
    stack.pop_back();
    for (int o = 0; o < n(); ++o)
      if (o != r && cell(r, o).chosen && rows_[o].group == old && old >= 0) {
        rows_[o].group = number;
        stack.push_back(o);
      }
  }
}

// An existing guide between two rows that the joins put in one pin group
// without joining them would close a loop: the weakest join of that pin
// group gives way.
void pin_group_plan::break_loops() {
  // Group numbers made from here on must lie above those in use, or a split-off part would merge
  // with another pin group.
  for (const row_record& r : rows_) next_group_ = std::max(next_group_, r.group + 1);
  for (const auto& links : links_)
    for (const auto& [a, b] : links)
      while (!cell(a, b).chosen && rows_[a].group >= 0 && rows_[a].group == rows_[b].group) {
        const int g = rows_[a].group;
        int pi = -1, pk = -1;
        for (int i = 1; i < n(); ++i)
          for (int k = 0; k < i; ++k) {
            const row_pair& c = cell(i, k);
            // A join without any guide behind it is not given up. When no other join is left to
            // cut, the link is left as it is.
            if (!c.chosen || c.guides < 1 || rows_[i].group != g || rows_[k].group != g) continue;
            if (pi >= 0) {
              const row_pair& p = cell(pi, pk);
              const bool better = c.guides != p.guides ? c.guides < p.guides
                                  : c.wired != p.wired ? c.wired < p.wired
                                                       : c.separation < p.separation;
              if (!better) continue;
            }
            pi = i, pk = k;
          }
        if (pi < 0) break;
        cell(pi, pk).chosen = false;
        // The rows on the side of pk become a pin group of their own, and the rest keep the old
        // number.
        recolour(pk, next_group_++);
      }
}

int pin_group_plan::make_connections() {
  const int members = group_->member_count;
  int made = 0;
  std::vector<guide_typ*> guides(static_cast<size_t>(members));
  for (int i = 1; i < n(); ++i)
    for (int k = 0; k < i; ++k) {
      const row_pair& c = cell(i, k);
      if (!c.chosen) continue;
      // When the wired count equals the number of members, the guides are made without asking for
      // wires. With two members, a count of 1 still asks for both.
      for (int j = 0; j < members; ++j) guides[j] = dp_make_pair_guide(term(j, k), term(j, i), c.wired != members);
      dp_pair_typ* pair = dp_make_pair(guides.data(), members);
      pair->default_gap = group_->default_gap;
      if (group_->layer_gaps) {
        // Each pair gets its own copy, since the group's array is deleted when the group is
        // dissolved.
        pair->layer_gaps = new int32_t[static_cast<size_t>(design_layer_count) + 1];
        std::copy(group_->layer_gaps, group_->layer_gaps + design_layer_count + 1, pair->layer_gaps);
      }
      ++made;
    }
  return made;
}

int pin_group_plan::run() {
  bool daisy = false;
  int daisy_type = DAISY_SIMPLE;
  for (int i = 0; i < group_->member_count; ++i)
    if (net_junction_type(group_->members[i]) == REORDER_DAISY) {
      daisy = true;
      // The last member with one of these two types decides for the whole group.
      if (const int t = net_daisy_type(group_->members[i]); t == DAISY_MID_DRIVEN || t == DAISY_BALANCED)
        daisy_type = t;
    }
  // Drops the numbers given by the matching before build_rows hands out its own. The links can be
  // collected only after that, as they are looked up by row.
  dp_set_group_rows(group_, -1);
  build_rows();
  reset_cells();
  links_.assign(static_cast<size_t>(group_->member_count), {});
  for (int i = 0; i < group_->member_count; ++i) collect_links(group_->members[i], links_[i]);
  next_group_ = 0;
  if (!daisy) {
    join_rows();
  } else {
    // The value -1 stands for a plain daisy chain, which goes straight to the joins by role.
    const int chained = daisy_type == DAISY_MID_DRIVEN ? chain_mid_driven()
                        : daisy_type == DAISY_BALANCED ? chain_balanced()
                                                       : -1;
    if (chained != 0) {
      // No chain fits the roles (or none was asked for): chains by role,
      // sources first, then loads, terminators, loads between the rest,
      // and whatever is left.
      reset_for_roles();
      for (int mask : {1, 2, 4, 7, 0}) join_rows_by_role(mask);
    }
  }
  break_loops();
  return make_connections();
}

}  // namespace

int dp_plan_pin_groups(dp_group_typ* group, cell_matrix_typ* matrix) {
  if (!group || !matrix) return 0;
  return pin_group_plan(group, matrix).run();
}

namespace {

// Prefers a terminal that a pair guide already links to t, even when another one is nearer. Null
// means that no other pair end of the net has a row.
term_typ* nearest_rowed_terminal(net_typ* net, term_typ* t) {
  term_typ* guided = nullptr;
  term_typ* any = nullptr;
  for_pair_ends(net, [&](term_typ* q) {
    if (q == t || dp_pair_row(q) < 0) return;
    if (!any || manhattan_distance(t, q) < manhattan_distance(t, any)) any = q;
    const guide_typ* g = find_guide(net, t, q);
    if (g && (g->pair_word & pair_guide_marks::kPairGuide) && (!guided || manhattan_distance(t, q) < manhattan_distance(t, guided)))
      guided = q;
  });
  return guided ? guided : any;
}

}  // namespace

int dp_link_leftover_terminals(dp_group_typ* group) {
  if (!group) return 0;
  int made = 0;
  for (int i = 0; i < group->member_count; ++i) {
    net_typ* net = group->members[i];
    if (!net) continue;
    // Gathered first, because the guides made below add wires to the list being walked.
    std::vector<wire_typ*> weak;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (live_wire(w) && w->fixed() && w->joinType() == JOIN_WEAK && !find_guide(net, w->from, w->to))
        weak.push_back(w);
    for (wire_typ* w : weak) {
      dp_make_pair_guide(w->from, w->to, true);
      if (dp_pair_row(w->from) < 0 && dp_pair_row(w->to) < 0) {
        term_typ* nf = nearest_rowed_terminal(net, w->from);
        term_typ* nt = nearest_rowed_terminal(net, w->to);
        // Two weakly joined ends without rows need one link to the placed terminals. If the
        // nearest one is 500 from the first end and 300 from the second, the second end gets it;
        // on a tie the first does.
        const bool to_nearer = nt && (!nf || manhattan_distance(w->to, nt) < manhattan_distance(w->from, nf));
        term_typ* end = to_nearer ? w->to : w->from;
        term_typ* rowed = to_nearer ? nt : nf;
        if (rowed) dp_make_pair_guide(end, rowed, true);
        // With -2 the ends are no longer picked up as leftovers below, nor taken as placed
        // terminals.
        dp_set_terminal_row(w->from, -2);
        dp_set_terminal_row(w->to, -2);
        made += 2;
      } else {
        for (term_typ* t : {w->from, w->to})
          if (dp_pair_row(t) < 0) dp_set_terminal_row(t, -2);
        ++made;
      }
    }
    std::vector<term_typ*> left;
    for_pair_ends(net, [&](term_typ* t) {
      if (dp_pair_row(t) == -1) left.push_back(t);
    });
    // A linked leftover keeps row -1, so the next one goes to a placed terminal too and not to
    // another leftover.
    for (term_typ* t : left)
      if (term_typ* rowed = nearest_rowed_terminal(net, t)) {
        dp_make_pair_guide(t, rowed, true);
        ++made;
      }
  }
  return made;
}

// ---------------------------------------------------------------------------
// Pair guides and their wires

guide_typ* dp_make_pair_guide(term_typ* a, term_typ* b, bool make_wire) {
  if (!a || !b || a == b || !a->net() || a->net() != b->net()) return nullptr;
  net_typ* net = a->net();
  if (trace_output_on) {
    if (a->node() == XYZ) out_printf("## Creating guide with XYZ termFrom (net=%s).\n", net_name(net));
    if (b->node() == XYZ) out_printf("## Creating guide with XYZ termTo (net=%s).\n", net_name(net));
  }
  guide_typ* g = find_guide(net, a, b);
  if (!g) {
    g = add_guide(net, a, b);
    // A guide that was already there keeps the marks it had, so one without kPlanned is not taken
    // for the planning's own when the plan is remade or released.
    g->pair_word |= pair_guide_marks::kPairGuide | pair_guide_marks::kPlanned;
  }
  if (make_wire) dp_make_guide_wire(g, true);
  return g;
}

wire_typ* dp_make_guide_wire(guide_typ* guide, bool force) {
  if (!guide || !guide->from || !guide->to) return nullptr;
  net_typ* net = guide_net(guide);
  wire_typ* w = find_wire_between(net, guide->from, guide->to);
  // A hidden or deleted wire cannot carry the connection, so a new one is made in its place.
  if (w && !live_wire(w)) w = nullptr;
  if (!w) {
    w = breakup_connect(net, guide->from, guide->to, false, true);
    if (!w) return nullptr;
    // A pair connection outlives the member's own breakup: that breakup
    // keeps guide wires and joins only what is left.
    w->marks |= wire_marks::kGuideWire;
    w->own_rule = guide->own_rule;
  } else if (!force && routed_reach(guide->from).count(guide->to)) {
    // The existing wire stays as it is, and the null keeps it out of the count in
    // dp_remake_pair_guide_wires.
    return nullptr;
  }
  if (net && (net->flags & net_flags::kSelected)) w->setSelectedMark(true);
  w->guide = guide;
  bool listed = false;
  // The guide's path lists a wire once, however often the wire is remade.
  for (link_typ* l = guide->path; l && !listed; l = l->next) listed = l->item == w;
  if (!listed) {
    link_typ* cell = new_link_cell(w);
    cell->next = guide->path;
    guide->path = cell;
  }
  return w;
}

int dp_drop_unpaired_guides(net_typ* net) {
  if (!net) return 0;
  // All pairs are undone before any guide is freed, so that no pair still refers to a freed guide.
  for (guide_typ* g = net->first_guides; g; g = g->next)
    if (g->pair) dp_destroy_guide_pair(g);
  // The connections the user asked for (from-tos, pin and component
  // orders) are the design's, not the planning's: they stay.
  constexpr uint32_t kWanted = guide_flags::kComponentOrder | guide_flags::kFromTo | guide_flags::kOrderLink;
  int freed = 0;
  for (guide_typ* g = net->first_guides; g;) {
    guide_typ* next = g->next;
    if (!(g->pair_word & pair_guide_marks::kPairGuide) && !(g->flags & kWanted)) {
      // Wires outlive the guide, so their links to it are cleared first.
      for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
        if (w->guide == g) w->guide = nullptr;
      guide_detach_and_free(g, net);
      ++freed;
    }
    g = next;
  }
  return freed;
}

int dp_remake_pair_guide_wires(net_typ* net) {
  if (!net) return 0;
  // Both marks are required: a pair guide read with the design keeps its connections untouched.
  constexpr uint32_t both = pair_guide_marks::kPairGuide | pair_guide_marks::kPlanned;
  int made = 0;
  for (guide_typ* g = net->first_guides; g; g = g->next)
    if ((g->pair_word & both) == both && dp_make_guide_wire(g, false)) ++made;
  return made;
}

bool dp_net_has_planned_guides(const net_typ* net) {
  if (!net) return false;
  for (const guide_typ* g = net->first_guides; g; g = g->next)
    if (g->pair_word & pair_guide_marks::kPlanned) return true;
  return false;
}

// Turns planned connections into plain ones. The guides stay and lose their marks, and their
// unrouted wires lose the mark that shields them from the net's own breakup. Pairs are undone on
// every guide, planned or not.
void dp_release_planned_guides(net_typ* net) {
  if (!net) return;
  constexpr uint32_t marks = pair_guide_marks::kPairGuide | pair_guide_marks::kPlanned;
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    if (g->pair) dp_destroy_guide_pair(g);
    if (!(g->pair_word & pair_guide_marks::kPlanned)) continue;
    g->pair_word &= ~marks;
    for (link_typ* l = g->path; l; l = l->next)
      if (auto* w = static_cast<wire_typ*>(l->item); w && !w->shape) w->marks &= ~wire_marks::kGuideWire;
  }
}
