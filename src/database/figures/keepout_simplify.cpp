/*
 * Replaces the shapes of keepouts, pins and conductors by fewer ones covering their merged area.
 * The common path turns shapes into edges, lets the edge union sweep them into trapezoid pairs,
 * and has build_keepout_shapes make rectangles or polygon pieces of the pairs. For the keepout
 * command, simplify_keepouts first reads a mode, value and threshold per layer;
 * simplify_keepouts_run then builds the new chain layer by layer from the old shapes and swaps it
 * in at the end. Pins and conductors are merged per layer without expansion, and the image
 * versions run only in IC mode.
 */
#include "database/figures/keepout_simplify.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/edges.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/display_hooks.h"
#include "database/shapes/shape_chains.h"
#include "database/rules.h"
#include "runtime/assertions.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"
#include "runtime/event_hooks.h"
#include "database/session/switches.h"
#include "database/undo_hooks.h"

namespace {

// Shapes that take part in a merge: paths, and rectangles that are no part
// of a polygon.
bool mergeable(const shape_typ* s) {
  return s->isPath() || (s->shapeKind() == RECTANGLE && !s->polygonShape());
}

// The edges of the shapes of the chain that pass the test; a polygon border
// passes with its first part and gives the whole polygon.
template <typename Test>
void append_chain_edges(std::vector<edge_typ>& out, const shape_typ* chain, Test test) {
  edge_list list;
  shape_typ* cursor = const_cast<shape_typ*>(chain);
  while (cursor) {
    if (!test(cursor)) {
      cursor = cursor->next;
      continue;
    }
    // shape_edges moves the cursor past what it has read, which is why only refused shapes are
    // stepped over here.
    shape_edges(&list, &cursor, false);
  }
  out.insert(out.end(), list.items, list.items + list.count);
  edge_list_free(&list);
}

void append_shape_edges(std::vector<edge_typ>& out, const shape_typ* s) {
  // The walk starts at the shape itself and runs on to the end of its chain, but nothing after it
  // passes the test.
  append_chain_edges(out, s, [s](const shape_typ* c) { return c == s; });
}

// The four sides of a trapezoid pair, as edges for a further sweep: round
// the inside clockwise, as the edges of shapes run.
void append_trapezoid_edges(std::vector<edge_typ>& out, const edge_typ& lower, const edge_typ& upper) {
  // The corners go lower left, upper left, upper right, lower right. Where the two edges meet in a
  // point, two corners coincide, and the side without length is left out.
  const int32_t xs[4] = {lower.x1, upper.x1, upper.x2, lower.x2}, ys[4] = {lower.y1, upper.y1, upper.y2, lower.y2};
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    if (xs[i] == xs[j] && ys[i] == ys[j]) continue;
    edge_typ e;
    make_edge(&e, xs[i], ys[i], xs[j], ys[j]);
    out.push_back(e);
  }
}

std::vector<edge_typ> trapezoid_edges(const edge_list& pairs) {
  std::vector<edge_typ> out;
  // Edges 2n and 2n+1 of a sweep result are the lower and upper edge of one trapezoid; other loops
  // over such lists rely on the same pairing.
  for (int k = 0; k + 1 < pairs.count; k += 2) append_trapezoid_edges(out, pairs.items[k], pairs.items[k + 1]);
  return out;
}

// A negative clearance counts as zero and is not scaled.
int32_t scaled_clearance(int32_t c) { return c < 0 ? 0 : scaled(c); }

const char* layer_name(int z) {
  const layer_typ* l = layer_record(z);
  return l && l->name ? l->name : "";
}

// Without make, the result is null for a component that has no keepout terminal yet.
term_typ* keepout_term_of(place_typ* c, bool make) {
  if (!c) return nullptr;
  if (!c->keepouts && make) {
    term_typ* t = new_terminal(AREA, c->x, c->y, 1, std::max(design_layer_count, 1), 0.0);
    t->setComponent(c);
    c->keepouts = t;
  }
  return c->keepouts;
}

void set_chain_owner(shape_typ* chain, term_typ* owner) {
  for (shape_typ* s = chain; s; s = s->next) s->setObject(owner);
}

}  // namespace

