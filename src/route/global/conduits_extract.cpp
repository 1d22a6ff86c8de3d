// Conduits found in the grid of global cells: strips of cells along each
// column (or row) whose layers keep one direction pattern are grouped over
// neighbouring lines into rectangles, and touching rectangles with the same
// layer codes are merged.
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/layers.h"
#include "route/global/conduit_pool.h"
#include "route/global/conduits.h"
#include "route/global/congestion.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "runtime/event_hooks.h"

namespace {

// The grid the extracted conduits were built for (none: never built).
struct grid_identity {
  // The address is only compared, never followed. A grid rebuilt at the same address with the same
  // dimensions still differs once tiles_created has changed.
  const void* cells = nullptr;
  int32_t cols = 0, rows = 0, layers = 0, tile = 0, created = 0;
  bool operator==(const grid_identity&) const = default;
};
grid_identity built_for;

grid_identity present_grid() {
  return {gtile_grid.cells.data(), gtile_grid.cols, gtile_grid.rows, gtile_grid.layers, groute.tile_size,
          groute.tiles_created};
}

bool conduit_interrupted() {
  process_pending_events();
  return route_attempt.stop_request != 0;
}

// Cell direction (1 horizontal, 2 vertical, 3 both) to layer code (1
// vertical, 2 horizontal, 3 both).
uint8_t code_of_direction(int d) { return d == 1 ? 2 : d == 2 ? 1 : static_cast<uint8_t>(d); }

// A capacity or band of exactly 1 counts as no room; one value above 1 is enough.
bool usable(const gtile_typ* t) {
  return t && (t->cap_h > 1 || t->cap_v > 1 || t->band_hy > 1 || t->band_ly > 1 || t->band_hx > 1 || t->band_lx > 1);
}

// A run of cells along one line. start and end are design coordinates along the line, line_low and
// line_high its two sides, and grow_low and grow_high the limits to which a group may stretch it.
// A consumed strip stays in its list, so indexes into the list remain valid.
struct strip {
  int32_t start = 0, end = 0;
  int32_t line_low = 0, line_high = 0;
  int32_t grow_low = 0, grow_high = 0;
  int first_pos = 0, last_pos = 0;
  std::vector<uint8_t> pattern;  // cell directions per layer
  bool consumed = false;
};

// Coordinates here are along and across the lines, so one algorithm serves both sweeps; cell()
// maps them back to column and row. Lines and positions count from 1: with T 100 and origin 0,
// position 3 covers 200 to 300.
struct sweep_state {
  int sweep = 16;  // 16 lines are columns, 8 lines are rows
  int lines = 0, positions = 0;
  int32_t T = 1, along_origin = 0, across_origin = 0;
  int32_t A = 0, B = 0, C = 0, D = 0;
  int32_t stamp = 0;
  std::vector<int> layers;  // the layers taking part
  std::vector<std::vector<strip>> strips;  // indexed by line, from 1

  gtile_typ* cell(int line, int pos, int z) const {
    return sweep == 16 ? gtile_grid.at(line, pos, z) : gtile_grid.at(pos, line, z);
  }
  int32_t low_of(int pos) const { return along_origin + T * (pos - 1); }
  int32_t high_of(int pos) const { return along_origin + T * pos; }
  // A span of n lines is accepted either for its length or for its number of lines. The 2 added
  // lets a length equal to the threshold pass.
  bool passes(int32_t length, int n) const { return (length + 2 > A && n > D) || (length + 2 > B && n > C); }
};

// A direction of 0 agrees with anything, while 3 agrees only with 3 or 0. The relation does not
// carry over: 1 and 2 both agree with 0 but not with each other.
bool compatible(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t z = 0; z < a.size() && z < b.size(); ++z)
    if (a[z] != b[z] && a[z] != 0 && b[z] != 0) return false;
  return true;
}

// One stamped layer blocks the position on all layers, and so does having no usable cell. The
// column sweep also demands bit 0x400 on each usable cell, the mark new_conduit counts as
// horizontal.
bool blocked(const sweep_state& s, int line, int pos) {
  bool any = false;
  for (int z : s.layers) {
    const gtile_typ* t = s.cell(line, pos, z);
    if (!usable(t)) continue;
    any = true;
    if (t->charge_mark == s.stamp) return true;
    if (s.sweep == 16 && !(t->dir_word & 0x400u)) return true;
  }
  return !any;
}

