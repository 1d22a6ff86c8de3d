/*
 * Builds padstacks from their descriptors: pad shapes cut into pieces, the outlines those pieces
 * stand for, attach and via site settings, properties, rules and via array templates.
 * read_padstack_body dispatches the items of a full definition, while read_define_padstack changes
 * a padstack that already exists and shares the attach and via site readers with it. For a
 * template, read_cut gathers the clauses of one cut and finish_cut then settles its two connect
 * layers, because clauses may come in any order. A snapshot class saves and restores what a define
 * statement can change.
 */
#include "reader/padstack_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/pad_outlines.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "reader/keepouts.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "reader/rule_descriptor.h"
#include "reader/shape_descriptor.h"
#include "database/rule_record.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "database/session/switches.h"
#include "undo/state_snapshot.h"

namespace {

// The pieces of a polygon (or of a large circle) replace the shape read;
// every other shape stays as it is.
shape_typ* decomposed(shape_typ* chain, int mode) {
  shape_typ* pieces = nullptr;
  decompose_shape(chain, &pieces, mode, false);
  // Without pieces the chain itself goes back; otherwise it is freed, so a caller must go on with
  // the returned pointer and drop the one it passed in.
  if (!pieces) return chain;
  delete_shape_chain(chain, false);
  return pieces;
}

// "(" shape descriptor, for the reduced shape of a pad item; the item's
// ")" follows.
int read_reduced(shape_typ** out) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, "reduced");
  shape_typ* s = nullptr;
  if (read_shape_descriptor(&s, true) != 0) return 1;
  *out = decomposed(s, 0);
  // A missing ")" frees the pieces and clears the out pointer, so the caller has nothing to
  // release after a failure.
  if (expect_close("reduced") != 0) {
    delete_shape_chain(*out, false);
    *out = nullptr;
    return 1;
  }
  return 0;
}

// The corners of a single closed polygon whose edges share one aperture,
// a corner repeated in place counted once; empty for anything else.
std::vector<std::pair<int32_t, int32_t>> polygon_corners(const shape_typ* chain, int32_t* width) {
  std::vector<std::pair<int32_t, int32_t>> corners;
  *width = chain ? chain->diameter : 0;
  for (const shape_typ* s = chain; s; s = s->next) {
    // One record of another kind, aperture or layer span empties the result, since a single width
    // and span must describe the whole outline.
    if (s->shapeKind() != POLYGON || s->diameter != chain->diameter || s->zlo != chain->zlo || s->zhi != chain->zhi)
      return {};
    if (corners.empty() || corners.back() != std::make_pair(s->xpt, s->ypt)) corners.emplace_back(s->xpt, s->ypt);
  }
  while (corners.size() > 1 && corners.back() == corners.front()) corners.pop_back();
  // The closing corner that repeats the first is gone by now: a square given with five points
  // counts four. Fewer than three corners enclose nothing.
  if (corners.size() < 3) return {};
  return corners;
}

// Shoelace sum, in double because products of two int32_t coordinates can overflow. The corners
// (0,0), (10,0), (10,5), (0,5) sum to 100 and give 50; fabs makes the direction of travel
// irrelevant.
double polygon_area(const std::vector<std::pair<int32_t, int32_t>>& c) {
  double twice = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const auto& a = c[i];
    const auto& b = c[(i + 1) % c.size()];
    twice += static_cast<double>(a.first) * b.second - static_cast<double>(b.first) * a.second;
  }
  return std::fabs(twice) / 2;
}

// Whether rectangles that differ from the polygon stand for it: pieces
// that fit inside slanted sides lose copper, and a drawn rim is round at
// the corners where the pieces are square.  Any other piece kind keeps the
// outline's own edges.  The area is the corners' own, without the rim.
bool pieces_differ(const shape_typ* pieces, double area, int32_t rim) {
  double covered = 0;
  for (const shape_typ* p = pieces; p; p = p->next) {
    if (p->shapeKind() != RECTANGLE) return false;
    covered += static_cast<double>(p->xhi - p->xlo) * (p->yhi - p->ylo);
  }
  // The tolerance of 1 absorbs rounding. A 10 by 5 rectangle in one piece covers 50 of 50 and does
  // not differ; a triangle of area 50 covered by a 10 by 10 piece does. With a rim the areas do
  // not matter.
  return rim > 0 || std::fabs(covered - area) > 1;
}

}  // namespace