// Puts the chain in place of the component's keepouts and returns the old shapes if the caller is
// to delete them. The component must not be null. The old chain leaves the zone index while still
// attached, and the new one gets its owner before it is zoned.
shape_typ* swap_keepout_chain(place_typ* c, shape_typ* chain) {
  term_typ* t = keepout_term_of(c, true);
  shape_typ* old = t->shape;
  unzone_shape_chain(old);
  t->shape = chain;
  set_chain_owner(chain, t);
  zone_shape_chain(chain);
  // A recorded swap keeps the old shapes for undo, so null is returned and the caller has nothing
  // to delete.
  if (record_keepout_swap(c, old)) return nullptr;
  return old;
}

namespace {

// Keepout shapes of the terminal on exactly the layers (and of the kind, when given).
std::vector<const shape_typ*> keepouts_on(const term_typ* t, int zlo, int zhi, int objKind) {
  // The layer range must match exactly: a shape on layers 1 to 4 is not found when asking for
  // layer 2 alone.
  std::vector<const shape_typ*> out;
  for (const shape_typ* s = t ? t->shape : nullptr; s; s = s->next)
    if (s->zlo == zlo && s->zhi == zhi && (objKind == 0 || s->objKind() == objKind)) out.push_back(s);
  return out;
}

shape_typ* chain_end(shape_typ* s) {
  while (s && s->next) s = s->next;
  return s;
}

void append_chain(shape_typ** head, shape_typ*& tail, shape_typ* chain) {
  // An empty chain leaves head and tail alone. Otherwise the tail moves to the last shape of the
  // added chain, so the next call need not walk the whole list.
  if (!chain) return;
  if (tail) tail->next = chain;
  else *head = chain;
  tail = chain_end(chain);
}

// The merge of the shapes, grown by the expansions, as trapezoid pairs.
void merge_shapes(const std::vector<const shape_typ*>& shapes, int32_t x_expand, int32_t y_expand, edge_list* out) {
  std::vector<edge_typ> edges;
  for (const shape_typ* s : shapes)
    if (mergeable(s)) append_shape_edges(edges, s);
  // Negative expansions count as zero. With no mergeable shape the output list is left as it was,
  // so callers pass a fresh one.
  if (!edges.empty()) edge_union_bloat(static_cast<int>(edges.size()), edges.data(), out, std::max(x_expand, 0),
                                       std::max(y_expand, 0));
}

}  // namespace

// Half of one less than the space a wire needs between two keepouts, rounded down. With width 8
// and scaled clearance 8 a wire needs 24, and the result is (8 + 16 - 2) / 2 = 11: two shapes each
// grown by 11 close gaps up to 22, too narrow for the wire. A rule on the layer goes before the
// design rule.
int32_t default_keepout_expansion(int layer) {
  const layer_typ* l = layer_record(layer);
  const rule_typ* r = l && l->layer_rule ? l->layer_rule : pcb_design_rule;
  const int32_t w = r && r->width > 0 ? r->width : 0;
  const int32_t c = r ? scaled_clearance(r->clearance[RULE_WIRE][RULE_WIRE]) : 0;
  const int32_t e = (w + 2 * c - 2) / 2;
  // Without width and clearance the formula gives -2 / 2 = -1, whose bit 30 is set, so the result
  // becomes 0; values from 2^30 up are dropped the same way.
  return (e & (1 << 30)) ? 0 : e;
}

