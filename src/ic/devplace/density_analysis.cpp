#include "ic/devplace/density_analysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/layers.h"
#include "database/rules.h"
#include "geometry/clearance_tests.h"
#include "ic/devplace/controls.h"
#include "ic/devplace/global_place.h"
#include "ic/devplace/place_random.h"
#include "ic/devplace/type_reports.h"

namespace {

// The layers that carry wiring and the largest wire pitch over them.
struct routing_supply {
  int layers = 0;
  int32_t pitch = 1;
};

routing_supply design_supply() {
  routing_supply s;
  int32_t pitch = 0;
  for (int z = 1; z <= design_layer_count; ++z) {
    if (!layer_route(z).routing) continue;
    ++s.layers;
    pitch = std::max(pitch, layer_pitch(z));
  }
  // A design without wire rules would divide by nothing: one unit a track.
  s.pitch = std::max<int32_t>(pitch, 1);
  return s;
}

bool same(const box_typ& a, const box_typ& b) {
  return a.xlo == b.xlo && a.ylo == b.ylo && a.xhi == b.xhi && a.yhi == b.yhi;
}

// The mean plus one standard deviation of the movables' sides, at least ten
// routing pitches.
void average_comp_size(const dlp_design& d, int32_t pitch, int32_t* w, int32_t* h) {
  double n = 0, sw = 0, sh = 0, qw = 0, qh = 0;
  for (const dlp_comp& c : d.comps) {
    if (c.fixed) continue;
    const double cw = static_cast<double>(c.master.xhi) - c.master.xlo;
    const double ch = static_cast<double>(c.master.yhi) - c.master.ylo;
    n += 1;
    sw += cw, sh += ch, qw += cw * cw, qh += ch * ch;
  }
  double aw = 0, ah = 0;
  if (n > 0) {
    const double mw = sw / n, mh = sh / n;
    aw = mw + std::sqrt(std::max(qw / n - mw * mw, 0.0));
    ah = mh + std::sqrt(std::max(qh / n - mh * mh, 0.0));
  }
  const double least = 10.0 * pitch;
  *w = static_cast<int32_t>(std::max(aw, least));
  *h = static_cast<int32_t>(std::max(ah, least));
}

struct area_cell {
  box_typ box;
  int direction = 0;  // of its segment: 0 row, 1 column
  bool superseded = false;
};

// The bins a segment is indexed by: along it, n bins of length / n where n
// is 1 below twice the average side, else at least 2; the last one clipped.
void segment_bins(const dlp_segment& s, int32_t avg_w, int32_t avg_h, std::vector<box_typ>& out) {
  const bool row = s.direction == 0;
  const int64_t lo = row ? s.box.xlo : s.box.ylo, hi = row ? s.box.xhi : s.box.yhi;
  const int64_t length = hi - lo, a = std::max<int64_t>(row ? avg_w : avg_h, 1);
  const int64_t n = length < 2 * a ? 1 : std::max<int64_t>(length / (2 * a), 2);
  const int64_t step = std::max<int64_t>(length / n, 1);
  for (int64_t at = lo; at < hi || (length == 0 && at == lo); at += step) {
    const auto from = static_cast<int32_t>(at), to = static_cast<int32_t>(std::min(at + step, hi));
    out.push_back(row ? box_typ{from, s.box.ylo, to, s.box.yhi} : box_typ{s.box.xlo, from, s.box.xhi, to});
    if (length == 0) break;
  }
}

// Drops a piece shorter than the average side along its segment and gives
// a piece of no thickness the average side across it, placed by the
// segment's alignment.
bool make_area_cell(const dlp_segment& s, box_typ b, int32_t avg_w, int32_t avg_h, std::vector<area_cell>& cells) {
  const bool row = s.direction == 0;
  if ((row ? int64_t{b.xhi} - b.xlo : int64_t{b.yhi} - b.ylo) < (row ? avg_w : avg_h)) return false;
  if (b.xlo == b.xhi) {
    if (s.alignment == 4) b.xlo -= avg_w;
    else if (s.alignment == 5) b.xlo -= avg_w / 2, b.xhi += avg_w / 2;
    else b.xhi += avg_w;
  }
  if (b.ylo == b.yhi) {
    if (s.alignment == 2) b.ylo -= avg_h;
    else if (s.alignment == 5) b.ylo -= avg_h / 2, b.yhi += avg_h / 2;
    else b.yhi += avg_h;
  }
  cells.push_back({b, s.direction, false});
  return true;
}

// Cuts D back to where C does not cover it, first across its segment, then
// along it.
void trim_against(box_typ& dbox, const box_typ& c, int direction) {
  const auto in_x = [&] {
    if (dbox.xlo < c.xlo) dbox.xhi = c.xlo;
    else if (dbox.xhi > c.xhi) dbox.xlo = c.xhi;
    else return false;
    return true;
  };
  const auto in_y = [&] {
    if (dbox.ylo < c.ylo) dbox.yhi = c.ylo;
    else if (dbox.yhi > c.yhi) dbox.ylo = c.yhi;
    else return false;
    return true;
  };
  if (direction == 1) {
    if (!in_x()) in_y();
  } else if (!in_y()) {
    in_x();
  }
}

// Until nothing changes: a cell inside another goes, cells that overlap
// otherwise are trimmed apart.
void settle_overlaps(std::vector<area_cell>& cells) {
  for (bool changed = true; changed;) {
    changed = false;
    for (area_cell& c : cells) {
      if (c.superseded) continue;
      for (area_cell& o : cells) {
        if (&o == &c || o.superseded || c.superseded || !dlp_boxes_overlap(c.box, o.box)) continue;
        if (same(c.box, o.box)) {
          o.superseded = true;  // equal boxes: the earlier one stays
        } else if (dlp_box_inside(o.box, c.box)) {
          o.superseded = true;
        } else if (dlp_box_inside(c.box, o.box)) {
          c.superseded = true;
        } else {
          trim_against(o.box, c.box, o.direction);
        }
        changed = true;
      }
    }
  }
  std::erase_if(cells, [](const area_cell& c) { return c.superseded; });
}

struct cell_maker {
  routing_supply supply;
  bool columns = false;
  std::vector<dlp_density_cell>& out;
  // Cells too narrow for ten tracks either way carry no figures.
  void add(const box_typ& b, bool row_piece) const {
    const dlp_cell_capacity cap = dlp_cell_capacity_of(b, supply.layers, supply.pitch, supply.pitch, columns);
    if (cap.left < 10 || cap.bottom < 10) return;
    dlp_density_cell g;
    g.xlo = b.xlo, g.ylo = b.ylo, g.xhi = b.xhi, g.yhi = b.yhi;
    g.left_capacity = cap.left, g.bot_capacity = cap.bottom;
    g.row_piece = row_piece;
    out.insert(out.begin(), g);
  }
};

bool windows_columns(const dlp_window& w) {
  return !w.segments.empty() && std::all_of(w.segments.begin(), w.segments.end(),
                                            [](const dlp_segment& s) { return s.direction == 1; });
}

// Kind 0 horizontal and 2 component, crossing left edges; 1 vertical,
// crossing bottom edges.  The first cell met is where the piece starts.
void add_segment(dlp_window& w, const box_typ& b, int kind) {
  bool first = true;
  for (dlp_density_cell& g : w.global_cells) {
    if (!box_intersects(b, g.xlo, g.ylo, g.xhi, g.yhi)) continue;
    if (!first) (kind == 1 ? g.bot_crossings : g.left_crossings) += 1;
    first = false;
    g.internal_wiring += 0.25;
  }
}

box_typ pin_box(const dlp_design& d, const dlp_pin& p) {
  if (p.comp < 0) return {p.ox, p.oy, p.ox, p.oy};
  const dlp_comp& c = d.comps[static_cast<size_t>(p.comp)];
  const int32_t x = c.x + p.ox, y = c.y + p.oy;
  return {x, y, x, y};
}

// Between two boxes, per axis: their overlap, else the gap between them.
box_typ span_box(const box_typ& a, const box_typ& b) {
  const int32_t xl = std::max(a.xlo, b.xlo), xh = std::min(a.xhi, b.xhi);
  const int32_t yl = std::max(a.ylo, b.ylo), yh = std::min(a.yhi, b.yhi);
  return {std::min(xl, xh), std::min(yl, yh), std::max(xl, xh), std::max(yl, yh)};
}

}  // namespace