// Reads the rest of a shape item: the descriptor, then any reduced, connect and window clauses.
// The out values are set to null and true at the start and get their results at the very end, so a
// failed read hands out no shapes. outline may be null when the caller has no use for it.
int read_pad_shape(shape_typ** shapes, shape_typ** reduced, bool* connectable_out, pad_outline_typ* outline) {
  *shapes = *reduced = nullptr;
  *connectable_out = true;
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, "shape");
  shape_typ* pads = nullptr;
  if (read_shape_descriptor(&pads, true) != 0) return 1;
  int32_t width = 0;
  // The corners must be taken before the decomposition, which may free the chain they are read
  // from.
  std::vector<std::pair<int32_t, int32_t>> corners = polygon_corners(pads, &width);
  // The pieces cover the pad's outline, its slanted sides and the rim an
  // aperture draws round its corners: pieces that fit inside leave copper
  // the router does not see, and it lays wires into the pad's clearance.
  // On real boards covering trades a few connections left open for many
  // fewer conflicts.
  pads = decomposed(pads, !corners.empty() ? kDecomposeCover : 0);
  shape_typ* red_head = nullptr;
  shape_typ* red_tail = nullptr;
  read_windows windows;
  bool connectable = true;
  auto fail = [&]() {
    delete_shape_chain(pads, false);
    delete_shape_chain(red_head, false);
    return 1;
  };
  for (;;) {
    // A negative result ends the list, a positive one is a failure, and 0 leaves the clause's
    // keyword in token.
    const int next = next_list_keyword(token, "shape");
    if (next < 0) break;
    if (next > 0) return fail();
    if (word_is(token, "reduced")) {
      shape_typ* r = nullptr;
      if (read_reduced(&r) != 0) return fail();
      // Several reduced clauses add up to one chain in the order read.
      append_shape_tracked(&red_head, &red_tail, r);
    } else if (word_is(token, "connect")) {
      if (read_token(&code, token) != 0) {
        report_unexpected_eof("connect");
        return fail();
      }
      // Any word but "off" leaves the pad connectable.
      if (word_is(token, "off")) connectable = false;
      if (expect_close("connect") != 0) return fail();
    } else if (word_is(token, "window")) {
      shape_typ* w = nullptr;
      if (read_window(&w) != 0) return fail();
      // Windows are gathered here and cut after the whole list is read, so their place among the
      // other clauses does not matter.
      windows.push_back(w);
    } else {
      report_unrecognized_token(token, "shape");
      return fail();
    }
  }
  if (!windows.empty()) {
    // A pad is copper cut as an area is: a round window by the rectangles
    // inside its outline, and a round or path pad where a window meets it.
    pads = cut_windows_from_area(pads, windows, true);
    // The corners describe the uncut pad; clearing them keeps the outline below from being
    // recorded for a pad with windows.
    corners.clear();
  }
  // Half the aperture, rounded down: a width of 9 gives 4, and widths of 0 and 1 give no rim.
  const int32_t rim = width > 1 ? width / 2 : 0;
  // An outline is recorded just where the rectangles misstate the pad; otherwise outline->corners
  // stays as it came, which read_padstack_body takes as nothing to keep.
  if (outline && !corners.empty() && pads && pieces_differ(pads, polygon_area(corners), rim)) {
    int32_t lx = INT32_MAX, ly = INT32_MAX, hx = INT32_MIN, hy = INT32_MIN;
    for (const shape_typ* q = pads; q; q = q->next)
      lx = std::min(lx, q->xlo), ly = std::min(ly, q->ylo), hx = std::max(hx, q->xhi), hy = std::max(hy, q->yhi);
    // How far the outline with its rim reaches beyond the box round the pieces, kept as a maximum
    // over the pads read. With a rim of 5, a corner at x 0 and pieces starting at x 0 the gap is
    // 5; pieces starting at -5 make it 0.
    for (const auto& [cx, cy] : corners)
      largest_outline_gap = std::max({largest_outline_gap, lx - cx + rim, cx - hx + rim, ly - cy + rim, cy - hy + rim});
    outline->zlo = pads->zlo;
    outline->zhi = pads->zhi;
    outline->width = rim > 0 ? width : 0;
    outline->corners = std::move(corners);
  }
  // Pad shapes are copper of the terminals built from them.
  for (shape_typ* s = pads; s; s = s->next) s->setObjKind(OBJ_TERM);
  *shapes = pads;
  *reduced = red_head;
  *connectable_out = connectable;
  return 0;
}

