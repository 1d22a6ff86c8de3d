/*
 * Writes the reports on component spacings, folding thresholds, pin counts and area utilization.
 * Each public report function hands write_report a default file name, a title and a writer from
 * the unnamed namespace; of these writers only the utilization one looks at its argument. The
 * first two reports print the type table as define forms, while the other two walk the nets and
 * components of the design. Utilization rests on dlp_free_space, which measures what the shapes
 * leave uncovered, so overlapping shapes are not counted twice.
 */
#include "ic/devplace/type_reports.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "checks/report_output.h"
#include "database/component.h"
#include "database/design.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/rule_groups.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"

namespace {

const char kTypeReportRuler[] = "# ===========================================================\n";

}  // namespace

// Writes each unordered pair of non-port types once, a type with itself included: indices 0, 1 and
// 2 give 0-0, 0-1, 0-2, 1-1, 1-2 and 2-2. The result is false when the table holds no type other
// than ports.
bool dlp_write_spacing_defines(FILE* f) {
  const dlp_type_table& t = dlp_comp_types();
  bool written = false;
  for (const dlp_comp_type& a : t.types) {
    if (a.isPort()) continue;
    for (const dlp_comp_type& b : t.types) {
      if (b.isPort() || b.index < a.index) continue;
      const dlp_spacing_entry none;
      // The spacing of a pair is looked up in the type with the lower index. That vector may be
      // shorter than the type table, and a pair past its end is written with the values of a
      // default entry instead of being left out.
      const dlp_spacing_entry& e = static_cast<size_t>(b.index) < a.spacing.size() ? a.spacing[b.index] : none;
      std::fprintf(f, "define (component_spacing\n\t(type %s %s)\n", a.name.c_str(), b.name.c_str());
      std::fprintf(f, "\t(distance %s ", dlp_format_coord(e.x).c_str());
      std::fprintf(f, "%s)", dlp_format_coord(e.y).c_str());
      if (e.overlap) std::fputs(" (allow_overlap)", f);
      std::fputs(")\n", f);
      written = true;
    }
  }
  return written;
}

namespace {

void write_component_spacings(FILE* f, void*) {
  if (dlp_comp_types().types.empty()) {
    std::fputs("***************************************\n", f);
    std::fputs("** No spacings are defined           **\n", f);
    std::fputs("***************************************\n", f);
    return;
  }
  std::fputs("# ===== Component spacings rule ================================\n", f);
  dlp_write_spacing_defines(f);
  std::fputs(kTypeReportRuler, f);
}

void write_folding_thresholds(FILE* f, void*) {
  const dlp_type_table& t = dlp_comp_types();
  if (t.types.empty()) {
    std::fputs("***************************************\n", f);
    std::fputs("** No folding threshold are defined  **\n", f);
    std::fputs("***************************************\n", f);
    return;
  }
  std::fputs("# ===== Folding threshold =====================================\n", f);
  for (const dlp_comp_type& type : t.types) {
    // Types that cannot fold are left out, so a table without foldable types still gives the
    // heading and the ruler with nothing between them.
    if (!(type.flags & dlp_type_flags::kFoldable) || type.isPort()) continue;
    std::fprintf(f, "define (folding_threshold\n\t(type %s)\n", type.name.c_str());
    std::fprintf(f, "\t(min_size %s)", dlp_format_coord(type.min_size).c_str());
    std::fprintf(f, " (max_size %s)", dlp_format_coord(type.max_size).c_str());
    std::fprintf(f, " (choices %d)", type.choices);
    std::fputs(")\n", f);
  }
  std::fputs(kTypeReportRuler, f);
}

// One table of how many owners have how many pins, ascending by the
// count, then the totals; the ratio is 0 when there is no owner.  The
// column title is the file format's own ("net(s)" but "components(s)").
void write_pin_count_table(FILE* f, const std::map<int, int>& owners_by_pins, const char* title, const char* owner,
                           const char* owners, int pins, int count) {
  std::fputs(kTypeReportRuler, f);
  std::fprintf(f, "  Number of pin(s)\tNumber of %s.\n", title);
  std::fputs(kTypeReportRuler, f);
  for (const auto& [pin_count, number] : owners_by_pins) std::fprintf(f, "\t%d:\t\t%d\n", pin_count, number);
  std::fprintf(f, "\nTotal number of pins on %s\t= %d\n", owners, pins);
  std::fprintf(f, "Total number of %s\t\t= %d\n", owners, count);
  std::fprintf(f, "Number of pins per %s\t\t= %f\n\n", owner,
               count > 0 ? static_cast<double>(pins) / count : 0.0);
}

// Fills a map from pin count to number of owners, first for nets and then for components. Nets
// with 2, 2 and 3 pins give the rows 2: 2 and 3: 1, a total of 7 pins on 3 nets and a ratio of
// 2.333333. An owner without pins is counted in row 0 and lowers the ratio.
void write_pin_statistics(FILE* f, void*) {
  dlp_comp_types();
  std::map<int, int> by_pins;
  int pins = 0, count = 0;
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next) {
    int here = 0;
    for (const term_typ* t = n->first_term; t; t = t->pterm)
      if (t->isPinOrSmd()) ++here;
    ++by_pins[here];
    pins += here;
    ++count;
  }
  write_pin_count_table(f, by_pins, "net(s)", "net", "nets", pins, count);
  by_pins.clear();
  pins = count = 0;
  // Components count every entry of their pin list, while nets count only terms that pass
  // isPinOrSmd, so the two pin totals need not agree. The map and both sums are reset first
  // because they are shared by the two passes.
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    int here = 0;
    for (const term_typ* t = c->pins; t; t = t->next_in_list) ++here;
    ++by_pins[here];
    pins += here;
    ++count;
  }
  write_pin_count_table(f, by_pins, "components(s)", "component", "components", pins, count);
}