// The directions of the position's usable cells; false when no layer has a
// horizontal or vertical one.
bool position_pattern(const sweep_state& s, int line, int pos, std::vector<uint8_t>* pattern) {
  // Slot 0 and the layers that take no part stay 0, which compatible() reads as no demand.
  pattern->assign(static_cast<size_t>(gtile_grid.layers) + 1, 0);
  bool straight = false;
  for (int z : s.layers) {
    const gtile_typ* t = s.cell(line, pos, z);
    if (!usable(t)) continue;
    const int d = gtile_preferred_direction(t);
    (*pattern)[z] = static_cast<uint8_t>(d);
    straight = straight || d == 1 || d == 2;
  }
  return straight;
}

// Cuts one line into strips: a blocked position ends the current strip, and a position with a
// conflicting direction ends it and may begin the next at the same place. Runs of a single cell
// are dropped on closing.
void build_line_strips(sweep_state& s, int line) {
  std::vector<strip>& out = s.strips[line];
  const int32_t across_low = s.across_origin + s.T * (line - 1);
  strip cur;
  bool open = false;
  auto close = [&] {
    if (open && cur.last_pos > cur.first_pos) {
      cur.start = s.low_of(cur.first_pos), cur.end = s.high_of(cur.last_pos);
      cur.line_low = across_low, cur.line_high = across_low + s.T;
      cur.grow_low = cur.start, cur.grow_high = cur.end;
      out.push_back(cur);
    }
    open = false;
  };
  auto begin = [&](int pos) {
    cur = strip{};
    // A position whose usable cells are all without a direction or open to both begins no strip;
    // the scan tries again at the next position.
    open = position_pattern(s, line, pos, &cur.pattern);
    cur.first_pos = cur.last_pos = pos;
  };
  for (int pos = 1; pos <= s.positions; ++pos) {
    if (pos % 50 == 0) process_pending_events();
    if (blocked(s, line, pos)) {
      close();
      continue;
    }
    if (!open) {
      begin(pos);
      continue;
    }
    bool agrees = true;
    for (int z : s.layers) {
      const gtile_typ* t = s.cell(line, pos, z);
      if (!usable(t)) continue;
      const int d = gtile_preferred_direction(t);
      if (d != 0 && cur.pattern[z] != 0 && cur.pattern[z] != d) agrees = false;
    }
    if (!agrees) {
      close();
      begin(pos);
      continue;
    }
    // Gaps in the pattern are filled only after all layers have agreed, so a rejected position
    // leaves no trace. A pattern 1, 0 followed by a cell with 1, 2 becomes 1, 2, and a later cell
    // with 1, 1 then ends the strip.
    for (int z : s.layers) {
      const gtile_typ* t = s.cell(line, pos, z);
      if (usable(t) && cur.pattern[z] == 0) cur.pattern[z] = static_cast<uint8_t>(gtile_preferred_direction(t));
    }
    cur.last_pos = pos;
  }
  close();
  // Strips may grow over the free stretches next to them.
  auto free_at = [&](int pos) {
    // A position without a usable cell passes as well, since only usable cells are tested.
    for (int z : s.layers) {
      const gtile_typ* t = s.cell(line, pos, z);
      if (!usable(t)) continue;
      const int d = gtile_preferred_direction(t);
      if (t->charge_mark == s.stamp || d == 1 || d == 2) return false;
    }
    return true;
  };
  for (int a = 1; a <= s.positions;) {
    if (!free_at(a)) {
      ++a;
      continue;
    }
    int b = a;
    while (b + 1 <= s.positions && free_at(b + 1)) ++b;
    for (strip& q : out) {
      if (q.last_pos == a - 2) q.grow_high = s.high_of(b);
      if (q.first_pos == b + 1) q.grow_low = s.low_of(a);
    }
    a = b + 1;
  }
}

