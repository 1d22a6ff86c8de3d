/*
 * Computes wire, segment, run and coupling capacitance through one of two interchangeable engines:
 * a formula on layer coefficients, or a user library that is handed lists of rectangles. The ext_
 * functions clamp the accuracy, call the engine row chosen by the shared settings and round its
 * double to an integer count, giving 0 whenever the engine has no answer.
 * install_extraction_engines must run before the current parasitic model reaches this code; from
 * then on its two callbacks go through the same ext_ functions. Settings, compute function and
 * block pool are process-wide state.
 */
#include "rules/extraction.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "database/design.h"
#include "database/electrical_units.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/parasitics.h"
#include "database/shapes/same_net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "rules/pin_electrical.h"
#include "rules/rule_lookups.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/units.h"

namespace {

// The contract of an engine: each function writes an unrounded value in counts and returns false
// when it has none. Rounding is left to the ext_ functions.
struct engine_row {
  const char* name;
  bool (*segment)(const shape_typ* shape, int layer, int accuracy, double* value);
  bool (*wire)(wire_typ* wire, int accuracy, double* value);
  bool (*pair)(const shape_typ* a, int layer_a, const shape_typ* b, int layer_b, int accuracy, double* value);
  bool (*run)(int32_t length, int32_t width, int layer, int accuracy, double* value1, double* value2);
};

// The coefficients are in the design's capacitance unit per user length
// unit (area per unit of width, side wall per edge): the counts of that
// unit make the integers the callers compare.
double counts_per_unit() { return electrical_resolution(5); }

// Capacitance per user length unit of a run of that width.
double per_length(double width_user, double area, double side_wall) {
  // The two side walls do not depend on width, hence the constant term. With width 2, area 3 and
  // side wall 0.5 this is 2 * 3 + 2 * 0.5 = 7, times the counts per unit.
  return (width_user * area + 2.0 * side_wall) * counts_per_unit();
}

bool simple_segment(const shape_typ* s, int layer, int, double* value) {
  *value = 0;
  double area, side;
  // Only wire shapes on a layer with coefficients get a value; the accuracy plays no part in this
  // engine.
  if (!s || s->objKind() != OBJ_WIRE || !layer_capacitance_coeffs(layer, &area, &side)) return false;
  *value = per_length(to_user_units(s->diameter), area, side) * path_length(s) * to_user_units(1);
  return true;
}

bool simple_wire(wire_typ* w, int, double* value) {
  *value = 0;
  double area, side;
  // The wire's own layer wins when it is positive; otherwise the bottom layer of its first shape
  // is used, and a wire with neither gives 0, which the next test refuses.
  const int layer = !w ? 0 : w->layer > 0 ? w->layer : w->shape ? w->shape->zlo : 0;
  if (!w || layer <= 0 || !layer_capacitance_coeffs(layer, &area, &side)) return false;
  *value = per_length(to_user_units(w->width), area, side) *
           to_user_units(static_cast<int32_t>(std::min<int64_t>(wire_weighted_length(w), INT32_MAX)));
  // The length is capped at INT32_MAX before the narrowing cast, so a very long wire saturates
  // instead of wrapping to a wrong or negative length.
  return true;
}

// The formula has no notion of neighbours, so coupling is refused with false rather than reported
// as a true zero.
bool simple_pair(const shape_typ*, int, const shape_typ*, int, int, double* value) {
  *value = 0;
  return false;
}

bool simple_run(int32_t length, int32_t width, int layer, int, double* value1, double* value2) {
  double area, side;
  *value1 = *value2 = 0;
  // A layer without coefficients leaves both values 0 and still counts as answered, where
  // simple_segment returns false.
  if (layer_capacitance_coeffs(layer, &area, &side))
    *value1 = *value2 = per_length(to_user_units(width), area, side) * to_user_units(length);
  return true;
}

typed_pool& conductor_pool() {
  static typed_pool pool("shapeRectangleBlock", sizeof(conductor_block), 512);
  return pool;
}

// The conductor blocks of one library call, newest first; the pool is
// emptied when the call is over.
class conductor_list {
 public:
  conductor_list() = default;
  conductor_list(const conductor_list&) = delete;
  conductor_list& operator=(const conductor_list&) = delete;
  // The pool is shared and reset as a whole, so two lists must not be alive at once: the end of
  // one would take the blocks of the other. Blocks are valid only while their list is in scope,
  // which has to span the compute call.
  ~conductor_list() { conductor_pool().reset(); }