// Makes a new chain, unzoned and not yet attached to the owner it names; the caller decides where
// it goes. An empty list gives null.
shape_typ* build_keepout_shapes(const edge_list& trapezoids, int layer, int objKind, term_typ* owner) {
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (int k = 0; k + 1 < trapezoids.count; k += 2) {
    const edge_typ& lower = trapezoids.items[k];
    const edge_typ& upper = trapezoids.items[k + 1];
    shape_typ* piece = nullptr;
    // Both edges of a pair span the same x range, so two level edges make a rectangle: lower
    // (0,0)-(10,0) and upper (0,4)-(10,4) give the box 0,0 to 10,4.
    if (lower.y1 == lower.y2 && upper.y1 == upper.y2) {
      piece = new_shape();
      piece->setShapeKind(RECTANGLE);
      piece->set(std::min(lower.x1, lower.x2), lower.y1, std::max(lower.x1, lower.x2), upper.y1);
      piece->setCentreFromBox();
      piece->setXYsize(piece->xhi - piece->xlo, piece->yhi - piece->ylo);
      piece->setLayer(layer);
    } else {
      // A slanted pair becomes a closed border, counter-clockwise from the lower left, which is
      // decomposed and then deleted. A triangle has two equal corners and gets three border edges.
      const int32_t xs[4] = {lower.x1, lower.x2, upper.x2, upper.x1}, ys[4] = {lower.y1, lower.y2, upper.y2, upper.y1};
      shape_typ* border = nullptr;
      shape_typ** link = &border;
      for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if (xs[i] == xs[j] && ys[i] == ys[j]) continue;
        *link = plain_border_edge(POLYGON, objKind, xs[i], ys[i], xs[j], ys[j], layer, layer, 0, border == nullptr);
        link = &(*link)->next;
      }
      if (border) decompose_shape(border, &piece, 0, false);
      delete_shape_chain(border, false);
    }
    if (!piece) continue;
    // Only the first shape of each trapezoid is marked, so the pieces decomposed from one slanted
    // pair can be told from the next keepout.
    piece->setKeepoutStart(true);
    for (shape_typ* s = piece; s; s = s->next) s->setOwner(owner, objKind);
    append_chain(&head, tail, piece);
  }
  return head;
}

shape_typ* simplify_component_keepouts(place_typ* c, image_typ* image, int zlo, int zhi, int objKind,
                                       int32_t x_expand, int32_t y_expand) {
  // Exactly one of component and image must be given; both or neither gives null.
  if ((c == nullptr) == (image == nullptr)) return nullptr;
  term_typ* t = c ? c->keepoutTerm() : image->keepoutTerm();
  // For a component shapes of any kind are merged and come out as OBJ_KEEPOUT; for an image only
  // the given kind is read, and it is kept. The terminal's own chain is not changed.
  const std::vector<const shape_typ*> in = keepouts_on(t, zlo, zhi, c ? 0 : objKind);
  edge_list merged;
  merge_shapes(in, x_expand, y_expand, &merged);
  shape_typ* out = build_keepout_shapes(merged, zlo, c ? OBJ_KEEPOUT : objKind, t);
  for (shape_typ* s = out; s; s = s->next) s->setLayers(zlo, zhi);
  if (trace_output_on && c)
    out_printf("##    mode= detailed  layer= %s  shapes(in/out)= %d/%d\n", layer_name(zlo), static_cast<int>(in.size()),
               merged.count / 2);
  edge_list_free(&merged);
  return out;
}

double area_of_shapes(const shape_typ* chain, int lo, int hi) {
  std::vector<edge_typ> edges;
  append_chain_edges(edges, chain, [lo, hi](const shape_typ* s) { return s->zhi >= lo && s->zlo <= hi; });
  if (edges.empty()) return 0.0;
  edge_list merged;
  // The union comes first so that overlaps count once: two 10 by 10 squares sharing half their
  // area give 150, not 200.
  edge_union(static_cast<int>(edges.size()), edges.data(), &merged);
  double area = 0;
  for (int k = 0; k + 1 < merged.count; k += 2) area += trapezoid_area(merged.items[k], merged.items[k + 1]);
  edge_list_free(&merged);
  return area;
}

shape_typ* expand_keepouts(place_typ* c, int layer, int32_t value, int32_t threshold) {
  if (!c) {
    report_unexpected_condition("zor_simplify", 279, "pplace == NULL");
    return nullptr;
  }
  term_typ* t = c->keepoutTerm();
  std::vector<edge_typ> edges;
  // Unlike the detailed mode, this also takes shapes that span several layers, as long as the
  // layer is among them.
  for (const shape_typ* s = t ? t->shape : nullptr; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi && mergeable(s)) append_shape_edges(edges, s);
  if (edges.empty()) return nullptr;
  // Opening by the threshold drops the parts narrower than it.
  edge_list shrunk, opened, grown;
  // With threshold 10 the shapes lose 5 on each side: a strip 8 wide vanishes, while one 20 wide
  // shrinks to 10 and is grown back to 20 by the next step. If nothing is left, the later sweeps
  // are skipped and the result is null.
  edge_union_offset(static_cast<int>(edges.size()), edges.data(), -(threshold / 2), &shrunk);
  std::vector<edge_typ> step = trapezoid_edges(shrunk);
  if (!step.empty()) edge_union_offset(static_cast<int>(step.size()), step.data(), threshold / 2, &opened);
  step = trapezoid_edges(opened);
  if (!step.empty()) {
    if (value != 0) edge_union_offset(static_cast<int>(step.size()), step.data(), value, &grown);
    else edge_union(static_cast<int>(step.size()), step.data(), &grown);
  }
  shape_typ* out = build_keepout_shapes(grown, layer, OBJ_KEEPOUT, t);
  edge_list_free(&shrunk);
  edge_list_free(&opened);
  edge_list_free(&grown);
  return out;
}

