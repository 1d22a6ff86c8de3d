/*
 * Builds the placement model from the design's linked lists and measures wire length on it.
 * Components come first, because nets refer to them by index and the window is cut around the
 * fixed ones. Rows become segments, each fixed component in turn cuts what the earlier ones left,
 * and the sorted result gives the root fence its areas. Pins are kept as offsets from their
 * component's origin, so the length functions follow a component when only its x and y change.
 */
#include "ic/devplace/place_model.h"

#include <algorithm>
#include <climits>
#include <map>
#include <utility>

#include "database/component.h"
#include "database/design.h"
#include "database/library.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/controls.h"
#include "ic/devplace/rows.h"
#include "place/commands/place_ops.h"

// The orientation codes of the rows' masks: the four turns, then the same
// turns mirrored.
uint8_t dlp_orient_of(const place_typ* c) {
  // A quarter turn is 9000 units. The mirrored bits run the other way round: one quarter turn
  // gives 2 plain but 128 mirrored, three give 8 and 32.
  const int quarter = (c->rotation / 9000) % 4;
  static constexpr uint8_t kPlain[] = {1, 2, 4, 8}, kMirrored[] = {16, 128, 64, 32};
  return c->mirror == 2 ? kMirrored[quarter] : kPlain[quarter];
}

namespace {

// Looks up the text property "type" of the component's image by name in the type table. An absent
// or non-text property counts as "undefined", and a name the table does not hold yields index 1.
int type_of(const place_typ* c) {
  const dlp_type_table& t = dlp_comp_types();
  const char* name = "undefined";
  if (c->pimage)
    if (const user_property_typ* p = property_list_find(c->pimage->properties, "type");
        p && p->kind() == prop_kind::kText && p->text)
      name = p->text;
  for (const dlp_comp_type& type : t.types)
    if (type.name == name) return type.index;
  return 1;
}

void build_comps(dlp_design& d) {
  std::map<const place_typ*, int> index;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    dlp_comp m;
    m.design = c;
    m.name = c->pname ? c->pname : "";
    m.type = type_of(c);
    m.orient = dlp_orient_of(c);
    m.x = c->x;
    m.y = c->y;
    box_typ b;
    // Stored relative to the origin, so that placed() gives the box back by adding x and y.
    // Without a box from the design, master keeps its default.
    if (component_box(c, b)) m.master = {b.xlo - c->x, b.ylo - c->y, b.xhi - c->x, b.yhi - c->y};
    m.fixed = plc_component_locked(c);
    d.comps.push_back(m);
  }
}

void build_nets(dlp_design& d) {
  std::map<const place_typ*, int> index;
  // The position in comps is the component's identity throughout the model, so comps must not be
  // reordered after this.
  for (size_t i = 0; i < d.comps.size(); ++i) index[d.comps[i].design] = static_cast<int>(i);
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    dlp_net n;
    n.name = net->name ? net->name : "";
    std::vector<int> seen;
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      const place_typ* owner = t->component();
      const auto it = owner ? index.find(owner) : index.end();
      // A terminal whose component is not in the model gets no pin and does not count towards
      // distinct.
      if (it == index.end()) continue;
      dlp_pin p;
      p.comp = it->second;
      p.term = t;
      p.ox = t->x - d.comps[static_cast<size_t>(p.comp)].x;
      p.oy = t->y - d.comps[static_cast<size_t>(p.comp)].y;
      p.representative = std::find(seen.begin(), seen.end(), p.comp) == seen.end();
      if (p.representative) seen.push_back(p.comp);
      n.pins.push_back(p);
    }
    n.distinct = static_cast<int>(seen.size());
    // A net of very many pins pulls everything to its middle: it takes no
    // part in placement.
    n.considered = n.distinct >= 2 && static_cast<int>(n.pins.size()) <= dlp_control_int("max_valid_net_pins");
    d.nets.push_back(std::move(n));
  }
  d.comp_nets.assign(d.comps.size(), {});
  for (size_t ni = 0; ni < d.nets.size(); ++ni) {
    if (!d.nets[ni].considered) continue;
    for (const dlp_pin& p : d.nets[ni].pins) {
      std::vector<int>& list = d.comp_nets[static_cast<size_t>(p.comp)];
      // Nets are visited in rising order, so a repeat can only be the last entry. Each list ends
      // up sorted and free of duplicates.
      if (list.empty() || list.back() != static_cast<int>(ni)) list.push_back(static_cast<int>(ni));
    }
  }
  d.comp_mark.assign(d.comps.size(), -1);
  d.net_mark.assign(d.nets.size(), -1);
}

