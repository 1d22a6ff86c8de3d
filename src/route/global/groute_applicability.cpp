// Whether global routing applies to the design: the design application
// style and, for chip assembly, whether large blocks cover enough of the
// design, asked of the user (the pass loop) or decided silently once per
// run (the detail router and the power router).
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "selection/selection.h"

namespace {

// Answers kept until reset_groute_applicability. ask turns false once the user has agreed,
// silent_decided tells whether silent_result is final, and a negative wire_count or large_area
// means not computed yet.
struct applicability_state {
  bool ask = true;
  bool silent_decided = false;
  bool silent_result = false;
  int wire_count = -1;
  double large_area = -1.0;
};
applicability_state app;

bool box_of(const place_typ* c, box_typ* b) { return component_box(c, *b); }

// A component whose image (or auxiliary image) is marked to stay out.
bool component_excluded(const place_typ* c) {
  // Either bit is enough, on the main image or on images[1]. A component without a main image is
  // never excluded.
  constexpr uint8_t kOut = (1u << 5) | (1u << 6);
  if (!c->pimage) {
    if ((c->pins || c->conductors || c->keepouts) && trace_output_on) out_printf("## returning NULL from place_typ::image()\n");
    return false;
  }
  if (c->pimage->state & kOut) return true;
  return c->images[1] && (c->images[1]->state & kOut);
}

double box_area(const box_typ& b) { return static_cast<double>(b.xhi - b.xlo) * static_cast<double>(b.yhi - b.ylo); }

}  // namespace

void reset_groute_applicability() { app = applicability_state{}; }

bool set_design_application(const char* word) {
  static const char* const kStyles[] = {"chip_assembly", "device_level", "channel",  "datapath",  "standard_cell",
                                        "row_based_xtr", "sea_of_cell",  "analog",   "dp_channel"};
  // Only the first four letters count, in any case, so "chip" and "chip_assembly" both give 1 and
  // "data" gives 4. A shorter word matches no style, while "pcb" must match whole. An unknown word
  // leaves the style as it was.
  for (int i = 0; i < 9; ++i)
    if (strncasecmp(word, kStyles[i], 4) == 0) {
      groute.application = i + 1;
      return true;
    }
  if (strcasecmp(word, "pcb") == 0) {
    groute.application = 10;
    return true;
  }
  emit_message("unknownOption", "set design_application", word);
  return false;
}

bool is_block_component(const place_typ* c, double threshold, bool skip_pin_test) {
  box_typ b;
  if (!box_of(c, &b)) return false;
  const design_box p = pcb_boundary_box();
  const int64_t W = static_cast<int64_t>(p.xhi) - p.xlo, H = static_cast<int64_t>(p.yhi) - p.ylo;
  const int64_t w = static_cast<int64_t>(b.xhi) - b.xlo, h = static_cast<int64_t>(b.yhi) - b.ylo;
  // Something that spans over nine tenths of the boundary both ways is not a block: on 1000 by
  // 1000, a 950 by 950 component is refused, while 950 by 300 goes on to the area test.
  if (w > (9 * W) / 10 && h > (9 * H) / 10) return false;
  if (static_cast<double>(w) * static_cast<double>(h) >= threshold) return true;
  if (skip_pin_test) return false;
  int pins = 0;
  // Counting stops at 21, which is enough to answer the test below.
  for (const term_typ* t = c->pins; t && pins <= 20; t = t->next_in_list) ++pins;
  return pins > 20;
}