// Chooses the mode from the share of the component's own area that keepouts and pins cover on the
// layer. The value is written only when the detailed mode is chosen.
int smart_choice(place_typ* c, int layer, int32_t* value) {
  if (!c) {
    report_unexpected_condition("zor_simplify", 487, "pplace == NULL");
    return SIMPLIFY_NONE;
  }
  double covered = 0;
  // Overlaps are removed within one terminal but not between terminals, so the sum may exceed the
  // area really covered, and the ratio may pass 1.
  for (const term_typ* k = c->keepoutTerm(); k; k = k->next_in_list) covered += area_of_shapes(k->shape, layer, layer);
  for (const term_typ* p = c->pins; p; p = p->next_in_list) covered += area_of_shapes(p->shape, layer, layer);
  const double outline = area_of_shapes(c->shapes, 0, 255);
  const double d = outline > 0 ? covered / outline : 0.0;
  // With base 11, a ratio of 0.35 gives the detailed mode with expansion 33, 0.2 gives 11, and 0.1
  // gives 0. Exactly 0.5 still means the perimeter. A component without area has ratio 0.
  const int32_t base = default_keepout_expansion(layer);
  if (d > 0.5) return SIMPLIFY_OUTLINE;
  if (d > 0.4) return SIMPLIFY_PERIMETER;
  *value = d > 0.3 ? 3 * base : d > 0.15 ? base : 0;
  return SIMPLIFY_DETAILED;
}

void replace_component_keepouts(place_typ* c, shape_typ* chain) {
  if (!c) return;
  // Without a record nothing will bring the old shapes back.
  delete_shape_chain(swap_keepout_chain(c, chain), false);
}

void simplify_keepouts_run(place_typ* c, const simplify_settings& settings) {
  if (!c) return;
  if (trace_output_on) out_printf("## simplify keepouts:  %s\n", c->pname ? c->pname : "");
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  // The tables are indexed by layer number from 1, so they hold one entry more than there are
  // layers.
  const int layers = static_cast<int>(settings.modes.size()) - 1;
  for (int i = 1; i <= layers; ++i) {
    process_pending_events();
    int mode = settings.modes[static_cast<size_t>(i)];
    int32_t value = settings.values[static_cast<size_t>(i)];
    // The smart mode is resolved per layer, so one component may end up with a different mode on
    // each.
    if (mode == SIMPLIFY_SMART) mode = smart_choice(c, i, &value);
    shape_typ* layer_shapes = nullptr;
    switch (mode) {
      case SIMPLIFY_DETAILED: layer_shapes = simplify_component_keepouts(c, nullptr, i, i, 0, value, value); break;
      case SIMPLIFY_OUTLINE: {
        // The component may have no keepouts at all, so the terminal is made here to give the
        // outline shapes an owner.
        term_typ* t = keepout_term_of(c, true);
        shape_typ* border = nullptr;
        shape_typ** link = &border;
        for (const shape_typ* s = c->shapes; s; s = s->next) {
          if (!s->isPath()) continue;
          *link = plain_border_edge(POLYGON, OBJ_KEEPOUT, s->xpt, s->ypt, s->xsize, s->ysize, i, i, 0, border == nullptr);
          link = &(*link)->next;
        }
        if (border) decompose_shape(border, &layer_shapes, 0, false);
        delete_shape_chain(border, false);
        for (shape_typ* s = layer_shapes; s; s = s->next) s->setOwner(t, OBJ_KEEPOUT);
        break;
      }
      case SIMPLIFY_PERIMETER: {
        box_typ box;
        // The full width and height of the component serve as expansions, which closes the gaps
        // between keepouts inside its box.
        if (component_box(c, box))
          layer_shapes = simplify_component_keepouts(c, nullptr, i, i, 0, box.xhi - box.xlo, box.yhi - box.ylo);
        break;
      }
      case SIMPLIFY_EXPAND:
        layer_shapes = expand_keepouts(c, i, value, settings.thresholds[static_cast<size_t>(i)]);
        break;
      // A layer without a mode keeps its shapes as copies, because the whole old chain is replaced
      // afterwards. A keepout on layers 1 to 4 thus becomes four shapes of one layer each.
      default: {
        shape_typ* copies_tail = nullptr;
        for (const shape_typ* s = c->keepoutTerm() ? c->keepoutTerm()->shape : nullptr; s; s = s->next) {
          if (s->zlo > i || s->zhi < i) continue;
          shape_typ* copy = new_shape(s);
          copy->next = nullptr;
          copy->setLayer(i);
          append_chain(&layer_shapes, copies_tail, copy);
        }
        break;
      }
    }
    append_chain(&head, tail, layer_shapes);
  }
  // The swap waits until the last layer, as each layer reads the old chain. If no layer gave a
  // shape, the component is left without keepouts.
  replace_component_keepouts(c, head);
}