// Strips that merely touch the span do not match. The pointer leads into the line's vector and is
// valid only until a strip is added there.
strip* first_match(sweep_state& s, int line, int32_t start, int32_t end, const std::vector<uint8_t>& pattern) {
  for (strip& r : s.strips[line])
    if (!r.consumed && r.start < end && r.end > start && compatible(r.pattern, pattern)) return &r;
  return nullptr;
}

// Tests whether all lines of a group can share a new span, the earlier lines included, because
// they were accepted for a different one. Each needs a strip that covers the span once grown and
// whose own ends lie within ten tiles of it. With T 100, a strip from 200 to 800 that may grow to
// 1000 can serve 200 to 1000.
bool group_can_continue(sweep_state& s, int first, int last, int32_t start, int32_t end,
                        const std::vector<uint8_t>& pattern) {
  const int64_t reach = int64_t{10} * s.T;
  for (int line = first; line <= last; ++line) {
    const strip* r = first_match(s, line, start, end, pattern);
    if (!r || r->grow_low > start || r->grow_high < end) return false;
    if (std::llabs(int64_t{r->start} - start) > reach || std::llabs(int64_t{r->end} - end) > reach) return false;
  }
  return true;
}

// Starting from one strip, takes in the following lines while a common span can be kept, then
// makes a conduit if the result is large enough. Equal strips join directly; otherwise the present
// span is tried, then the union, and only a group still too small gives up length. The first
// strip's pattern is used for matching throughout, so directions cannot drift from line to line.
void run_group(sweep_state& s, int first, const strip& q) {
  int32_t start = q.start, end = q.end;
  const std::vector<uint8_t> pattern = q.pattern;
  std::vector<uint8_t> last_pattern = q.pattern;
  int last = first;
  const int64_t reach = int64_t{10} * s.T;
  for (int line = first + 1; line <= s.lines; ++line) {
    strip* r = first_match(s, line, start, end, pattern);
    if (!r) break;
    last_pattern = r->pattern;
    const int n = last - first + 1;
    if (r->start == start && r->end == end) {
      last = line;
      continue;
    }
    const bool inside = r->start >= start && r->end <= end;
    if (inside && group_can_continue(s, first, line, start, end, pattern)) {
      last = line;
      continue;
    }
    if (!inside) {
      const int32_t us = std::min(start, r->start), ue = std::max(end, r->end);
      if (group_can_continue(s, first, line, us, ue, pattern)) {
        start = us, end = ue;
        last = line;
        continue;
      }
    }
    if (s.passes(end - start, n)) break;
    if (!inside) {
      start = std::max(start, r->start), end = std::min(end, r->end);
    } else {
      // The span may keep what the shorter strip can grow over, but if that leaves an end more
      // than ten tiles from the strip's own, it is cut back to the strip.
      start = std::max(start, std::min(r->grow_low, r->start));
      end = std::min(end, std::max(r->grow_high, r->end));
      if (std::llabs(int64_t{start} - r->start) > reach || std::llabs(int64_t{end} - r->end) > reach)
        start = std::max(start, r->start), end = std::min(end, r->end);
    }
    if (s.B > 0 && std::llabs(int64_t{start} - r->start) <= s.B - 2 && std::llabs(int64_t{end} - r->end) <= s.B - 2) {
      start = std::max(start, r->start), end = std::min(end, r->end);
      last = line;
      continue;
    }
    if (!inside) break;
    if (s.passes(end - start, n)) break;
    last = line;
  }
  const int n = last - first + 1;
  std::vector<uint8_t> codes(pattern.size(), 0), group_pattern(pattern.size(), 0);
  for (size_t z = 0; z < pattern.size(); ++z) {
    // Both patterns are compatible, so the OR only fills zeros: 1 with 0 gives 1, stored as code
    // 2.
    group_pattern[z] = static_cast<uint8_t>(pattern[z] | (z < last_pattern.size() ? last_pattern[z] : 0));
    codes[z] = code_of_direction(group_pattern[z]);
  }
  const bool made = s.passes(end - start, n);
  if (made) {
    const int32_t across_low = s.across_origin + s.T * (first - 1), across_high = s.across_origin + s.T * last;
    // Each side is drawn in by 1, so conduits meeting at 300 end at 299 and begin at 301.
    // merge_conduits relies on this distance of 2. The arguments are along and across, and
    // new_conduit exchanges them for the column sweep.
    new_conduit(start + 1, across_low + 1, end - 1, across_high - 1, codes.data(), s.sweep, 2, true);
  }
  // Without a conduit only the first line gives up its strip; the others remain available to
  // groups that start later.
  for (int line = first; line <= (made ? last : first); ++line) {
    std::vector<strip>& list = s.strips[line];
    size_t taken = list.size();
    for (size_t i = 0; i < list.size(); ++i)
      if (!list[i].consumed && list[i].start < end && list[i].end > start) {
        taken = i;
        break;
      }
    if (taken == list.size()) continue;
    list[taken].consumed = true;
    // A copy is needed because part() adds to the same vector, which may move its elements.
    const strip old = list[taken];
    // What sticks out beyond the span returns as a new strip if it is longer than one tile, with
    // no room to grow. Its first_pos and last_pos are left as they were, since only
    // build_line_strips reads them.
    auto part = [&](int32_t a, int32_t b) {
      if (b - a <= s.T) return;
      strip p = old;
      p.consumed = false;
      p.start = p.grow_low = a, p.end = p.grow_high = b;
      p.pattern = group_pattern;
      list.push_back(p);
    };
    part(old.start, start);
    part(end, old.end);
    if (!made) continue;
    // The remaining strips of the line must not grow into the new conduit, so their limits are
    // pulled back to its ends.
    for (strip& o : list) {
      if (o.consumed) continue;
      if (o.end <= start && o.grow_high > start) o.grow_high = start;
      if (o.start >= end && o.grow_low < end) o.grow_low = end;
    }
  }
}