// The reference point rows and columns are ordered by.
std::pair<int32_t, int32_t> reference_point(const dlp_segment& s) {
  // Alignments 1 and 2 take the left edge at mid-height, 3 and 4 the bottom edge at mid-width.
  // Alignment 5 follows the direction, and the rest use the centre. Sums are 64-bit because two
  // large coordinates can overflow 32.
  const box_typ& b = s.box;
  const int32_t mx = static_cast<int32_t>((int64_t{b.xlo} + b.xhi) / 2);
  const int32_t my = static_cast<int32_t>((int64_t{b.ylo} + b.yhi) / 2);
  if (s.alignment == 1 || s.alignment == 2 || (s.direction == 0 && s.alignment == 5)) return {b.xlo, my};
  if (s.alignment == 3 || s.alignment == 4 || (s.direction == 1 && s.alignment == 5)) return {mx, b.ylo};
  return {mx, my};
}


// The strip along the aligned edge that a component must find free.
box_typ alignment_band(const dlp_segment& s, int32_t mw, int32_t mh) {
  // Clamped to the segment's box. With y from 0 to 100 and mh 30, alignment 1 gives 0 to 30 and
  // alignment 2 gives 70 to 100; alignments outside 1 to 4 need the whole box free.
  const box_typ& b = s.box;
  switch (s.alignment) {
    case 1: return {b.xlo, b.ylo, b.xhi, static_cast<int32_t>(std::min<int64_t>(b.yhi, int64_t{b.ylo} + mh))};
    case 2: return {b.xlo, static_cast<int32_t>(std::max<int64_t>(b.ylo, int64_t{b.yhi} - mh)), b.xhi, b.yhi};
    case 3: return {b.xlo, b.ylo, static_cast<int32_t>(std::min<int64_t>(b.xhi, int64_t{b.xlo} + mw)), b.yhi};
    case 4: return {static_cast<int32_t>(std::max<int64_t>(b.xlo, int64_t{b.xhi} - mw)), b.ylo, b.xhi, b.yhi};
    default: return b;
  }
}

bool too_short(const dlp_segment& s, const dlp_window& w) {
  // A segment exactly as long as the minimum counts as too short as well.
  return s.direction == 0 ? int64_t{s.box.xhi} - s.box.xlo <= w.min_width
                          : int64_t{s.box.yhi} - s.box.ylo <= w.min_height;
}