void component_keepout_outlines(image_typ* image) {
  if (!image || !is_ic_mode() || !startup.merge_conductors_and_keepouts || data_preparation_mode()) return;
  term_typ* t = image->keepoutTerm();
  // A single shape has nothing to merge with.
  if (!t || !t->shape || !t->shape->next) return;
  // These start values leave the layer loop below empty when every shape spans several layers.
  int lo = 255, hi = 0;
  bool kinds[32] = {};
  bool multi[32] = {};
  for (const shape_typ* s = t->shape; s; s = s->next) {
    const int k = s->objKind() & 31;
    if (s->zlo == s->zhi) {
      lo = std::min<int>(lo, s->zlo), hi = std::max<int>(hi, s->zhi);
      kinds[k] = true;
    } else {
      multi[k] = true;
    }
  }
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  // Each layer and kind is merged apart, because a merged shape can carry only one kind. The
  // expansion is 0, so only shapes that already touch or overlap join.
  for (int z = lo; z <= hi; ++z)
    for (int k = 1; k <= 29; ++k)
      if (kinds[k]) append_chain(&head, tail, simplify_component_keepouts(nullptr, image, z, z, k, 0, 0));
  for (int k = 1; k <= 29; ++k) {
    if (!multi[k]) continue;
    std::vector<const shape_typ*> in;
    for (const shape_typ* s = t->shape; s; s = s->next)
      if (s->zlo != s->zhi && s->objKind() == k) in.push_back(s);
    edge_list merged;
    merge_shapes(in, 0, 0, &merged);
    shape_typ* out = build_keepout_shapes(merged, 1, k, t);
    for (shape_typ* s = out; s; s = s->next) s->setLayers(1, std::max(design_layer_count, 1));
    append_chain(&head, tail, out);
    edge_list_free(&merged);
  }
  // The old chain can go only now, as the loops above read it. Image shapes are replaced without
  // any zoning.
  delete_shape_chain(t->shape, false);
  t->shape = head;
}

// -- pins and conductors --------------------------------------------------------------------

void simplify_term_shapes(term_typ* t, bool rezone) {
  if (!t || !t->shape) return;
  int lo = 255, hi = 0;
  for (const shape_typ* s = t->shape; s; s = s->next) lo = std::min<int>(lo, s->zlo), hi = std::max<int>(hi, s->zhi);
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  // A shape spanning several layers takes part on each of them, so a pin on layers 1 to 3 yields
  // separate pieces for 1, 2 and 3.
  for (int z = std::max(lo, 1); z <= hi; ++z) {
    std::vector<const shape_typ*> on_layer;
    for (const shape_typ* s = t->shape; s; s = s->next)
      if (s->zlo <= z && z <= s->zhi) on_layer.push_back(s);
    std::vector<edge_typ> edges;
    for (const shape_typ* s : on_layer) append_shape_edges(edges, s);
    if (edges.empty()) continue;
    edge_list merged;
    edge_union(static_cast<int>(edges.size()), edges.data(), &merged);
    append_chain(&head, tail, build_keepout_shapes(merged, z, OBJ_TERM, t));
    edge_list_free(&merged);
  }
  // The merged chain is complete before the old shapes, its source, are released.
  release_owned_shape(t, true);
  t->shape = head;
  if (rezone) zone_shape_chain(head);
}