// One sweep; false when interrupted.
bool extract_conduit_strips(int sweep, bool fine, int32_t stamp, bool conduit_mode) {
  sweep_state s;
  s.sweep = sweep;
  s.T = std::max(groute.tile_size, 1);
  // Fine accepts a single line at least T long, or two lines of any length. Coarse wants two lines
  // at least 2T long or three at least T long. B also sets how far run_group may trim a span to
  // fit a strip, and the 0 of a fine sweep turns that off.
  s.A = fine ? s.T : 2 * s.T, s.B = fine ? 0 : s.T, s.C = fine ? 1 : 2, s.D = fine ? 0 : 1;
  s.stamp = stamp;
  const design_box p = pcb_boundary_box();
  s.lines = sweep == 16 ? gtile_grid.cols : gtile_grid.rows;
  s.positions = sweep == 16 ? gtile_grid.rows : gtile_grid.cols;
  s.along_origin = sweep == 16 ? p.ylo : p.xlo;
  s.across_origin = sweep == 16 ? p.xlo : p.ylo;
  for (int z = 1; z <= gtile_grid.layers; ++z) {
    const layer_typ* l = layer_record(z);
    if (!groute_routing_layer(z)) continue;
    if (conduit_mode && !(l && (l->flags & (layer_flags::kChannelParallel | layer_flags::kChannelPerpendicular))))
      continue;
    s.layers.push_back(z);
  }
  s.strips.resize(static_cast<size_t>(s.lines) + 1);
  // Strips must exist for all lines before grouping starts, because run_group looks ahead to later
  // lines.
  for (int line = 1; line <= s.lines; ++line) {
    build_line_strips(s, line);
    if (route_attempt.stop_request != 0) return false;
  }
  for (int line = 1; line <= s.lines; ++line) {
    if (line % 5 == 0 && conduit_interrupted()) return false;
    // The size is read again on each turn, since run_group may append leftovers to this line and
    // they need their own attempt. For the same reason q is a copy.
    for (size_t i = 0; i < s.strips[line].size(); ++i) {
      if (s.strips[line][i].consumed) continue;
      const strip q = s.strips[line][i];
      run_group(s, line, q);
    }
  }
  return true;
}