// The stretches of a segment that an obstacle leaves; the segment itself when
// the obstacle misses its band.
void cut_segment(const dlp_segment& s, const box_typ& o, int comp, const dlp_window& w,
                 std::vector<dlp_segment>& out) {
  const int32_t mw = w.min_width, mh = w.min_height;
  const box_typ band = alignment_band(s, mw, mh);
  // An obstacle covering the whole band leaves nothing usable, even if the segment has free space
  // beyond the band.
  if (dlp_box_inside(band, o) || too_short(s, w)) return;
  if (!dlp_boxes_overlap(band, o)) {
    out.push_back(s);
    return;
  }
  const box_typ& b = s.box;
  auto stretch = [&](box_typ nb, int low_end, int high_end) {
    // The copy inherits row, types, pitch and the ends set by earlier cuts; passing -1 keeps an
    // inherited end.
    dlp_segment p = s;
    p.box = nb;
    if (low_end >= 0) p.low_end = low_end;
    if (high_end >= 0) p.high_end = high_end;
    out.push_back(p);
  };
  const bool aligned = s.alignment >= 1 && s.alignment <= 7;
  if (aligned && s.direction == 0) {
    // Take a row with alignment 1, x 0 to 100, y 0 to 20, minimum 10, and an obstacle at x 40 to
    // 60, y 5 to 20. It leaves x 0 to 40 and 60 to 100 at full height, each recording the obstacle
    // as its end, and x 40 to 60 at y 0 to 5. That last piece is clipped to the obstacle's span,
    // so it does not overlap the others.
    if (int64_t{o.xlo} - b.xlo >= mw) stretch({b.xlo, b.ylo, o.xlo, b.yhi}, -1, comp);
    if (s.alignment == 2 && b.yhi > o.yhi)
      stretch({std::max(b.xlo, o.xlo), o.yhi, std::min(b.xhi, o.xhi), b.yhi}, -1, -1);
    if (int64_t{b.xhi} - o.xhi >= mw) stretch({o.xhi, b.ylo, b.xhi, b.yhi}, comp, -1);
    if (s.alignment == 1 && b.ylo < o.ylo)
      stretch({std::max(b.xlo, o.xlo), b.ylo, std::min(b.xhi, o.xhi), o.ylo}, -1, -1);
  } else if (aligned) {
    if (int64_t{o.ylo} - b.ylo >= mh) stretch({b.xlo, b.ylo, b.xhi, o.ylo}, -1, comp);
    if (s.alignment == 4 && o.xhi < b.xhi)
      stretch({o.xhi, std::max(b.ylo, o.ylo), b.xhi, std::min(b.yhi, o.yhi)}, -1, -1);
    if (int64_t{b.yhi} - o.yhi >= mh) stretch({b.xlo, o.yhi, b.xhi, b.yhi}, comp, -1);
    if (s.alignment == 3 && b.xlo < o.xlo)
      stretch({b.xlo, std::max(b.ylo, o.ylo), o.xlo, std::min(b.yhi, o.yhi)}, -1, -1);
  } else {
    // Without an alignment the free space is described by up to four rectangles of full height or
    // full width. They overlap at the corners, and no bounding component is recorded.
    const box_typ left{b.xlo, b.ylo, o.xlo, b.yhi}, above{b.xlo, o.yhi, b.xhi, b.yhi};
    const box_typ right{o.xhi, b.ylo, b.xhi, b.yhi}, below{b.xlo, b.ylo, b.xhi, o.ylo};
    const bool l = int64_t{o.xlo} - b.xlo >= mw, a = int64_t{b.yhi} - o.yhi >= mh;
    const bool r = int64_t{b.xhi} - o.xhi >= mw, u = int64_t{o.ylo} - b.ylo >= mh;
    if (s.direction == 0) {
      if (l) stretch(left, -1, -1);
      if (a) stretch(above, -1, -1);
      if (r) stretch(right, -1, -1);
      if (u) stretch(below, -1, -1);
    } else {
      if (u) stretch(below, -1, -1);
      if (r) stretch(right, -1, -1);
      if (a) stretch(above, -1, -1);
      if (l) stretch(left, -1, -1);
    }
  }
}

void drop_short(dlp_window& w) {
  std::erase_if(w.segments, [&w](const dlp_segment& s) { return too_short(s, w); });
}

void build_window(dlp_design& d) {
  dlp_window& w = d.window;
  int64_t smallest = INT64_MAX;
  for (const dlp_comp& c : d.comps) {
    if (c.fixed) continue;
    const int64_t side = std::min(int64_t{c.master.xhi} - c.master.xlo, int64_t{c.master.yhi} - c.master.ylo);
    smallest = std::min(smallest, side);
  }
  // The shorter side of the smallest unfixed component serves as both minimums. With no such
  // component the minimum is INT32_MAX, which drops practically every segment.
  w.min_width = w.min_height = smallest == INT64_MAX ? INT32_MAX : static_cast<int32_t>(std::max<int64_t>(smallest, 0));
  int index = 0;
  for (const dlp_row& r : dlp_rows().rows) {
    dlp_segment s;
    // Counted before anything is dropped, so it stays the position in the row list.
    s.row_index = index++;
    s.direction = r.kind;
    s.box = {r.llx, r.lly, r.urx, r.ury};
    s.allowed_types = r.allowed_types;
    s.alignment = r.alignment;
    s.allowed_orients = r.allowed_orients;
    s.pitch = r.place_grid > 0 ? r.place_grid : 0;
    w.segments.push_back(s);
  }
  drop_short(w);
  for (size_t ci = 0; ci < d.comps.size(); ++ci) {
    const dlp_comp& c = d.comps[ci];
    if (!c.fixed) continue;
    std::vector<dlp_segment> stretches;
    // Cuts are cumulative: a stretch left by one fixed component is cut again by the next, and
    // pieces that became too short go before that.
    for (const dlp_segment& s : w.segments) cut_segment(s, c.placed(), static_cast<int>(ci), w, stretches);
    w.segments = std::move(stretches);
    drop_short(w);
  }
  // Rows sort by y then x, columns by x then y. Segment indexes are meaningful only from here on,
  // since cutting and sorting both change them.
  std::stable_sort(w.segments.begin(), w.segments.end(), [](const dlp_segment& a, const dlp_segment& b) {
    if (a.direction != b.direction) return a.direction < b.direction;
    const auto pa = reference_point(a), pb = reference_point(b);
    return a.direction == 0 ? std::pair{pa.second, pa.first} < std::pair{pb.second, pb.first} : pa < pb;
  });
}

}  // namespace

