// Rule regions of the structure section and of the commands that read the
// same text: an area on one or more layers with its own rule, routing
// direction, net or class, or class-to-class rules.
#include <algorithm>
#include <cstring>
#include <string>

#include "database/layers.h"
#include "database/net.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/keywords.h"
#include "database/shapes/shape_chains.h"
#include "reader/network_rules.h"
#include "reader/region_reader.h"
#include "reader/rule_descriptor.h"
#include "reader/shape_descriptor.h"
#include "rules/regions.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"

namespace {

// Tells the settling part of read_region which syntax gave the area. AREA_RECT together with a
// RECTANGLE shape makes one rectangle per layer; any other pairing takes the outline-and-cover
// branch.
enum area_form { AREA_NONE = 0, AREA_RECT = 1, AREA_DIGITIZED = 2, AREA_POLYGON = 3 };

// Counts the trace lines about non-signal layers so that a design full of them prints at most 20.
// It advances only while trace output is on.
int non_signal_traces = 0;

// The layer range a shape descriptor's layer id names: "signal" all
// routing layers, a routing layer itself; false for any other.
bool layer_range_of(const char* id, int* lo, int* hi) {
  // Layer indexes start at 1, so a design of 4 layers gives the range 1 to 4.
  if (word_is(id, "signal")) {
    // Without layers the range would be 1 to 0, so the id counts as naming nothing. lo and hi keep
    // their old values on each false return.
    if (design_layer_count < 1) return false;
    *lo = 1, *hi = design_layer_count;
    return true;
  }
  const layer_typ* l = find_design_layer(id);
  if (!l || l->index < 1 || l->index > design_layer_count) return false;
  *lo = *hi = l->index;
  return true;
}

// Builds a one-layer rectangle owned by the region. The centre is summed in 64 bits because two
// large coordinates can exceed 32 bits before the halving, and the shift rounds down: xlo -3 and
// xhi 0 give a centre of -2.
shape_typ* region_rect(rule_region* region, const box_typ& b, int layer, int dir) {
  shape_typ* s = new_shape();
  init_shape_fields(s, RECTANGLE, region, OBJ_REGION, dir, static_cast<int32_t>((static_cast<int64_t>(b.xlo) + b.xhi) >> 1),
                    static_cast<int32_t>((static_cast<int64_t>(b.ylo) + b.yhi) >> 1), b.xhi - b.xlo, b.yhi - b.ylo, 0,
                    b.xlo, b.ylo, b.xhi, b.yhi, layer, layer);
  return s;
}

// The chain must hold at least one shape: its first box is the starting value and the others widen
// it. Boxes (0,0)-(10,10) and (5,-2)-(20,8) give (0,-2)-(20,10).
box_typ chain_box(const shape_typ* chain) {
  box_typ b = *chain;
  for (const shape_typ* s = chain->next; s; s = s->next) {
    b.xlo = std::min(b.xlo, s->xlo), b.ylo = std::min(b.ylo, s->ylo);
    b.xhi = std::max(b.xhi, s->xhi), b.yhi = std::max(b.yhi, s->yhi);
  }
  return b;
}

// Walks the link pointers themselves, so an empty list needs no special case and shapes keep the
// order in which they were added.
void append(shape_typ** head, shape_typ* s) {
  while (*head) head = &(*head)->next;
  *head = s;
}

// Compares the overall box and the layer range, not the outline. It relies on read_region having
// stored the box of the whole chain in given; a region that has no area yet matches nothing.
bool same_area(const rule_region* r, const box_typ& box, int lo, int hi) {
  if (!r->given) return false;
  const shape_typ* g = r->given;
  return g->xlo == box.xlo && g->ylo == box.ylo && g->xhi == box.xhi && g->yhi == box.yhi && g->zlo == lo &&
         g->zhi == hi;
}

// Overlays the rule onto the region's rule and the rules of its shapes.
void merge_into_region(rule_region* region, const rule_typ* rule) {
  // The caller keeps ownership of the rule: read_region still destroys it after the merge.
  if (!rule) return;
  if (!region->rule) region->rule = rule_typ::clone(nullptr);
  rule_typ::merge(region->rule, rule, &default_rule(), false);
  // A shape may hold the region's own record as its rule. That one was merged just above, so only
  // separate records are merged here.
  for (shape_typ* s = region->shapes; s; s = s->next)
    if (s->rule_cache && s->rule_cache != region->rule) rule_typ::merge(s->rule_cache, rule, &default_rule(), false);
  invalidate_rule_cache();
}

}  // namespace

// The step from the last point back to the first counts too. Points (0,0), (10,0), (10,5), (0,5)
// pass, while the first three alone fail because (10,5) to (0,0) is diagonal. A single shape
// passes and a null chain does not.
bool region_is_manhattan(const shape_typ* chain) {
  if (!chain) return false;
  const shape_typ* prev = chain;
  for (const shape_typ* s = chain->next; s; s = s->next) {
    if (s->xpt != prev->xpt && s->ypt != prev->ypt) return false;
    prev = s;
  }
  return prev->xpt == chain->xpt || prev->ypt == chain->ypt;
}