// With whole set, only cells entirely inside the box are stamped; otherwise any overlap counts,
// but a shared edge does not. With T 100 and origin 0, an extent of 50 to 250 takes in only the
// cell from 100 to 200 when whole, and the three cells from 0 to 300 when not.
void stamp_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t stamp, bool whole) {
  const design_box p = pcb_boundary_box();
  const int64_t T = std::max(groute.tile_size, 1);
  for (int c = 1; c <= gtile_grid.cols; ++c)
    for (int r = 1; r <= gtile_grid.rows; ++r) {
      const int64_t cx0 = p.xlo + T * (c - 1), cx1 = cx0 + T, cy0 = p.ylo + T * (r - 1), cy1 = cy0 + T;
      const bool hit = whole ? (cx0 >= xlo && cx1 <= xhi && cy0 >= ylo && cy1 <= yhi)
                             : (cx0 < xhi && cx1 > xlo && cy0 < yhi && cy1 > ylo);
      if (!hit) continue;
      for (int z = 1; z <= gtile_grid.layers; ++z)
        if (gtile_typ* t = gtile_grid.at(c, r, z)) t->charge_mark = stamp;
    }
}

void stamp_excluded_cells(int32_t stamp) {
  for (const conduit_typ* c = global_conduits; c; c = c->next)
    if ((c->flags & conduit_flags::kKindMask) == conduit_flags::kUser) stamp_box(c->xlo, c->ylo, c->xhi, c->yhi, stamp, false);
  // Stand-in until the geometry answers whether a cell's box lies within
  // a polygon: a cell lies inside a component when it lies within the box
  // of the component's outline; the gaps between near components of the
  // flagged images are not excluded.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const shape_typ* o = c->shapes;
    if (!o) continue;
    int32_t xlo = o->xlo, ylo = o->ylo, xhi = o->xhi, yhi = o->yhi;
    for (const shape_typ* s = o->next; s; s = s->next)
      xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo), xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
    stamp_box(xlo, ylo, xhi, yhi, stamp, true);
  }
}

// Adding 2 restores the margin of 1 on each side, so 101 to 299 counts as 200.
int64_t area(const conduit_typ* c) { return (int64_t{c->xhi} - c->xlo + 2) * (int64_t{c->yhi} - c->ylo + 2); }

// A conduit with neither direction bit is opposite to none.
bool opposite(const conduit_typ* a, const conduit_typ* b) {
  const uint32_t m = conduit_flags::kTall | conduit_flags::kWide;
  return (a->flags & m) != (b->flags & m) && (a->flags & m) && (b->flags & m);
}

}  // namespace

// -- the conduit list ----------------------------------------------------------------------

conduit_typ* new_conduit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* codes, int request, int kind,
                         bool transposed) {
  conduit_typ* c = alloc_conduit(design_layer_count);
  if (kind == 2 && transposed && (request & 16)) std::swap(x1, y1), std::swap(x2, y2);
  c->xlo = x1, c->ylo = y1, c->xhi = x2, c->yhi = y2;
  const bool wide_shape = int64_t{c->xhi} - c->xlo >= int64_t{c->yhi} - c->ylo;
  bool horizontal = wide_shape;
  if (kind == 2) {
    if (request & 16) {
      horizontal = true;
    } else {
      const design_box p = pcb_boundary_box();
      const int32_t T = std::max(groute.tile_size, 1);
      const int c0 = std::clamp((c->xlo - p.xlo) / T, 1, std::max(gtile_grid.cols, 1));
      const int c1 = std::clamp((c->xhi - p.xlo) / T, 1, std::max(gtile_grid.cols, 1));
      const int r0 = std::clamp((c->ylo - p.ylo) / T, 1, std::max(gtile_grid.rows, 1));
      const int r1 = std::clamp((c->yhi - p.ylo) / T, 1, std::max(gtile_grid.rows, 1));
      int64_t j = 0, i = 0, u = 0;
      for (int z = 1; z <= gtile_grid.layers; ++z)
        for (int r = r0; r <= r1; ++r)
          for (int col = c0; col <= c1; ++col)
            if (const gtile_typ* t = gtile_grid.at(col, r, z)) {
              ++j;
              if (t->dir_word & 0x400u) ++i;
              else if (t->dir_word & 0x800u) ++u;
            }
      // Integer division makes the limit 60 percent of the cells: 12 of 20 give 6 and pass, 11 of
      // 20 give 5 and do not. A smaller share still decides when the other mark is absent. If
      // neither side wins, the aspect ratio stands.
      if (j > 0 && (u * 10 / j > 5 || (u > 0 && i == 0))) horizontal = false;
      else if (j > 0 && (i * 10 / j > 5 || (i > 0 && u == 0))) horizontal = true;
    }
  } else {
    horizontal = request == 1 ? false : request == 2 ? true : wide_shape;
  }
  c->flags = static_cast<uint32_t>(kind) | (horizontal ? conduit_flags::kWide : conduit_flags::kTall);
  for (int z = 1; z <= design_layer_count; ++z) {
    c->directions[z] = codes ? codes[z] : 0;
    c->values[z] = kNoTracks;
  }
  // Appending at the end matters to merge_conduits, whose loops are still walking the list and so
  // reach the conduits it adds.
  conduit_typ** tail = &global_conduits;
  while (*tail) tail = &(*tail)->next;
  *tail = c;
  // Extracted conduits are counted later by build_conduits, because merging may still replace
  // them.
  if (kind == 1) conduit_free_tracks(0, c, false, 0, 0, 0, 0, false);
  return c;
}