bool dlp_boxes_overlap(const box_typ& a, const box_typ& b) {
  // Strict comparisons: boxes that merely share an edge, such as x 0 to 10 and 10 to 20, do not
  // overlap.
  return a.xlo < b.xhi && b.xlo < a.xhi && a.ylo < b.yhi && b.ylo < a.yhi;
}

bool dlp_box_inside(const box_typ& a, const box_typ& o) {
  return a.xlo >= o.xlo && a.xhi <= o.xhi && a.ylo >= o.ylo && a.yhi <= o.yhi;
}

void dlp_fence_set_target(dlp_fence& f) {
  f.cx = static_cast<int32_t>((int64_t{f.box.xlo} + f.box.xhi) / 2);
  f.cy = static_cast<int32_t>((int64_t{f.box.ylo} + f.box.yhi) / 2);
}

std::vector<int> dlp_type_segments(const dlp_window& w, int type) {
  std::vector<int> out;
  // The mask has 32 bits, and a shift outside 0 to 31 would be undefined.
  if (type < 0 || type >= 32) return out;
  for (size_t i = 0; i < w.segments.size(); ++i)
    if (w.segments[i].allowed_types & (1u << type)) out.push_back(static_cast<int>(i));
  return out;
}

// Expects an empty design, since the builders append to its lists. Movables are not numbered here,
// and the root's flags stay 0.
int dlp_build_design(dlp_design& d) {
  build_comps(d);
  build_nets(d);
  build_window(d);
  d.root = std::make_unique<dlp_fence>();
  dlp_fence& root = *d.root;
  root.flags = 0;
  for (size_t i = 0; i < d.window.segments.size(); ++i) {
    const box_typ& b = d.window.segments[i].box;
    root.areas.push_back({b, static_cast<int>(i)});
    // The fence's box starts inverted, so the first area sets it outright.
    root.box = {std::min(root.box.xlo, b.xlo), std::min(root.box.ylo, b.ylo), std::max(root.box.xhi, b.xhi),
                std::max(root.box.yhi, b.yhi)};
  }
  // Without areas the box would still be inverted, so the design's bounds stand in.
  if (root.areas.empty()) root.box = {design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi};
  d.area = root.box;
  dlp_fence_set_target(root);
  for (size_t i = 0; i < d.comps.size(); ++i) {
    // A plain pointer into the tree that d.root owns; replacing the root leaves it dangling.
    d.comps[i].fence = &root;
    root.comps.push_back(static_cast<int>(i));
  }
  return 0;
}

long long dlp_net_length(const dlp_design& d, int net) {
  int64_t xlo = INT64_MAX, ylo = INT64_MAX, xhi = INT64_MIN, yhi = INT64_MIN;
  for (const dlp_pin& p : d.nets[static_cast<size_t>(net)].pins) {
    const dlp_comp& c = d.comps[static_cast<size_t>(p.comp)];
    const int64_t x = int64_t{c.x} + p.ox, y = int64_t{c.y} + p.oy;
    xlo = std::min(xlo, x), xhi = std::max(xhi, x), ylo = std::min(ylo, y), yhi = std::max(yhi, y);
  }
  // Pins at (0,0), (30,10) and (10,40) give 30 + 40 = 70. Without pins the limits stay crossed,
  // which is the test for 0.
  return xlo > xhi ? 0 : (xhi - xlo) + (yhi - ylo);
}

long long dlp_wire_length(const dlp_design& d) {
  long long total = 0;
  for (size_t n = 0; n < d.nets.size(); ++n)
    if (d.nets[n].considered) total += dlp_net_length(d, static_cast<int>(n));
  return total;
}