  void add(int32_t id, int32_t layer, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    conductor_block* b = new (conductor_pool().alloc()) conductor_block;
    b->id = id, b->layer = layer;
    // Corners run from the upper right to the lower right, lower left and upper left. The chain
    // ends in null after the fourth and does not link back to the first.
    const int32_t xs[4] = {xhi, xhi, xlo, xlo}, ys[4] = {yhi, ylo, ylo, yhi};
    for (int i = 0; i < 4; ++i) {
      b->corners[i].x = xs[i], b->corners[i].y = ys[i];
      b->corners[i].next = i < 3 ? &b->corners[i + 1] : nullptr;
    }
    b->first = &b->corners[0];
    b->next = newest_;
    newest_ = b;
  }
  const conductor_block* newest() const { return newest_; }

 private:
  conductor_block* newest_ = nullptr;
};

// The library's layer of a design layer; -1 when not mapped.
int32_t mapped_layer(int layer) {
  const std::vector<int>& map = pe_settings().layer_map;
  return layer >= 0 && static_cast<size_t>(layer) < map.size() ? map[static_cast<size_t>(layer)] : -1;
}

// The library is given only bounding boxes, and a diagonal path would fill far less than its box.
bool orthogonal_path(const shape_typ* s) { return s->shapeKind() == PATH && is_orthogonal_dir(s); }

// A neighbour the library is told of: an orthogonal wire segment, or a
// rectangle or orthogonal path of a metal, pin or surface-mount terminal;
// never a fixed terminal's shape.
bool conductor_kind(const shape_typ* s) {
  if (s->isFixedTermShape()) return false;
  if (s->objKind() == OBJ_WIRE) return orthogonal_path(s);
  if (s->objKind() != OBJ_TERM || !s->term()) return false;
  const int node = s->term()->node();
  if (node != METAL && node != PIN && node != SMD) return false;
  return s->shapeKind() == RECTANGLE || orthogonal_path(s);
}

bool library_result(const conductor_list& conductors, int conductor, int other, int accuracy, double* value) {
  *value = 0;
  // A missing compute function and a nonzero return from it both end in false with the value left
  // at 0.
  extraction_compute_fn compute = extraction_compute_function();
  if (!compute) return false;
  extraction_request request;
  request.resolution = static_cast<int32_t>(std::lround(current_resolution()));
  request.conductors = conductors.newest();
  double result = 0;
  if (compute(&request, conductor, other, accuracy, &result, 1.0) != 0) return false;
  *value = result * counts_per_unit();
  return true;
}

// The control file sets no neighbour-layer count: above the lowest accuracy
// the layer window widens by its unset value.
constexpr int kNeighbourLayers = 2;

bool library_pair(const shape_typ* s, int layer, const shape_typ* other, int other_layer, int accuracy,
                  double* value) {
  *value = 0;
  if (!s || !extraction_compute_function()) return false;
  // Such a pair is answered with 0 and success, without asking the library.
  if (other && shapes_within_clearance_1(s, other)) return true;
  const int32_t gap = pe_settings().coupling_gap;
  int32_t xlo = s->xlo, ylo = s->ylo, xhi = s->xhi, yhi = s->yhi;
  if (other) {
    xlo = std::min(xlo, other->xlo), ylo = std::min(ylo, other->ylo);
    xhi = std::max(xhi, other->xhi), yhi = std::max(yhi, other->yhi);
  }
  // The window is the box around both shapes, grown by the gap and clipped to the signal boundary.
  // A shape from x 100 to 200 with a gap of 50 searches 50 to 250, or 80 to 250 if the boundary
  // starts at 80.
  const design_box bound = signal_boundary_box();
  xlo = std::max(xlo - gap, bound.xlo), ylo = std::max(ylo - gap, bound.ylo);
  xhi = std::min(xhi + gap, bound.xhi), yhi = std::min(yhi + gap, bound.yhi);
  // At accuracy 1 only the span between the two layers is searched. Above it, layers 3 and 4 widen
  // to 1 through 6, cut off at the design's layer count.
  const int widen = accuracy <= 1 ? 0 : kNeighbourLayers;
  const int low = std::max(1, std::min(layer, other ? other_layer : layer) - widen);
  const int high = std::min(design_layer_count, std::max(layer, other ? other_layer : layer) + widen);

  const net_typ* net = s->getNet();
  const net_typ* other_net = other ? other->getNet() : nullptr;
  conductor_list conductors;
  int32_t id = 0;
  // Clipping can leave an empty window; the search is then skipped, but the shapes themselves are
  // still submitted.
  if (xlo <= xhi && ylo <= yhi && low <= high) {
    ZoneSearch* z = zone_search_begin(xlo, ylo, xhi, yhi, low, high, 0, 0, false, route_zone_index());
    while (const shape_typ* f = zone_search_next(z)) {
      if (f == s || f == other || !conductor_kind(f)) continue;
      const net_typ* n = f->getNet();
      // Shapes on either net under study are left out; a shape without a net stays in as a
      // neighbour.
      if (n && (n == net || n == other_net)) continue;
      // A shape spanning several layers becomes one conductor per layer, limited to the window.
      // The id advances even for an unmapped layer, so ids are unique but may have gaps.
      for (int l = std::max<int>(f->zlo, low); l <= std::min<int>(f->zhi, high); ++l) {
        ++id;
        if (mapped_layer(l) >= 0) conductors.add(id, mapped_layer(l), f->xlo, f->ylo, f->xhi, f->yhi);
      }
    }
    z->release();
  }
  if (pe_settings().substrate >= 0)
    conductors.add(++id, pe_settings().substrate, bound.xlo, bound.ylo, bound.xhi, bound.yhi);
  // Ids start at 1, which leaves 0 free to mean that no second conductor is given.
  int other_id = 0;
  if (other) {
    other_id = ++id;
    conductors.add(other_id, mapped_layer(other_layer), other->xlo, other->ylo, other->xhi, other->yhi);
  }
  // The shape under study is added last, so it heads the newest-first list, followed by the other
  // shape if there is one.
  const int shape_id = ++id;
  conductors.add(shape_id, mapped_layer(layer), s->xlo, s->ylo, s->xhi, s->yhi);
  return library_result(conductors, shape_id, other_id, accuracy, value);
}

bool library_segment(const shape_typ* s, int layer, int accuracy, double* value) {
  return library_pair(s, layer, nullptr, 0, accuracy, value);
}

bool library_wire(wire_typ* w, int accuracy, double* value) {
  *value = 0;
  if (!w) return false;
  for (const shape_typ* s = w->shape; s; s = s->next) {
    double part = 0;
    // One failed segment voids the whole wire: the partial sum is dropped and false is returned. A
    // wire without shapes gives 0 and true.
    if (!library_segment(s, s->zlo, accuracy, &part)) return *value = 0, false;
    *value += part;
  }
  return true;
}

bool library_run(int32_t length, int32_t width, int layer, int accuracy, double* value1, double* value2) {
  *value1 = *value2 = 0;
  conductor_list conductors;
  if (pe_settings().substrate >= 0) {
    const design_box bound = signal_boundary_box();
    conductors.add(1, pe_settings().substrate, bound.xlo, bound.ylo, bound.xhi, bound.yhi);
  }
  // The run is modelled as a rectangle at the origin, width along x and length along y. Its id is
  // 2 whether or not the substrate took id 1, so the call below can name it directly.
  conductors.add(2, mapped_layer(layer), 0, 0, width, length);
  double v = 0;
  if (!library_result(conductors, 2, 0, accuracy, &v)) return false;
  *value1 = *value2 = v;
  return true;
}

// The row order is the meaning of the engine setting and of the index given to
// extraction_engine_name; keep it in step with kExtractionEngines.
const engine_row kEngines[kExtractionEngines] = {
    {"Simple", simple_segment, simple_wire, simple_pair, simple_run},
    {"User Supplied Dynamic Library", library_segment, library_wire, library_pair, library_run},
};

const engine_row& current() {
  const int e = pe_settings().engine;
  // An engine number out of range falls back to the first row, so callers always get a usable one.
  return kEngines[e >= 0 && e < kExtractionEngines ? e : 0];
}

// Accuracy arrives from callers as a plain argument, not only through set_pe_accuracy, so the same
// 1 to 10 range is enforced again here.
int clamp_accuracy(int accuracy) { return std::clamp(accuracy, 1, 10); }

int32_t extraction_rounded(double v) {
  int out = 0;
  round_to_int(v, &out);
  return out;
}

// What the capacitance constraints ask: a connection's value, and the
// value of a run on a layer.
bool model_value_of(const wire_typ* w, double* value) {
  int32_t v = 0;
  const bool ok = ext_wire_capacitance(const_cast<wire_typ*>(w), pe_settings().accuracy, &v);
  *value = v;
  return ok;
}

// The run is as wide as the layer's wires; the owner's per-layer rule value
// says nothing of width.
bool model_value_for_length(int32_t length, int32_t, int layer, double* value1, double* value2) {
  int32_t a = 0, b = 0;
  const bool ok =
      ext_run_capacitance(length, net_width_on_layer(nullptr, layer), layer, pe_settings().accuracy, &a, &b);
  *value1 = a, *value2 = b;
  return ok;
}

}  // namespace