bool conduits_current() { return gcells_exist() && built_for == present_grid(); }

void update_conduits(bool fine) {
  if (conduits_current()) return;
  build_conduits(fine);
  // A stopped build is not recorded as current, so the next call builds again.
  if (route_attempt.stop_request == 0) built_for = present_grid();
}

// Extracts in two sweeps, columns first, then merges, removes what merging replaced and counts the
// free tracks of the result. The order matters: counting before the merge would spend work on
// conduits about to be dropped and miss those that replace them.
void build_conduits(bool fine) {
  if (!gcells_exist()) return;
  set_rules_for_wire(nullptr);
  groute_init_layer_sizes(false, true, false, 0, nullptr);
  // The current charge generation serves as the stamp, so excluded cells are marked in charge_mark
  // and need no field of their own.
  charge_generation_advance(128);
  const int32_t stamp = groute.charge_generation;
  stamp_excluded_cells(stamp);
  const bool ok = extract_conduit_strips(16, fine, stamp, false) && extract_conduit_strips(8, fine, stamp, false);
  // The stamps must not read as charges of a later search.
  charge_generation_advance(128);
  // After an interruption the conduits already made stay in the list, unmerged and with their
  // tracks uncounted.
  if (!ok) return;
  merge_conduits();
  delete_conduits(0);
  bool marked = false;
  for (int z = 1; z <= design_layer_count; ++z)
    if (const layer_typ* l = layer_record(z))
      marked = marked || (l->flags & (layer_flags::kChannelParallel | layer_flags::kChannelPerpendicular));
  const int mode = groute.local_direction_mode == 2 && marked ? 2 : 0;
  for (conduit_typ* c = global_conduits; c; c = c->next)
    if ((c->flags & conduit_flags::kKindMask) != conduit_flags::kUser) conduit_free_tracks(mode, c, false, 0, 0, 0, 0, false);
}

void delete_conduits(int mode) {
  conduit_typ** link = &global_conduits;
  while (*link) {
    conduit_typ* c = *link;
    const bool drop = mode == 1 || mode == 3 || (mode == 0 && (c->flags & conduit_flags::kSuperseded)) ||
                      (mode == 2 && (c->flags & conduit_flags::kKindMask) == conduit_flags::kExtracted);
    if (!drop) {
      link = &c->next;
      continue;
    }
    *link = c->next;
    // The record must be cut from the list first, as free_conduit_list would otherwise free
    // everything after it.
    c->next = nullptr;
    free_conduit_list(c);
  }
  // Forgetting the grid makes update_conduits build again. Mode 0 removes only replaced records,
  // so what was built remains valid.
  if (mode != 0) built_for = grid_identity{};
  if (mode == 1 || mode == 3) groute.user_directions = false;
  if (mode == 1 && std::string_view(current_analysis_view()) == "view_conduit_analysis") repaint_whole_view();
}