// Works in two phases. It first parses the optional id, the area and the clauses into local
// variables, then settles them onto a new or known region once the closing ")" is reached. Making
// a class and starting a class-pair region are the steps that touch the database during parsing.
int read_region(int live) {
  char token[kTokenBuffer];
  int code;
  std::string id;
  bool has_id = false;
  if (read_token_text(&code, id, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("region");
  // A first word other than "(" is the region's id, and the area's "(" must then follow it.
  if (id != "(") {
    has_id = true;
    // Cut before the lookup, so that finding a region and making one use the same text.
    if (id.size() > 1023) id.resize(1023);
    if (read_token(&code, token) != 0 || !is_open(token)) return report_failed_to_get_token("(", "region");
  }
  rule_region* existing = has_id ? find_region(id.c_str()) : nullptr;
  rule_region* made_for_pairs = nullptr;
  if (read_token(&code, token) != 0) return report_unexpected_eof("region");
  area_form form = AREA_NONE;
  shape_typ* shape = nullptr;
  if (word_prefix(token, "rect", 4) || word_prefix(token, "poly", 4)) {
    const bool polygon = word_prefix(token, "poly", 4);
    // The shape reader wants to see the shape keyword itself, so it is put back.
    unread_token();
    if (read_shape_descriptor(&shape, true) != 0) return 1;
    form = polygon ? AREA_POLYGON : AREA_RECT;
    // A polygon needs an id that is not yet in use. A rectangle may go without one or repeat one,
    // and is matched by area further down.
    if (polygon && (!has_id || existing)) {
      emit_message("missDupRegionID");
      delete_shape_chain(shape, false);
      return 1;
    }
    // This is a notice only; the region is still built.
    if (polygon && !region_is_manhattan(shape)) emit_message("nonManhattanRegion");
  } else if (word_prefix(token, "digitize", 8)) {
    if (read_token(&code, token) != 0 || !is_open(token)) return report_failed_to_get_token("(", "digized_region");
    if (read_token(&code, token) != 0 || !word_is(token, "layer")) return 1;
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return 1;
    int lo, hi;
    if (!layer_range_of(token, &lo, &hi)) return 1;
    if (read_token(&code, token) != 0 || read_token(&code, token) != 0) return 1;
    if (!has_id || existing) {
      emit_message("missDupRegionID");
      return 1;
    }
    // Nothing is digitised outside an interactive session.
    return 1;
  } else {
    return 1;
  }
  if (!shape) return 1;
  const int kind = shape->shapeKind();
  // A path is accepted as well and later goes through the decomposition with the polygons.
  if (kind != PATH && kind != RECTANGLE && kind != POLYGON) {
    emit_message("regionRect");
    delete_shape_chain(shape, false);
    return 1;
  }
  // Copied now because it describes the last shape read, and the clauses below run other readers.
  const std::string layer_id = last_shape_layer_id();
  rule_typ* rule = nullptr;
  int direction = 0;
  net_typ* net = nullptr;
  net_class_typ* cls = nullptr;
  bool class_to_class = false;
  // The common exit after the area is read, for success as well as failure: it frees the parsed
  // shape and whatever rule is still held locally, then passes r through.
  auto fail = [&](int r) {
    delete_shape_chain(shape, false);
    rule_typ::destroy(rule);
    return r;
  };
  for (;;) {
    if (read_token(&code, token) != 0) return fail(report_unexpected_eof("region"));
    if (is_close(token)) break;
    if (!is_open(token)) return fail(report_expected_parens(token, "region"));
    if (read_token(&code, token) != 0) return fail(report_unexpected_eof("region"));
    if (word_is(token, "rule")) {
      // Several rule clauses in one region add up in the same record.
      if (!rule) rule = rule_typ::clone(nullptr);
      if (read_rule_descriptor(rule, nullptr) != 0) return fail(1);
    } else if (word_prefix(token, "direction", 6)) {
      if (read_token(&code, token) != 0) return fail(report_unexpected_eof("direction"));
      if (word_prefix(token, "horizontal", 5)) direction = 2;
      else if (word_prefix(token, "vertical", 4)) direction = 1;
      else return fail(report_unrecognized_token(token, "direction"));
      if (read_token(&code, token) != 0 || !is_close(token)) return fail(report_expected_parens(token, "direction"));
    } else if (word_is(token, "region_net")) {
      std::string name;
      if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return fail(report_unexpected_eof("region_net"));
      net = find_net(name.c_str());
      // A net must exist already, whereas an unknown class below is made on the spot.
      if (!net) {
        emit_message("undefinedNetForRegion", name.c_str());
        return fail(1);
      }
      if (read_token(&code, token) != 0 || !is_close(token)) return fail(report_expected_parens(token, "region_net"));
    } else if (word_is(token, "region_class")) {
      std::string name;
      if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return fail(report_unexpected_eof("region_class"));
      cls = find_class(name.c_str());
      // The class found counts only when its name agrees letter for letter; otherwise one with
      // exactly this name is made.
      if (!cls || std::strcmp(cls->name, name.c_str()) != 0) cls = make_class(name.c_str());
      if (read_token(&code, token) != 0 || !is_close(token)) return fail(report_expected_parens(token, "region_class"));
    } else if (word_is(token, "region_class_class")) {
      // The class pair is read against the region's id, so a region with a new id is made before
      // read_class_pair runs.
      if (!existing && !made_for_pairs && has_id) made_for_pairs = new_region(id.c_str());
      if (made_for_pairs) made_for_pairs->class_to_class = true;
      class_to_class = true;
      if (read_class_pair(has_id ? id.c_str() : nullptr) != 0) return fail(1);
    } else {
      return fail(report_unrecognized_token(token, "region"));
    }
  }
  // Settling.
  int lo, hi;
  // An area on some other layer is no error: the read returns 0 and gives no region an area.
  if (!layer_range_of(layer_id.c_str(), &lo, &hi)) {
    if (trace_output_on && non_signal_traces++ < 20) out_printf("## region on non-signal layer \n");
    return fail(0);
  }
  for (shape_typ* s = shape; s; s = s->next) s->setLayers(lo, hi);
  regions_present = true;
  const box_typ box = chain_box(shape);
  rule_region* region = existing ? existing : made_for_pairs;
  // Without an id, the area decides. A region in the list with the same box and layers takes the
  // rule, and no second region is made.
  if (!has_id) {
    for (rule_region* r = rule_region_list; r; r = r->next)
      if (same_area(r, box, lo, hi)) {
        merge_into_region(r, rule);
        return fail(0);
      }
    region = new_region(nullptr);
  } else if (!region) {
    region = new_region(id.c_str());
  } else if (region->given && !region->class_to_class) {
    if (same_area(region, box, lo, hi)) {
      emit_message("duplicatedRegionID", id.c_str());
      merge_into_region(region, rule);
    } else {
      emit_message("sameRegionIDdiffCoor", id.c_str());
    }
    return fail(0);
  }
  // The region keeps what it was given and gets its shapes, one per layer.
  shape_typ* given = new_shape(shape);
  // Cut loose from the parsed chain, which is deleted on the way out.
  given->next = nullptr;
  // The copy came from the first shape alone; same_area needs the box of them all.
  given->xlo = box.xlo, given->ylo = box.ylo, given->xhi = box.xhi, given->yhi = box.yhi;
  given->setOwner(region, OBJ_REGION);
  region->given = given;
  if (rule) {
    if (region->rule) {
      rule_typ::merge(region->rule, rule, &default_rule(), false);
      rule_typ::destroy(rule);
    } else {
      region->rule = rule;
    }
    // The region now owns the rule or its contents, so the final fail(0) must find nothing to
    // destroy.
    rule = nullptr;
  }
  // Shapes code the direction differently from the region: vertical stays 1, horizontal goes from
  // 2 to 4.
  const int dir = direction == 1 ? 1 : direction == 2 ? 4 : 0;
  if (form == AREA_RECT && kind == RECTANGLE) {
    region->direction = direction;
    for (int z = lo; z <= hi; ++z) append(&region->shapes, region_rect(region, box, z, dir));
  } else {
    // A polygon: its outline and the rectangles that cover it, per layer.
    for (shape_typ* s = shape; s; s = s->next) {
      // Outlines are made one per chain shape; only the covering rectangles are split by layer.
      shape_typ* outline = new_shape(s);
      outline->next = nullptr;
      outline->setShapeKind(PATH);
      outline->setOwner(region, OBJ_REGION);
      outline->setPolygonBit(shape_polygon::kPathOutline, true);
      append(&region->shapes, outline);
    }
    shape_typ* pieces = nullptr;
    decompose_shape(shape, &pieces, 0, false);
    for (shape_typ* p = pieces; p; p = p->next) {
      if (p->shapeKind() != RECTANGLE) continue;
      for (int z = lo; z <= hi; ++z) append(&region->shapes, region_rect(region, *p, z, 0));
    }
    // The pieces served as measurements for fresh rectangles and can go.
    delete_shape_chain(pieces, false);
  }
  region->net = net;
  region->cls = cls;
  region->class_to_class = region->class_to_class || class_to_class;
  // Done after the region's rule is settled, so that earlier and new shapes refer to the same one.
  for (shape_typ* s = region->shapes; s; s = s->next) s->keepRule(region->rule);
  // The index entry comes last, when the shapes and the rule are complete.
  if (live) enter_region_index(region);
  region_or_image_rules_present = true;
  invalidate_rule_cache();
  return fail(0);
}

void index_all_regions() {
  // Does not ask whether a region is already indexed, so it suits a load whose regions were read
  // with live 0.
  for (rule_region* r = rule_region_list; r; r = r->next) enter_region_index(r);
}