// Stand-in until a platform loads user extraction libraries: nothing sets
// the compute function, so the library's row answers no value.
extraction_compute_fn& extraction_compute_function() {
  // Returned by reference so that assigning through the call installs a library; the engine code
  // tests it for null on use.
  static extraction_compute_fn compute = nullptr;
  return compute;
}

extraction_settings& pe_settings() {
  static extraction_settings s;
  return s;
}

int32_t get_pe_coupling_gap() { return pe_settings().coupling_gap; }
int get_pe_accuracy() { return pe_settings().accuracy; }

bool set_pe_coupling_gap(int32_t value) {
  // A gap of 0 is accepted. A refused value emits a message and leaves the old setting in force,
  // as in set_pe_accuracy.
  if (value < 0) {
    emit_message("peCouplingGapInvalid");
    return false;
  }
  pe_settings().coupling_gap = value;
  return true;
}

bool set_pe_accuracy(int value) {
  if (value < 1 || value > 10) {
    emit_message("peAccuracyInvalid", "1", "10");
    return false;
  }
  pe_settings().accuracy = value;
  return true;
}

const char* extraction_engine_name(int index) {
  return index >= 0 && index < kExtractionEngines ? kEngines[index].name : "";
}

void install_extraction_engines() {
  pe_settings().engine = 0;
  parasitic_model& m = current_parasitic_model();
  // The callbacks look up engine and accuracy at each call, so later changes to the settings take
  // effect without installing again.
  m.value_of = model_value_of;
  m.value_for_length = model_value_for_length;
}