// Reads the rest of an attach item: "off", or "on" with an optional "(use_via name)". "off" sets a
// flag and leaves attach_via alone, so a via named earlier is still there if "on" follows.
int read_attach(padstack_typ* p) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_failed_to_get_token("on|off", "attach");
  if (word_is(token, "off")) {
    p->flags |= padstack_flags::kNoAttach;
    return expect_close("attach");
  }
  if (!word_is(token, "on")) return report_unrecognized_token(token, "attach");
  p->flags &= static_cast<uint8_t>(~padstack_flags::kNoAttach);
  if (read_token(&code, token) != 0) return report_failed_to_get_token(")", "attach");
  // A plain "(attach on)" ends here; with a use_via clause two more parentheses have to be closed,
  // the clause's and the item's.
  if (is_close(token)) return 0;
  if (!is_open(token)) return report_expected_parens(token, "attach");
  if (read_token(&code, token) != 0 || !word_is(token, "use_via")) return report_failed_to_get_token("use_via", "attach");
  std::string name;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_failed_to_get_token("via", "use_via");
  // An unknown via is reported but does not fail the item: the earlier attach_via stays and
  // reading goes on.
  if (term_typ* via = find_via(name.c_str())) p->attach_via = via;
  else emit_message("viaNotFound", name.c_str());
  if (expect_close("use_via") != 0) return 1;
  return expect_close("attach");
}

// Reads the rest of a via_site item: "off" drops the sites gathered so far, anything else must be
// a point, whose first token is pushed back to be read as a coordinate.
int read_via_site(padstack_typ* p) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("via_site");
  if (word_is(token, "off")) {
    p->sites.clear();
    return expect_close("via_site");
  }
  unread_token();
  int32_t x, y;
  if (read_point_checked(&x, &y, "via_site") != 0) return 1;
  // New sites go to the front, so (1,1) followed by (2,2) is kept as (2,2), (1,1).
  p->sites.insert(p->sites.begin(), padstack_typ::via_site{x, y});
  return expect_close("via_site");
}

int read_via_properties(padstack_typ* p) {
  user_property_typ* list = nullptr;
  const int result = read_user_properties(&list, "via property");
  // What was read is set on the padstack even when the list ended in an error; the result is
  // passed on afterwards.
  for (user_property_typ* u = list; u; u = u->next) {
    prop_value v;
    // The kind decides which member of the value is filled, and the same kind goes along so that
    // the value is read back through that member.
    if (u->kind() == prop_kind::kInteger) v.int_value = u->int_value;
    else if (u->kind() == prop_kind::kReal) v.real_value = u->real_value;
    else v.text = u->text;
    set_user_property(&p->properties, u->name, v, u->kind());
  }
  free_user_properties(list);
  return result;
}

// Applies a define statement to an existing padstack; an unknown name is an error and makes no new
// one. Items are applied as they are read, so those before a faulty one stay in force.
int read_define_padstack() {
  std::string name;
  int code;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("padstack");
  padstack_typ* p = find_padstack(name.c_str());
  if (!p) {
    emit_message("unknownObjectType", "padstack", name.c_str());
    return 1;
  }
  char token[kTokenBuffer];
  for (;;) {
    // The end of the input closes the statement as its ")" would.
    if (read_token(&code, token) != 0 || is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "padstack");
    if (read_token(&code, token) != 0) return report_unexpected_eof("padstack");
    int result;
    // Items other than these two are skipped whole, while read_padstack_body rejects a keyword it
    // does not know.
    if (word_is(token, "via_site")) result = read_via_site(p);
    else if (word_is(token, "attach")) result = read_attach(p);
    else result = skip_sexpr();
    if (result != 0) return 1;
  }
}