dlp_cell_capacity dlp_cell_capacity_of(const box_typ& b, int layers, int32_t pitch_x, int32_t pitch_y,
                                        bool columns) {
  int a = (layers - 1) / 2, c = (layers - 1) - a;
  if (a <= 0) a = 1;
  if (c <= 0) c = 1;
  if (columns) std::swap(a, c);
  const int64_t w = int64_t{b.xhi} - b.xlo, h = int64_t{b.yhi} - b.ylo;
  dlp_cell_capacity cap;
  cap.left = static_cast<double>(h * a / std::max<int32_t>(pitch_y, 1));
  cap.bottom = static_cast<double>(w * c / std::max<int32_t>(pitch_x, 1));
  return cap;
}

int dlp_build_density_cells(dlp_design& d) {
  dlp_window& w = d.window;
  w.global_cells.clear();
  const routing_supply supply = design_supply();
  int32_t avg_w = 0, avg_h = 0;
  average_comp_size(d, supply.pitch, &avg_w, &avg_h);
  std::vector<area_cell> cells;
  std::vector<box_typ> bins;
  for (const dlp_segment& s : w.segments) {
    if (s.removed) continue;
    bins.clear();
    segment_bins(s, avg_w, avg_h, bins);
    for (const box_typ& b : bins) make_area_cell(s, b, avg_w, avg_h, cells);
  }
  settle_overlaps(cells);
  const cell_maker make{supply, windows_columns(w), w.global_cells};
  std::vector<dlp_free_box> taken;
  for (const area_cell& c : cells) {
    const box_typ& b = c.box;
    if (c.direction == 1) {
      const auto mid = static_cast<int32_t>((int64_t{b.ylo} + b.yhi) / 2);
      make.add({b.xlo, b.ylo, b.xhi, mid}, true);
      make.add({b.xlo, mid, b.xhi, b.yhi}, true);
    } else {
      const auto mid = static_cast<int32_t>((int64_t{b.xlo} + b.xhi) / 2);
      make.add({b.xlo, b.ylo, mid, b.yhi}, true);
      make.add({mid, b.ylo, b.xhi, b.yhi}, true);
    }
    taken.push_back({b.xlo, b.ylo, b.xhi, b.yhi});
  }
  if (d.area.xlo < d.area.xhi && d.area.ylo < d.area.yhi) {
    std::vector<dlp_free_box> free;
    dlp_free_space({d.area.xlo, d.area.ylo, d.area.xhi, d.area.yhi}, taken, &free);
    for (const dlp_free_box& f : free) make.add({f.xlo, f.ylo, f.xhi, f.yhi}, false);
  }
  return 0;
}

