// The pair measure tool: how the two wires of a differential pair run
// together.  One run-wide state with three fixed point arrays; the coupling
// window of a paired wire, the zone outline around a centre line, the
// uncoupled stretches of a wire and their length; the matching of facing
// points, the uncoupled ends of a path and the phase check.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct link_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

// Point codes.
enum measure_point_code : int32_t { MP_UNSPECIFIED = -1, MP_LINE = 2, MP_ENDPOINT = 5 };

struct measure_point {
  int32_t x = 0, y = 0;
  int32_t code = MP_UNSPECIFIED;
};

constexpr int kMeasurePoints = 2000;

// A point list is read up to its first (0, 0) record; without one among the
// 2,000 records it counts as empty.
struct measure_state {
  measure_point a[kMeasurePoints], b[kMeasurePoints], c[kMeasurePoints];
  wire_typ* wire = nullptr;      // the measured wire
  uint8_t showing = 0;           // a measured wire is being shown
  uint8_t options[4] = {0, 0, 0, 0};
  int32_t partner_reference = 0;  // 1: outlines around the partner wire

  static measure_state& instance();
  // The state when it was made, else none.
  static measure_state* existing();
};

enum measure_option { DRAW_TOL_PLUS = 0, DRAW_TOL_MINUS = 1, DRAW_UNCOUPLED_SEGS = 2, DRAW_COUPLED_POINT = 3 };

// The number of points of a list before its end record (0 when it has none).
int measure_point_count(const measure_point* list);
// Fills the array with the wire's centre line (its zero-length pieces left
// out); the number of points, 0 when the wire has none or more than fit.
int measure_centre_line(const wire_typ* wire, measure_point* out);
// The direction code (0 .. 12) of the step from (x0, y0) to (x1, y1).
int measure_direction(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Whether (px, py) lies on the edge by the tool's on-edge test.
bool measure_on_edge(int32_t px, int32_t py, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// -1 outside, 0 on the boundary, 1 inside the outline.
int measure_point_in_outline(int32_t px, int32_t py, const measure_point* outline);
// The crossing of a centre-line segment p with an outline edge q, if any.
bool measure_crossing(const measure_point& p0, const measure_point& p1, const measure_point& q0,
                      const measure_point& q1, int32_t* x, int32_t* y);

// The band of centre-line distances of two coupled wires: 0 and 0 when the
// wire is not a paired connection with a partner wire.
void measure_coupling_window(const wire_typ* wire, int32_t* upper, int32_t* lower);
// The outline at the distance around the wire's centre line, in array C;
// null when the wire has no centre line.
const measure_point* measure_zone_outline(const wire_typ* wire, int32_t distance);
// The same around an explicit centre line (its points and count).
const measure_point* measure_zone_outline_of(const measure_point* line, int count, int32_t distance);

// A record of the uncoupled-stretch list: a point and the centre-line
// segment it lies on; consecutive records pair into straight pieces.
struct stretch_point {
  int32_t x = 0, y = 0;
  int32_t segment = 0;
};
struct stretch_list {
  wire_typ* owner = nullptr;
  std::vector<stretch_point> points;
};
// The wire's stretch list, or none (it is made by the stretch computation).
stretch_list* wire_stretch_list(const wire_typ* wire);
// 0, or -1 when the wire is not a paired connection with shapes and a
// partner with shapes.
int measure_uncoupled_stretches(wire_typ* wire);
double measure_uncoupled_length(const wire_typ* wire);
// Selects an option (0 to 3) and repaints; "mode measure" first with graphics.
void measure_set_option(int option, int value);
// Picks the paired wire under the point as the measured wire.  The point
// is snapped first as interactive routing snaps a picked point, so that a
// click beside a thin wire still lands on it.
bool measure_pick_wire(int32_t x, int32_t y);
// The snapping of a picked point (x and y in and out), with the radius in
// design units within which the point falls onto the route's current
// point; interactive routing registers it.  Unset, the point stays.
using measure_pick_snap_fn = void (*)(int32_t* x, int32_t* y, int32_t radius);
void set_measure_pick_snap_hook(measure_pick_snap_fn snap);

// -- coupling matches --------------------------------------------------------------------

enum match_code : int32_t { MATCH_NEW = -1, MATCH_PHASE_VIOLATION = 6, MATCH_PHASE_OK = 7, MATCH_COUPLED = 8,
                            MATCH_UNCOUPLED = 9 };

struct match_record {
  int32_t x = 0, y = 0;
  int32_t code = MATCH_NEW;
  int32_t index = 0;  // vertex or segment of its wire
  double length = 0.0;
  double delay = 0.0;
};
// Match records in pairs: the first of each on the measured wire, the second
// on its partner.
struct coupling_record {
  wire_typ* wire = nullptr;     // the wire that made the record
  wire_typ* partner = nullptr;  // the other wire, when known
  std::vector<match_record> matches;
  int count() const { return static_cast<int>(matches.size()); }
};

coupling_record* coupling_record_of(wire_typ* wire);
// The live record the wire or its partner made, else none (nothing is made).
const coupling_record* existing_coupling_record(const wire_typ* wire);
// The live record the wire itself is joined to, else none: the pointer a
// wire holds may outlive its record, which goes with either wire it joins.
coupling_record* own_coupling_record(const wire_typ* wire);
int measure_coupling_matches(wire_typ* wire);
double measure_uncoupled_ends(wire_typ* wire, int end);
double pin_pair_uncoupled_ends(term_typ* a, term_typ* b);
double net_uncoupled_ends(net_typ* net);
// Pin pairs as consecutive cells of a link list (free it with free_links).
link_typ* pair_pin_pairs(net_typ* net);
void order_pin_pair(term_typ* a, term_typ* b, term_typ** first, term_typ** second);

// Readers of pair-rule values.
int find_word_in_text(const char* text, const char* word);
void trim_blanks(char* text);
int32_t parse_pair_length(const char* text);
int parse_on_off_word(const char* text);
int parse_phase_control_word(const char* text);

// Drops the measure records of a wire that goes away.
void measure_forget_wire(const wire_typ* wire);