// Reads the items of a padstack up to its ")". Pads are gathered in a local chain that the caller
// receives through shapes on success; reduced shapes, items, outlines, flags and rules go straight
// onto the padstack.
int read_padstack_body(padstack_typ* p, shape_typ** shapes) {
  *shapes = nullptr;
  p->outlines.clear();
  // A local object, so it ends with this call on the error returns too; the unit and resolution
  // items set its pushed mark.
  section_unit_scope unit;
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  shape_typ* red_tail = nullptr;
  // Finds the end of the reduced shapes already present, because new ones are appended to them.
  for (shape_typ* s = p->reduced; s; s = s->next) red_tail = s;
  char token[kTokenBuffer];
  int code;
  const char* name = p->name ? p->name : "padstack";
  auto fail = [&]() {
    delete_shape_chain(head, false);
    return 1;
  };
  int item = 0;
  for (;;) {
    if (read_token(&code, token) != 0) {
      report_unexpected_eof(name);
      return fail();
    }
    if (is_close(token)) break;
    if (!is_open(token)) {
      report_expected_parens(token, name);
      return fail();
    }
    if (read_token(&code, token) != 0) {
      report_unexpected_eof(name);
      return fail();
    }
    int result = 0;
    if (word_is(token, "shape")) {
      shape_typ* pads = nullptr;
      shape_typ* reduced = nullptr;
      bool connectable = true;
      pad_outline_typ outline;
      if (read_pad_shape(&pads, &reduced, &connectable, &outline) != 0) return fail();
      // In ic mode a pad without shapes or on layer 0 is dropped before the item count goes up, so
      // the pads kept are numbered 1, 2, 3 without holes.
      const bool unbound = !pads || pads->zlo == 0;
      if (is_ic_mode() && unbound) {
        delete_shape_chain(pads, false);
        delete_shape_chain(reduced, false);
        continue;
      }
      if (!outline.corners.empty()) p->outlines.push_back(std::move(outline));
      pad_item_typ it;
      it.number = ++item;
      // The item points at the heads of the very chains that are appended below, not at copies, so
      // those shapes must live as long as the item.
      it.first_pad = pads;
      it.first_reduced = reduced;
      it.connectable = connectable;
      // The pad's copper itself carries the mark, so that whatever copies
      // it onto a pin (and the router and the editors reading the pin)
      // sees copper that no wire may join.
      if (!connectable)
        for (shape_typ* s = pads; s; s = s->next) s->setConnect(true);
      p->items.push_back(it);
      append_shape_tracked(&head, &tail, pads);
      append_shape_tracked(&p->reduced, &red_tail, reduced);
    } else if (word_is(token, "attach")) {
      result = read_attach(p);
    } else if (word_is(token, "via_site")) {
      result = read_via_site(p);
    } else if (word_is(token, "rotate") || word_is(token, "absolute")) {
      // The keyword has to be remembered here, since the next read overwrites token with "on" or
      // "off".
      const bool rotate = word_is(token, "rotate");
      const char* context = rotate ? "rotate" : "absolute";
      if (read_token(&code, token) != 0) {
        report_unexpected_eof(context);
        return fail();
      }
      if (word_is(token, "off")) {
        // "rotate off" and "absolute on" each set a flag; "rotate on" and "absolute off" are
        // accepted but clear nothing.
        if (rotate) p->flags |= padstack_flags::kNoRotation;
      } else if (word_is(token, "on")) {
        if (!rotate) p->flags |= padstack_flags::kAbsolute;
      } else {
        report_unrecognized_token(token, context);
        return fail();
      }
      result = expect_close(context);
    } else if (word_is(token, "rule")) {
      // The first rule item makes the padstack's rule record, and later ones add to the same
      // record.
      if (!p->rule) p->rule = clone_rule(nullptr);
      bool reorder_given = false;
      result = read_rule_descriptor(p->rule, &reorder_given);
      rule_kind_marks.design |= rule_kind_bits::kPadstack;
    } else if (word_prefix(token, "resolution", 4)) {
      result = read_section_unit(true, &unit.pushed, true);
    } else if (word_is(token, "unit")) {
      result = read_section_unit(false, &unit.pushed, true);
    } else if (word_is(token, "property")) {
      result = read_via_properties(p);
    } else {
      report_unrecognized_token(token, name);
      return fail();
    }
    if (result != 0) return fail();
  }
  *shapes = head;
  return 0;
}

// -- via array templates ------------------------------------------------------------------