namespace {
bool has_slanted_path(const term_typ* t) {
  // This relies on the axis-parallel directions being numbered up to DIR_W, with the slanted ones
  // after it.
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (s->isPath() && s->dir() > DIR_W) return true;
  return false;
}
bool is_conductor(const term_typ* t) { return (t->ttype & term_type::kConductor) != 0; }
}  // namespace

void simplify_image_pins(image_typ* image) {
  if (!image || !is_ic_mode() || !startup.merge_conductors_and_keepouts || data_preparation_mode()) return;
  for (term_typ* t = image->pins; t; t = t->next_in_list) {
    // Pins with pads, device conductors, vias and pins with slanted paths keep their shapes as
    // they are.
    if (t->p_pads || (is_conductor(t) && t->device()) || t->isVia() || has_slanted_path(t)) continue;
    simplify_term_shapes(t, false);
  }
}

void simplify_component_pins(place_typ* c) {
  if (!c) return;
  for (term_typ* t = c->pins; t; t = t->next_in_list) simplify_term_shapes(t, true);
}

void simplify_component_conductors(place_typ* c) {
  if (!c) return;
  for (term_typ* t = c->pins; t; t = t->next_in_list)
    if (is_conductor(t) && !t->p_pads && t->shape) simplify_term_shapes(t, true);
}

// -- the command's parsers --------------------------------------------------------------------

namespace {

// Compares the first n letters without regard to case: with n = 3, "det", "Detail" and "detailed"
// all match. A word shorter than n does not match.
bool first_letters(const char* word, const char* name, size_t n) { return strncasecmp(word, name, n) == 0; }

// The components a simplification works on: the named one, else the
// selected ones, else all; the walk stops when the user interrupts.
template <typename F>
void for_components(place_typ* named, F f) {
  if (named) {
    f(named);
    return;
  }
  // The whole list is scanned for a selection first, since that decides whether unselected
  // components are skipped.
  bool any_selected = false;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected()) any_selected = true;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (any_selected && !c->isSelected()) continue;
    process_pending_events();
    f(c);
  }
}

// "(" "component" name ")" after the word; false after its message.
bool read_component_clause(const char* context, place_typ** named) {
  char word[kTokenBuffer];
  int code = 0;
  *named = nullptr;
  // The clause is optional: at the end of the input the name stays null and the command works on
  // the selected components, or on all.
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return true;
  if (std::strcmp(word, "(") != 0) {
    report_expected_parens(word, context);
    return false;
  }
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || !first_letters(word, "component", 4)) {
    emit_message("unknownObjectType", "component", word);
    return false;
  }
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(context) == 0;
  *named = find_component(word);
  if (!*named) {
    emit_message("componentNotFound", word);
    return false;
  }
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || std::strcmp(word, ")") != 0) {
    emit_message("missRightParen", word);
    return false;
  }
  return true;
}

