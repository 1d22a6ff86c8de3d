// Parasitic extraction: the settings the control file gives (library,
// coefficient data, layer map, substrate, accuracy, coupling gap), the
// table of extraction engines and the four capacitance operations asked of
// the current one.  Results are integers in counts of the design's
// capacitance resolution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct shape_typ;
struct wire_typ;

struct extraction_settings {
  std::string library;       // the dynamic library's path
  std::string coefficients;  // its coefficient data file
  // The library's layer number of each design layer (index 1 up), -1 when
  // not mapped; empty until a control file maps layers.
  std::vector<int> layer_map;
  int substrate = 0;  // the library's substrate layer; negative: none
  int accuracy = 1;   // 1 to 10
  int32_t coupling_gap = 0;
  int engine = 0;  // the current row of the engine table
};
extraction_settings& pe_settings();

int32_t get_pe_coupling_gap();
int get_pe_accuracy();
// Refused (with the message) when negative / outside 1 to 10.
bool set_pe_coupling_gap(int32_t value);
bool set_pe_accuracy(int value);

// The engine table: 0 "Simple" (two layer coefficients), 1 the
// user-supplied dynamic library.
constexpr int kExtractionEngines = 2;
const char* extraction_engine_name(int index);
// Fills the engine table, makes "Simple" current and lets the capacitance
// constraints ask the current engine.
void install_extraction_engines();

// What a user extraction library is handed: the conductors around a shape,
// each a four-cornered block on one of the library's layers, the newest
// first.  The blocks live only for one call.
struct conductor_corner {
  int32_t x = 0, y = 0;
  conductor_corner* next = nullptr;
};
struct conductor_block {
  int32_t polygons = 1;
  int32_t id = 0;     // 1-based
  int32_t layer = 0;  // the library's layer number
  conductor_corner* first = nullptr;
  conductor_block* next = nullptr;
  conductor_corner corners[4];  // (xhi, yhi), (xhi, ylo), (xlo, ylo), (xlo, yhi)
};
struct extraction_request {
  int32_t resolution = 0;  // database units per current user unit
  const conductor_block* conductors = nullptr;
};
// The library's compute function: 0 on success with the capacitance of the
// conductor (coupled to the other, 0 for none) in its own units.
using extraction_compute_fn = int (*)(const extraction_request* request, int conductor, int other, int accuracy,
                                      double* result, double factor);
// The compute function of the loaded library; none while no library is.
extraction_compute_fn& extraction_compute_function();

// The dispatchers: the accuracy is kept to 1..10 and each real result
// rounded half away from zero.  False (and 0) when the engine has no value.
bool ext_segment_capacitance(const shape_typ* shape, int layer, int accuracy, int32_t* value);
bool ext_wire_capacitance(wire_typ* wire, int accuracy, int32_t* value);
bool ext_run_capacitance(int32_t length, int32_t width, int layer, int accuracy, int32_t* value1, int32_t* value2);
bool ext_coupling_capacitance(const shape_typ* shape1, int layer1, const shape_typ* shape2, int layer2, int accuracy,
                              int32_t* value);