namespace {

// The routing layer of that name (the parser's case rule), 0 when none.
int routing_layer_number(const char* name) {
  const layer_typ* l = find_design_layer(name);
  // A layer whose index lies outside 1 to design_layer_count counts as not found, which leaves 0
  // free to mean none.
  return l && l->index > 0 && l->index <= design_layer_count ? l->index : 0;
}

// What the clauses of one cut have given so far. A plain overhang is one with neither "connect
// off" nor a wire width range; finish_cut combines the plain ones with the width lists into two
// connect layers.
struct cut_reading {
  via_cut_typ* cut = nullptr;
  bool size_given = false;
  bool clear_given = false;
  bool cut_layer_given = false;
  bool cut_name_given = false;
  int plain = 0;  // plain overhangs read
  int plain_layer[2] = {0, 0};
  int32_t plain_x[2] = {0, 0}, plain_y[2] = {0, 0};
  // Layers that have a width list, at most two; a further range for the same layer does not count
  // again.
  int width_layers = 0;
};

// What must be known across the cuts of a template for the checks at its end. Layer numbers start
// at 1, so 0 in a bound means that no layer has been met.
struct template_reading {
  padstack_typ* padstack = nullptr;
  int lowest_cut = 0, highest_cut = 0;    // cut layers named
  int lowest_conn = 0, highest_conn = 0;  // connect layers met
  bool uses_ranges = false;
  int cuts = 0;
};

// Stretches the span to take in the layer. Starting from 0 and 0, layers 3, 1 and 4 give 3 to 3, 1
// to 3 and 1 to 4.
void widen(int* lo, int* hi, int layer) {
  if (!*lo || layer < *lo) *lo = layer;
  if (!*hi || layer > *hi) *hi = layer;
}

// Reports and returns 1, so that a caller can return the call itself.
int cut_needs_two(const via_cut_typ* c, const padstack_typ* p) {
  emit_message("cutNeedsTwoConnectLayers", c->name ? c->name : "", p->name ? p->name : "");
  return 1;
}

// The overhangs of the entry with the smallest minimum wire width.
void narrowest_overhang(const std::vector<via_cut_typ::width_range>& list, int32_t* x, int32_t* y) {
  const via_cut_typ::width_range* best = nullptr;
  // The first of equal widths wins, as the comparison is strict. An empty list leaves x and y
  // untouched, so the caller's values remain.
  for (const auto& e : list)
    if (!best || e.min_width < best->min_width) best = &e;
  if (best) *x = best->overhang_x, *y = best->overhang_y;
}

// Settles connect1 as the lower layer and connect2 as the upper one, each with its overhangs, from
// two width lists, one list and one plain overhang, or two plain overhangs. read_cut must have
// checked that one of these combinations is present. The spans of the cut are then folded into the
// padstack.
int finish_cut(cut_reading& r, template_reading& t) {
  via_cut_typ* c = r.cut;
  padstack_typ* p = t.padstack;
  // The wire-width lists, the lower layer first.
  if (r.width_layers == 2 && c->range_layer[1] < c->range_layer[0]) {
    std::swap(c->range_layer[0], c->range_layer[1]);
    std::swap(c->ranges[0], c->ranges[1]);
  }
  if (r.plain == 0) {
    // Without plain overhangs the two lists, sorted by layer above, supply both layers.
    c->connect1 = c->range_layer[0];
    c->connect2 = c->range_layer[1];
    narrowest_overhang(c->ranges[0], &c->overhang1_x, &c->overhang1_y);
    narrowest_overhang(c->ranges[1], &c->overhang2_x, &c->overhang2_y);
  } else if (r.plain == 1) {
    const int plain = r.plain_layer[0];
    int other = 0, index = -1;
    for (int i = 0; i < r.width_layers; ++i)
      if (c->range_layer[i] != plain) other = c->range_layer[i], index = i;
    if (r.width_layers == 2 && c->range_layer[0] != plain && c->range_layer[1] != plain) return cut_needs_two(c, p);
    int32_t ox = 0, oy = 0;
    if (index >= 0) narrowest_overhang(c->ranges[index], &ox, &oy);
    // A plain overhang on layer 3 and a list for layer 2 make layer 2 connect1 and layer 3
    // connect2. If the list is for the plain layer itself, other is 0 and so is connect2, which
    // the test of connect2 further down skips.
    if (!other || plain < other) {
      c->connect1 = plain, c->overhang1_x = r.plain_x[0], c->overhang1_y = r.plain_y[0];
      c->connect2 = other, c->overhang2_x = ox, c->overhang2_y = oy;
    } else {
      c->connect1 = other, c->overhang1_x = ox, c->overhang1_y = oy;
      c->connect2 = plain, c->overhang2_x = r.plain_x[0], c->overhang2_y = r.plain_y[0];
    }
  } else {
    c->connect1 = r.plain_layer[0], c->overhang1_x = r.plain_x[0], c->overhang1_y = r.plain_y[0];
    c->connect2 = r.plain_layer[1], c->overhang2_x = r.plain_x[1], c->overhang2_y = r.plain_y[1];
    // The overhangs must change places together with their layers.
    if (c->connect2 < c->connect1) {
      std::swap(c->connect1, c->connect2);
      std::swap(c->overhang1_x, c->overhang2_x);
      std::swap(c->overhang1_y, c->overhang2_y);
    }
    if ((c->range_layer[0] && c->range_layer[0] != c->connect1) ||
        (c->range_layer[1] && c->range_layer[1] != c->connect2))
      return cut_needs_two(c, p);
  }
  // The longer side of the cut with the larger overhang on both sides: size 10 with overhangs 2
  // and 3 gives 10 + 2 * 3 = 16. The padstack keeps the largest over its cuts.
  const int32_t extent = std::max(c->size_y + 2 * std::max(c->overhang1_y, c->overhang2_y),
                                  c->size_x + 2 * std::max(c->overhang1_x, c->overhang2_x));
  p->cut_extent = std::max(p->cut_extent, extent);
  // The smaller of the x and y figures: clear 8, size 10 and a smaller overhang of 2 give 8 + 2 *
  // (10 + 2) = 32.
  c->step = std::min(c->clear_x + 2 * (c->size_x + std::min(c->overhang1_x, c->overhang2_x)),
                     c->clear_y + 2 * (c->size_y + std::min(c->overhang1_y, c->overhang2_y)));
  // connect_lo of 0 means not set yet and must not enter the minimum, or it would stay 0; the
  // maximum for connect_hi needs no such test.
  if (c->connect1) p->connect_lo = static_cast<uint8_t>(p->connect_lo ? std::min<int>(p->connect_lo, c->connect1) : c->connect1);
  if (c->connect2) p->connect_hi = static_cast<uint8_t>(std::max<int>(p->connect_hi, c->connect2));
  return 0;
}

// One or two dimensions: the second is taken when the next token is a number.
int read_one_or_two(int32_t* a, int32_t* b, const char* context) {
  if (read_coord_checked(a, context) != 0) return 1;
  *b = *a;
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof(context);
  // The token was read just for its code; it goes back so that the coordinate reader sees the
  // number itself.
  unread_token();
  if (code == TOKEN_INT || code == TOKEN_REAL) return read_coord_checked(b, context);
  return 0;
}

// Reads the rest of an overhang item: a layer, one or two dimensions, and an optional clause that
// decides where they go. They become a no_connect marker for "connect off", an entry of a width
// list for "wire_width_range", or else a plain overhang.
int read_overhang(cut_reading& r, template_reading& t) {
  via_cut_typ* c = r.cut;
  std::string layer_name;
  int code;
  if (read_token_text(&code, layer_name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("overhang/overlap");
  const int layer = routing_layer_number(layer_name.c_str());
  if (!layer) return 1;
  // Done before the kind of overhang is known, so a "connect off" layer widens the template's
  // connect span too.
  widen(&t.lowest_conn, &t.highest_conn, layer);
  char token[kTokenBuffer];
  if (read_token(&code, token) != 0) return report_unexpected_eof("overhang/overlap");
  unread_token();
  if (code != TOKEN_INT && code != TOKEN_REAL) {
    emit_message("missingValue", "overhang/overlap", "at least one value");
    return 1;
  }
  int32_t dx, dy;
  if (read_one_or_two(&dx, &dy, "overhang/overlap") != 0) return 1;
  if (read_token(&code, token) != 0) return report_unexpected_eof("overhang/overlap");
  bool plain = true;
  if (is_open(token)) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("overhang/overlap");
    if (word_is(token, "connect")) {
      if (read_token(&code, token) != 0) return report_unexpected_eof("connect");
      if (word_is(token, "off")) {
        plain = false;
        shape_typ* marker = new_shape();
        marker->setShapeKind(RECTANGLE);
        marker->setLayer(layer);
        // The marker is a rectangle without extent whose corner holds the two overhangs, not a
        // position.
        marker->set(dx, dy, dx, dy);
        marker->next = c->no_connect;
        c->no_connect = marker;
      }
      if (expect_close("connect") != 0) return 1;
    } else if (word_is(token, "wire_width_range")) {
      plain = false;
      int32_t w1, w2;
      if (read_coord(&w1) != 0 || read_coord(&w2) != 0) {
        emit_message("missingValue", "wire_width_range", "two values");
        return 1;
      }
      // Widths may come in either order: 30 10 is taken as 10 to 30.
      if (w2 < w1) std::swap(w1, w2);
      int index;
      // A layer goes back to the list it already has, or takes a free one; a third layer is an
      // error. Lists fill in reading order and finish_cut sorts them.
      if (!c->range_layer[0] || c->range_layer[0] == layer) index = 0;
      else if (!c->range_layer[1] || c->range_layer[1] == layer) index = 1;
      else return cut_needs_two(c, t.padstack);
      // Must come before the layer is stored on the next line, because an empty slot is what marks
      // a new layer.
      if (!c->range_layer[index]) ++r.width_layers;
      c->range_layer[index] = layer;
      c->ranges[index].push_back({dx, dy, w1, w2});
      t.uses_ranges = true;
      if (expect_close("wire_width_range") != 0) return 1;
    } else {
      return report_unrecognized_token(token, "overhang/overlap");
    }
    // The clause's own ")" is used up, so this fetches the item's ")" for the test shared with the
    // form without a clause.
    if (read_token(&code, token) != 0) return report_unexpected_eof("overhang/overlap");
  }
  if (!is_close(token)) return report_expected_parens(token, "overhang/overlap");
  if (plain) {
    // The arrays for plain overhangs hold two entries, so a third must be refused before it is
    // stored.
    if (r.plain >= 2) return cut_needs_two(c, t.padstack);
    r.plain_layer[r.plain] = layer;
    r.plain_x[r.plain] = dx;
    r.plain_y[r.plain] = dy;
    ++r.plain;
  }
  return 0;
}

int read_cut(template_reading& t) {
  cut_reading r;
  r.cut = new via_cut_typ;
  // The new cut joins the template's list before its clauses are read, so after an error it still
  // belongs to the template and is not deleted here. Adding at the end keeps the order of reading.
  via_cut_typ** tail = &t.padstack->va_template->cuts;
  while (*tail) tail = &(*tail)->next;
  *tail = r.cut;
  ++t.cuts;
  via_cut_typ* c = r.cut;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("cut");
    if (is_close(token)) break;
    if (!is_open(token)) return report_expected_parens(token, "cut");
    if (read_token(&code, token) != 0) return report_unexpected_eof("cut");
    int result = 0;
    if (word_is(token, "cut_size") || word_is(token, "via_size")) {
      result = read_one_or_two(&c->size_x, &c->size_y, token);
      if (result == 0) result = expect_close("cut_size");
      r.size_given = true;
    } else if (word_is(token, "cut_name") || (startup.ignore_cut_layer && word_is(token, "cut_layer"))) {
      // With startup.ignore_cut_layer a cut_layer clause lands here too: its text is a mere name,
      // not looked up and left out of the layer range check.
      std::string name;
      if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("cut_name");
      r.cut_name_given = true;
      // A name taken from a cut layer wins whichever clause comes first: a later cut_name does not
      // replace it, and a later cut_layer replaces a cut_name.
      if (!c->named_by_layer) {
        free_string(c->name);
        c->name = dup_string(name.c_str());
      }
      result = expect_close("cut_name");
    } else if (word_is(token, "cut_layer")) {
      std::string name;
      if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("cut_layer");
      const layer_typ* l = find_design_layer(name.c_str());
      const int n = l ? l->index : 0;
      if (!l || n == 0 || n > design_layer_count) {
        emit_message("undefinedCutLayer", name.c_str(), t.padstack->name ? t.padstack->name : "");
        return 1;
      }
      free_string(c->name);
      // Takes the spelling of the design's layer record, falling back to the text read when the
      // record has no name.
      c->name = dup_string(l->name ? l->name : name.c_str());
      c->named_by_layer = true;
      r.cut_layer_given = true;
      widen(&t.lowest_cut, &t.highest_cut, n);
      result = expect_close("cut_layer");
    } else if (word_is(token, "clear")) {
      result = read_one_or_two(&c->clear_x, &c->clear_y, "clear");
      if (result == 0) result = expect_close("clear");
      r.clear_given = true;
    } else if (word_is(token, "overhang") || word_is(token, "overlap")) {
      result = read_overhang(r, t);
    } else {
      return report_unrecognized_token(token, "via_array_template");
    }
    if (result != 0) return 1;
  }
  if (!r.size_given || !r.clear_given) {
    emit_message("optionMissing", "cut", "[cut_size|clear]");
    return 1;
  }
  // Two width lists, one plain overhang with one list, or two plain overhangs; "connect off"
  // markers do not count.
  const bool two = (r.plain == 0 && r.width_layers == 2) || (r.plain == 1 && r.width_layers == 1) || r.plain == 2;
  if (!two) return cut_needs_two(c, t.padstack);
  // Reported, but the cut is still accepted, with the layer's name.
  if (r.cut_layer_given && r.cut_name_given)
    emit_message("cutLayerCutNameBothDefined", c->name ? c->name : "", t.padstack->name ? t.padstack->name : "");
  return finish_cut(r, t);
}

}  // namespace

