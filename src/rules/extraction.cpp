#include "rules/extraction.h"

#include <algorithm>

#include "database/electrical_units.h"
#include "database/layers.h"
#include "database/parasitics.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "geometry/shape.h"
#include "rules/pin_electrical.h"
#include "rules/rule_lookups.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/units.h"

namespace {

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
  return (width_user * area + 2.0 * side_wall) * counts_per_unit();
}

bool simple_segment(const shape_typ* s, int layer, int, double* value) {
  *value = 0;
  double area, side;
  if (!s || s->objKind() != OBJ_WIRE || !layer_capacitance_coeffs(layer, &area, &side)) return false;
  *value = per_length(to_user_units(s->diameter), area, side) * path_length(s) * to_user_units(1);
  return true;
}

bool simple_wire(wire_typ* w, int, double* value) {
  *value = 0;
  double area, side;
  const int layer = !w ? 0 : w->layer > 0 ? w->layer : w->shape ? w->shape->zlo : 0;
  if (!w || layer <= 0 || !layer_capacitance_coeffs(layer, &area, &side)) return false;
  *value = per_length(to_user_units(w->width), area, side) *
           to_user_units(static_cast<int32_t>(std::min<int64_t>(wire_weighted_length(w), INT32_MAX)));
  return true;
}

bool simple_pair(const shape_typ*, int, const shape_typ*, int, int, double* value) {
  *value = 0;
  return false;
}

bool simple_run(int32_t length, int32_t width, int layer, int, double* value1, double* value2) {
  double area, side;
  *value1 = *value2 = 0;
  if (layer_capacitance_coeffs(layer, &area, &side))
    *value1 = *value2 = per_length(to_user_units(width), area, side) * to_user_units(length);
  return true;
}

// Stand-in until a platform loads user extraction libraries: no library is
// ever loaded, so its row has no compute function and answers nothing.
bool library_segment(const shape_typ*, int, int, double* value) { return *value = 0, false; }
bool library_wire(wire_typ*, int, double* value) { return *value = 0, false; }
bool library_pair(const shape_typ*, int, const shape_typ*, int, int, double* value) { return *value = 0, false; }
bool library_run(int32_t, int32_t, int, int, double* value1, double* value2) {
  *value1 = *value2 = 0;
  return false;
}

const engine_row kEngines[kExtractionEngines] = {
    {"Simple", simple_segment, simple_wire, simple_pair, simple_run},
    {"User Supplied Dynamic Library", library_segment, library_wire, library_pair, library_run},
};

const engine_row& current() {
  const int e = pe_settings().engine;
  return kEngines[e >= 0 && e < kExtractionEngines ? e : 0];
}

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

extraction_settings& pe_settings() {
  static extraction_settings s;
  return s;
}

int32_t get_pe_coupling_gap() { return pe_settings().coupling_gap; }
int get_pe_accuracy() { return pe_settings().accuracy; }

bool set_pe_coupling_gap(int32_t value) {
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
  const bool ok = current().pair(shape1, layer1, shape2, layer2, clamp_accuracy(accuracy), &v);
  *value = ok ? extraction_rounded(v) : 0;
  return ok;
}