// A mode clause after its "(": the mode word and its arguments to ")".
bool read_mode(int layer_index, simplify_settings& s) {
  char word[kTokenBuffer];
  int code = 0;
  int mode = SIMPLIFY_NONE;
  int32_t value = 0, threshold = 0;
  // Layer index 0 stands for every layer, which is how the caller passes "signal".
  const bool all = layer_index == 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("simplify_keepouts") == 0;
  bool value_given = false;
  if (first_letters(word, "detailed", 3)) {
    mode = SIMPLIFY_DETAILED;
    int v = 0;
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
      // The token is only peeked at, so that a closing parenthesis is left for the common check
      // below and a number can be read as a dimension.
      unread_token();
      if (std::strcmp(word, ")") != 0 && read_dimension(&v) == 0) value = v, value_given = true;
    }
  } else if (first_letters(word, "outline", 3)) {
    mode = SIMPLIFY_OUTLINE;
  } else if (first_letters(word, "perimeter", 3)) {
    mode = SIMPLIFY_PERIMETER;
  } else if (first_letters(word, "smart", 3)) {
    mode = SIMPLIFY_SMART;
  } else if (first_letters(word, "expand", 3)) {
    mode = SIMPLIFY_EXPAND;
    int v = 0;
    if (read_dimension_or_report(&v, "expand") != 0) return false;
    value = v, value_given = true;
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || std::strcmp(word, "(") != 0) {
      emit_message("missLeftParen", word);
      return false;
    }
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || !first_letters(word, "threshold", 9)) {
      emit_message("unknownObjectType", "threshold", word);
      return false;
    }
    if (read_dimension_or_report(&v, "threshold") != 0) return false;
    threshold = v;
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || std::strcmp(word, ")") != 0) {
      emit_message("missRightParen", word);
      return false;
    }
  }
  // Two parentheses close the mode and the layer around it. In "(layer signal (expand 5 (threshold
  // 2)))" the one after the threshold has already been read, and these are the last two.
  for (int close = 0; close < 2; ++close) {
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || std::strcmp(word, ")") != 0) {
      emit_message("missRightParen", word);
      return false;
    }
  }
  const int layers = static_cast<int>(s.modes.size()) - 1;
  // A later clause overwrites an earlier one, so "signal" followed by a named layer sets all
  // layers and then changes that one.
  for (int z = all ? 1 : layer_index; z <= (all ? layers : layer_index); ++z) {
    s.modes[static_cast<size_t>(z)] = mode;
    // Only a detailed mode without a number falls back to the default, worked out for each layer
    // because the layers may have different rules. A word that matched no mode stores
    // SIMPLIFY_NONE, and the layer's shapes are then copied.
    s.values[static_cast<size_t>(z)] = value_given || mode != SIMPLIFY_DETAILED ? value : default_keepout_expansion(z);
    s.thresholds[static_cast<size_t>(z)] = threshold;
  }
  return true;
}

}  // namespace

// Reads every clause before touching a component, so an error in the command returns 1 with all
// keepouts unchanged; 0 means the run was made.
int simplify_keepouts() {
  simplify_settings settings(design_layer_count);
  place_typ* named = nullptr;
  char word[kTokenBuffer];
  int code = 0;
  bool first = true;
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    if (std::strcmp(word, "(") != 0) {
      report_expected_parens(word, "simplify_keepouts");
      return 1;
    }
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("simplify_keepouts");
    // The component clause is accepted only as the first one; after that "comp" is reported as an
    // unknown type where "layer" was expected.
    if (first && first_letters(word, "comp", 4)) {
      first = false;
      if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("simplify_keepouts");
      named = find_component(word);
      if (!named) {
        emit_message("componentNotFound", word);
        return 1;
      }
      if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || std::strcmp(word, ")") != 0) {
        emit_message("missRightParen", word);
        return 1;
      }
      continue;
    }
    first = false;
    if (strcasecmp(word, "layer") != 0) {
      emit_message("unknownObjectType", "layer", word);
      return 1;
    }
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("simplify_keepouts");
    int layer_index = 0;
    if (strcasecmp(word, "signal") != 0) {
      const layer_typ* l = find_design_layer(word);
      if (!l) {
        emit_message("unknownObjectType", "layer", word);
        return 1;
      }
      // The lookup by name gives a record, but the settings go by number, so the number is found
      // by comparing records.
      for (int z = 1; z <= design_layer_count; ++z)
        if (layer_record(z) == l) layer_index = z;
    }
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || std::strcmp(word, "(") != 0) {
      report_expected_parens(word, "simplify_keepouts");
      return 1;
    }
    if (!read_mode(layer_index, settings)) return 1;
  }
  for_components(named, [&settings](place_typ* c) { simplify_keepouts_run(c, settings); });
  return 0;
}

int simplify_pins_command() {
  place_typ* named = nullptr;
  // The clause reader has already sent its message when it fails, so only the code 1 is returned.
  if (!read_component_clause("simplify", &named)) return 1;
  for_components(named, simplify_component_pins);
  return 0;
}

int simplify_conductors_command() {
  place_typ* named = nullptr;
  if (!read_component_clause("simplify", &named)) return 1;
  for_components(named, simplify_component_conductors);
  return 0;
}