// Reads the rest of a via_array_template item into the padstack, making the template on first use.
// Checks that involve several clauses wait until the closing ")", since the clauses may come in
// any order.
int read_via_array_template(padstack_typ* p) {
  if (!p->va_template) p->va_template = new via_array_template_typ;
  template_reading t;
  t.padstack = p;
  const char* name = p->name ? p->name : "";
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("via_array_template");
    if (is_close(token)) break;
    if (!is_open(token)) return report_expected_parens(token, "via_array_template");
    if (read_token(&code, token) != 0) return report_unexpected_eof("via_array_template");
    int result = 0;
    if (word_is(token, "cut") || word_is(token, "via")) {
      result = read_cut(t);
    } else if (word_is(token, "single_cut")) {
      p->va_template->single_cut = true;
      if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "cut ID");
    } else if (word_is(token, "property")) {
      result = read_via_properties(p);
    } else {
      return report_unrecognized_token(token, "via_array_template");
    }
    if (result != 0) return 1;
  }
  // Cut layers must lie strictly between the outermost connect layers: with connect layers 1 and
  // 3, cut layer 2 passes while 1 or 3 fails. Without a cut layer lowest_cut is 0 and the check is
  // skipped.
  if (t.lowest_cut && (t.lowest_cut <= t.lowest_conn || t.highest_cut >= t.highest_conn)) {
    emit_message("viaCutOutOfRange", name);
    return 1;
  }
  // Both single_cut and wire width ranges are limited to templates with one cut.
  if (t.cuts >= 2) {
    if (p->va_template->single_cut) {
      emit_message("multCutButVarSize", name);
      return 1;
    }
    if (t.uses_ranges) {
      emit_message("multCutButVarOverhang", name);
      return 1;
    }
  }
  // Replaces the bounds finish_cut gathered with the span of all overhang layers named, those with
  // "connect off" included.
  if (t.lowest_conn) p->connect_lo = static_cast<uint8_t>(t.lowest_conn);
  if (t.highest_conn) p->connect_hi = static_cast<uint8_t>(t.highest_conn);
  return 0;
}