// Finds where the sorted component areas jump most in proportion, and takes a third of the average
// area above the jump. Areas 10, 12, 300 and 330 grow by 0.2, 24 and 0.1, so the large ones are
// 300 and 330 and the threshold is 315 / 3 = 105. The result is kept until the reset.
double groute_macro_area_threshold() {
  if (app.large_area >= 0) return app.large_area;
  std::vector<double> areas;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    box_typ b;
    areas.push_back(box_of(c, &b) ? box_area(b) : 0.0);
  }
  // Ordered by the area in user units, truncated, as the sort key gives it.
  const double u = to_user_units(1);
  std::stable_sort(areas.begin(), areas.end(), [u](double a, double b) {
    return static_cast<int64_t>(a * u * u) < static_cast<int64_t>(b * u * u);
  });
  double best = 0.0;
  size_t from = areas.size();
  for (size_t i = 0; i + 1 < areas.size(); ++i) {
    // An area of zero counts as 1 so that the growth can be divided by it.
    const double cur = areas[i] > 0 ? areas[i] : 1.0;
    const double growth = (areas[i + 1] - cur) / cur;
    if (growth > 0 && growth > best) {
      best = growth;
      from = i + 1;
    }
  }
  if (from < areas.size()) {
    double sum = 0.0;
    for (size_t i = from; i < areas.size(); ++i) sum += areas[i];
    app.large_area = sum / static_cast<double>(areas.size() - from) / 3.0;
  } else if (!areas.empty()) {
    // No area grows over the one before, as with a single component or equal ones. One less than
    // the largest area lets components of that size reach the threshold.
    app.large_area = (areas.back() > 0 ? areas.back() : 1.0) - 1.0;
  } else {
    app.large_area = 0.0;
  }
  return app.large_area;
}

bool ok_to_groute(bool interactive) {
  const design_box sb = signal_boundary_box();
  const double A = static_cast<double>(sb.xhi - sb.xlo) * static_cast<double>(sb.yhi - sb.ylo);
  if (interactive) {
    if (groute.application == 0) {
      if (!is_ic_mode()) {
        groute.application = 10;
        return true;
      }
      groute.application = 1;
    }
    if (groute.application != 1) return true;
    if (!app.ask) return true;
    const double tile = static_cast<double>(groute.tile_size);
    // The threshold is never below the area of one tile.
    const double threshold = std::max(groute_macro_area_threshold(), tile * tile);
    double S = 0.0;
    long long N = 0;
    for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      if (component_excluded(c)) continue;
      ++N;
      box_typ b;
      if (is_block_component(c, threshold, false) && box_of(c, &b)) S += box_area(b);
    }
    // The questions go in order of doubt: no block area at all, blocks under half of the signal
    // boundary, then more than 20000 components. With A = 1000, S = 400 asks "okToGroute", while S
    // = 600 with 300 components asks nothing.
    const char* key = S == 0 ? "okToGrouteByCompSize" : S < 0.5 * A ? "okToGroute" : N > 20000 ? "okToGrouteByCompNo" : nullptr;
    // An answer of 0 means go ahead and ends the asking; after any other answer the next call asks
    // again.
    if (!key || confirm_message(key) == 0) {
      app.ask = false;
      return true;
    }
    return false;
  }
  if (groute.application != 0) return groute.application == 1;
  if (app.silent_decided) return app.silent_result;
  if (app.wire_count < 0) {
    app.wire_count = 0;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (const wire_typ* w = n->first_wire; w; w = w->next_in_net) ++app.wire_count;
  }
  // Marked as decided before the count is tested, so a design with fewer than 1000 connections
  // keeps the initial false for later calls too.
  app.silent_decided = true;
  if (app.wire_count < 1000) return app.silent_result;
  const int64_t m = 3LL * pseudo_inch;
  const double threshold = groute_macro_area_threshold();
  double S = 0.0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (component_excluded(c)) continue;
    box_typ b;
    if (!is_block_component(c, threshold, false) || !box_of(c, &b)) continue;
    // Here a block counts only when both its sides reach m, so long thin ones add nothing to S.
    if (b.xhi - b.xlo >= m && b.yhi - b.ylo >= m) S += box_area(b);
  }
  app.silent_result = S > 0 && S > 0.4 * A;
  return app.silent_result;
}