bool ext_segment_capacitance(const shape_typ* shape, int layer, int accuracy, int32_t* value) {
  double v = 0;
  const bool ok = current().segment(shape, layer, clamp_accuracy(accuracy), &v);
  *value = ok ? extraction_rounded(v) : 0;
  return ok;
}

bool ext_wire_capacitance(wire_typ* wire, int accuracy, int32_t* value) {
  const engine_row& e = current();
  const int a = clamp_accuracy(accuracy);
  double v = 0;
  bool ok;
  // A row may leave its wire function null; the wire is then summed segment by segment, stopping
  // at the first failure. Rounding comes once after the sum, so the fractions of short segments
  // are not lost one by one.
  if (e.wire) {
    ok = e.wire(wire, a, &v);
  } else {
    ok = wire != nullptr;
    for (const shape_typ* s = wire ? wire->shape : nullptr; s && ok; s = s->next) {
      double part = 0;
      ok = e.segment(s, s->zlo, a, &part);
      v += part;
    }
  }
  *value = ok ? extraction_rounded(v) : 0;
  return ok;
}

bool ext_run_capacitance(int32_t length, int32_t width, int layer, int accuracy, int32_t* value1, int32_t* value2) {
  double a = 0, b = 0;
  const bool ok = current().run(length, width, layer, clamp_accuracy(accuracy), &a, &b);
  *value1 = ok ? extraction_rounded(a) : 0;
  *value2 = ok ? extraction_rounded(b) : 0;
  return ok;
}

bool ext_coupling_capacitance(const shape_typ* shape1, int layer1, const shape_typ* shape2, int layer2, int accuracy,
                              int32_t* value) {
  double v = 0;
  // With the first engine this is always false and 0; only the library row can give a coupling
  // value.
  const bool ok = current().pair(shape1, layer1, shape2, layer2, clamp_accuracy(accuracy), &v);
  *value = ok ? extraction_rounded(v) : 0;
  return ok;
}