namespace {

// Keeps the flags, attach via and sites of each padstack as they are at construction, together
// with the library lists. It holds plain pointers to the padstacks, so these must still exist when
// restore runs.
class padstack_definitions_snapshot : public state_snapshot {
 public:
  padstack_definitions_snapshot() {
    for (padstack_typ* p = first_padstack(); p; p = p->next) saved_.push_back({p, p->flags, p->attach_via, p->sites});
  }
  // Captures the present state anew rather than copying the saved one.
  state_snapshot* capture_live() const override { return new padstack_definitions_snapshot; }
  const char* describe() const override { return "padstack definitions"; }
  void restore() const override {
    // The lists go back first, then the saved fields are written into the records that were listed
    // at capture.
    restore_library_lists(lists_);
    for (const saved_padstack& s : saved_) {
      s.padstack->flags = s.flags;
      s.padstack->attach_via = s.attach_via;
      s.padstack->sites = s.sites;
    }
  }

 private:
  struct saved_padstack {
    padstack_typ* padstack;
    uint8_t flags;
    term_typ* attach_via;
    std::vector<padstack_typ::via_site> sites;
  };
  std::vector<saved_padstack> saved_;
  // A definition may make the padstack and via records it names.
  library_lists lists_ = library_lists_now();
};

}  // namespace

// Returns a new object that the caller takes over.
state_snapshot* capture_padstack_definitions() { return new padstack_definitions_snapshot; }