// Joins side by side pairs first, then pairs one above the other. Merged conduits are only
// flagged, not freed, because both loops still hold pointers into the list; delete_conduits(0)
// removes them afterwards.
void merge_conduits() {
  for (int pass = 0; pass < 2; ++pass) {
    for (conduit_typ* a = global_conduits; a; a = a->next) {
      for (conduit_typ* b = global_conduits; b; b = b->next) {
        if (a == b || (a->flags & conduit_flags::kSuperseded) || (b->flags & conduit_flags::kSuperseded)) continue;
        if ((a->flags & conduit_flags::kKindMask) != conduit_flags::kExtracted ||
            (b->flags & conduit_flags::kKindMask) != conduit_flags::kExtracted)
          continue;
        // a lies right of b (first pass) or above it (second).
        const bool touch = pass == 0 ? a->xlo == b->xhi + 2 && (a->ylo == b->ylo || a->yhi == b->yhi)
                                     : a->ylo == b->yhi + 2 && (a->xlo == b->xlo || a->xhi == b->xhi);
        if (!touch || a->directions != b->directions || opposite(a, b)) continue;
        // Scratch rectangles only; they never enter the list. As the pair shares one end, the
        // longer one sticks out on one side at most. Neighbours spanning 1 to 299 and 1 to 199 in
        // y give an overlap of 1 to 199 and a rest of 201 to 299.
        conduit_typ overlap;
        conduit_typ rest;
        if (pass == 0) {
          overlap.xlo = b->xlo, overlap.xhi = a->xhi;
          overlap.ylo = std::max(a->ylo, b->ylo), overlap.yhi = std::min(a->yhi, b->yhi);
          // The remainder is the part of the taller one beyond the common span.
          const conduit_typ* tall = (a->yhi - a->ylo) >= (b->yhi - b->ylo) ? a : b;
          rest.xlo = tall->xlo, rest.xhi = tall->xhi;
          if (tall->ylo < overlap.ylo) rest.ylo = tall->ylo, rest.yhi = overlap.ylo - 2;
          else rest.ylo = overlap.yhi + 2, rest.yhi = tall->yhi;
        } else {
          overlap.ylo = b->ylo, overlap.yhi = a->yhi;
          overlap.xlo = std::max(a->xlo, b->xlo), overlap.xhi = std::min(a->xhi, b->xhi);
          const conduit_typ* wide = (a->xhi - a->xlo) >= (b->xhi - b->xlo) ? a : b;
          rest.ylo = wide->ylo, rest.yhi = wide->yhi;
          if (wide->xlo < overlap.xlo) rest.xlo = wide->xlo, rest.xhi = overlap.xlo - 2;
          else rest.xlo = overlap.xhi + 2, rest.xhi = wide->xhi;
        }
        if (overlap.xhi < overlap.xlo || overlap.yhi < overlap.ylo) continue;
        // The joined part must hold at least 45 percent of both areas. One tile beside a column of
        // five gives 2 of 6 tiles, below 2.7, and is left alone; columns of three and two give 4
        // of 5 and merge.
        if (static_cast<double>(area(&overlap)) < 0.45 * static_cast<double>(area(a) + area(b))) continue;
        const std::vector<uint8_t> codes = a->directions;
        const int request = (a->flags & conduit_flags::kWide) ? 16 : 8;
        a->flags |= conduit_flags::kSuperseded;
        b->flags |= conduit_flags::kSuperseded;
        const uint32_t direction = a->flags & (conduit_flags::kTall | conduit_flags::kWide);
        auto recut = [&](const conduit_typ& r) {
          conduit_typ* made = new_conduit(r.xlo, r.ylo, r.xhi, r.yhi, codes.data(), request, 2, false);
          // The direction of the pair is carried over, since new_conduit may decide otherwise from
          // the marks of the cells in the new rectangle.
          made->flags = (made->flags & ~(conduit_flags::kTall | conduit_flags::kWide)) | direction;
        };
        recut(overlap);
        // Neighbours of equal extent leave an empty rest, whose low side lies above its high side.
        if (rest.xhi > rest.xlo && rest.yhi > rest.ylo) recut(rest);
        // a is now superseded, so the search for its partners ends.
        break;
      }
    }
  }
}