int dlp_compute_density(dlp_design& d) {
  dlp_window& w = d.window;
  const routing_supply supply = design_supply();
  const bool columns = windows_columns(w);
  for (dlp_density_cell& g : w.global_cells) {
    g.left_crossings = g.bot_crossings = g.internal_wiring = 0;
    const dlp_cell_capacity cap =
        dlp_cell_capacity_of({g.xlo, g.ylo, g.xhi, g.yhi}, supply.layers, supply.pitch, supply.pitch, columns);
    g.left_capacity = cap.left, g.bot_capacity = cap.bottom;
  }
  for (const dlp_comp& c : d.comps) add_segment(w, c.placed(), 2);
  dlp_build_net_trees(d);
  for (const dlp_net& n : d.nets) {
    if (!n.considered) continue;
    for (const dlp_pin& p : n.pins) {
      if (p.mst_parent < 0) continue;
      const box_typ s = span_box(pin_box(d, p), pin_box(d, n.pins[static_cast<size_t>(p.mst_parent)]));
      // Which way the L turns is drawn, so no corner is favoured.
      if (dlpRandomBelow(2) == 1) {
        add_segment(w, {s.xlo, s.ylo, s.xlo, s.yhi}, 1);
        add_segment(w, {s.xlo, s.ylo, s.xhi, s.ylo}, 0);
      } else {
        add_segment(w, {s.xlo, s.yhi, s.xhi, s.yhi}, 0);
        add_segment(w, {s.xhi, s.ylo, s.xhi, s.yhi}, 1);
      }
    }
  }
  return 0;
}

int dlp_analyze_density(dlp_design& d) {
  // One seed repeats the drawn turns of the wiring.
  if (const int seed = dlp_control_int("dp_annealing_seed"); seed >= 0) dlpRandomSeed(seed);
  if (const int r = dlp_build_density_cells(d)) return r;
  return dlp_compute_density(d);
}