// The box a slab of the sweep spans, along the axis it is cut on.
struct free_slab_rect {
  int32_t lo, hi;  // across the slabs
  int32_t a, b;    // along the cut axis: the slab
};

// Collects the boxes of all component, pin and conductor shapes and reports the share of the
// design box they cover: an area of 10000 with 7500 free prints 0.250000. Any non-null argument
// also outlines the free space in the view.
void write_utilization(FILE* f, void* argument) {
  dlp_comp_types();
  const bool show = argument != nullptr;
  std::fputs("# ====== Utilization report =================================\n\n", f);
  const design_box& d = design_bounds;
  const double area = static_cast<double>(d.xhi - d.xlo) * static_cast<double>(d.yhi - d.ylo);
  std::vector<dlp_free_box> rects;
  const auto take = [&rects](const shape_typ* s) { rects.push_back({s->xlo, s->ylo, s->xhi, s->yhi}); };
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    // The frame component is left out, otherwise its shapes would count as used area.
    if (c->pimage && c->pimage->name && std::strcmp(c->pimage->name, "io_frame") == 0) continue;
    for (const shape_typ* s = c->shapes; s; s = s->next) take(s);
    for (const term_typ* list : {c->pins, c->conductors})
      for (const term_typ* t = list; t; t = t->next_in_list)
        for (const shape_typ* s = t->shape; s; s = s->next) take(s);
  }
  std::vector<dlp_free_box> free;
  // The list of free boxes is requested only for drawing; without it the sweep skips collecting
  // and merging pieces.
  const double free_area = dlp_free_space({d.xlo, d.ylo, d.xhi, d.yhi}, rects, show ? &free : nullptr);
  std::fprintf(f, "(Component_utilization %f)\n", area > 0 ? (area - free_area) / area : 0.0);
  if (show) {
    // Stand-in until the view's line drawing takes a colour of the colour
    // table: the free space is outlined in the colour of drawing state 2.
    for (const dlp_free_box& r : free) {
      draw_line(r.xlo, r.ylo, r.xhi, r.ylo, 2);
      draw_line(r.xhi, r.ylo, r.xhi, r.yhi, 2);
      draw_line(r.xhi, r.yhi, r.xlo, r.yhi, 2);
      draw_line(r.xlo, r.yhi, r.xlo, r.ylo, 2);
    }
    repaint_view(2);
  }
  std::fputs("\n# ===========================================================\n", f);
}

}  // namespace

// Sweeps the box slab by slab and sums the gaps between the rectangles. For a box from (0, 0) to
// (10, 10) and one rectangle from (2, 3) to (6, 7), the x cuts are 0, 2, 6 and 10. The slabs give
// 2 * 10 = 20, then 4 * (3 + 3) = 24, then 4 * 10 = 40, so 84 is free, which is 100 less the 16
// covered. When a list is passed, its old contents are replaced by the free boxes.
double dlp_free_space(const dlp_free_box& box, const std::vector<dlp_free_box>& rects,
                      std::vector<dlp_free_box>* free) {
  // Slabs are cut along the axis with fewer distinct edges; within a slab
  // every rectangle either spans it whole or misses it.
  std::set<int32_t> xs{box.xlo, box.xhi}, ys{box.ylo, box.yhi};
  for (const dlp_free_box& r : rects) {
    xs.insert(r.xlo);
    xs.insert(r.xhi);
    ys.insert(r.ylo);
    ys.insert(r.yhi);
  }
  const bool cut_x = xs.size() <= ys.size();
  const std::set<int32_t>& cuts = cut_x ? xs : ys;
  const int32_t lo = cut_x ? box.xlo : box.ylo, hi = cut_x ? box.xhi : box.yhi;
  const int32_t across_lo = cut_x ? box.ylo : box.xlo, across_hi = cut_x ? box.yhi : box.xhi;
  double free_area = 0;
  std::vector<free_slab_rect> pieces;
  std::vector<std::pair<int32_t, int32_t>> spans;
  for (auto it = cuts.begin(); it != cuts.end() && std::next(it) != cuts.end(); ++it) {
    const int32_t c = *it, next = *std::next(it);
    // Rectangles may reach outside the box and add cuts there; those slabs are ignored. The box's
    // own edges are among the cuts, so no slab straddles its border.
    if (c >= hi) break;
    if (c < lo) continue;
    const double w = static_cast<double>(next) - c;
    spans.clear();
    for (const dlp_free_box& r : rects) {
      const int32_t a = cut_x ? r.xlo : r.ylo, b = cut_x ? r.xhi : r.yhi;
      if (a <= c && b >= next && a < b) spans.emplace_back(cut_x ? r.ylo : r.xlo, cut_x ? r.yhi : r.xhi);
    }
    // Sorting by start lets one cursor find the gaps. It marks how far the slab is covered and
    // only moves forward, so a span nested in an earlier one, such as 2 to 4 after 0 to 9, opens
    // no gap.
    std::sort(spans.begin(), spans.end());
    int32_t cursor = across_lo;
    const auto gap = [&](int32_t end) {
      if (end <= cursor) return;
      free_area += (static_cast<double>(end) - cursor) * w;
      if (free) pieces.push_back({cursor, end, c, next});
    };
    for (const auto& [start, end] : spans) {
      if (cursor >= across_hi) break;
      if (start > cursor) gap(std::min(start, across_hi));
      cursor = std::max(cursor, end);
    }
    if (cursor < across_hi) gap(across_hi);
  }
  if (!free) return free_area;
  // A free piece that continues the one of the slab before exactly (the
  // same extent across, touching along) is taken into it.
  std::map<std::pair<int32_t, int32_t>, size_t> open;
  std::vector<free_slab_rect> merged;
  for (const free_slab_rect& p : pieces) {
    auto found = open.find({p.lo, p.hi});
    if (found != open.end() && merged[found->second].b == p.a) {
      merged[found->second].b = p.b;
      continue;
    }
    // Remembers the latest box for this extent. Pieces come in ascending slab order, so an older
    // box with the same extent that does not touch this piece can no longer grow and may be
    // replaced. An index is kept because merged can reallocate.
    open[{p.lo, p.hi}] = merged.size();
    merged.push_back(p);
  }
  free->clear();
  for (const free_slab_rect& m : merged)
    free->push_back(cut_x ? dlp_free_box{m.a, m.lo, m.b, m.hi} : dlp_free_box{m.lo, m.a, m.hi, m.b});
  return free_area;
}

int report_component_spacings(const char* destination, void* argument) {
  return write_report(destination, argument, report_component_spacings, "compspc.rpt", "CompSpacing", "$/compspc.rpt",
                      "CompSpacing", write_component_spacings);
}

int report_folding_threshold(const char* destination, void* argument) {
  return write_report(destination, argument, report_folding_threshold, "thrhold.rpt", "FoldThreshold",
                      "$/thrhold.rpt", "FoldThreshold", write_folding_thresholds);
}

int report_pin_stat(const char* destination, void* argument) {
  return write_report(destination, argument, report_pin_stat, "pinstat.rpt", "Pin Statistics", "$/pinstat.rpt",
                      "Pin Statistics", write_pin_statistics);
}

int report_utilization(const char* destination, void* argument) {
  // The show flag comes with the exact destination word and the report is
  // written under that name.
  static int show_space = 1;
  // The writer tests the argument only for null, so the address matters and not the value. Being
  // static, the flag stays valid after this function returns. An argument given by the caller is
  // passed on unchanged.
  if (!argument && destination && std::strcmp(destination, "show_space") == 0) argument = &show_space;
  return write_report(destination, argument, report_utilization, "util.rpt", "Utilization", "$/util.rpt",
                      "Utilization", write_utilization);
}
