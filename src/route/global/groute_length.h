// The lengths and electrical loads that the global routes of a run let one
// estimate before any detail routing: per net and layer the horizontal and
// vertical length ("groute.length" and the groute length report), per net
// and per connection the capacitance and resistance ("write wire_load").
// They are rebuilt by every global routing run and kept until the next.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The estimated lengths of one net, in user units, per layer (index =
// layer, 0 unused).  The net is kept by name: the report may be asked for
// after its design has gone.
struct estimated_length_typ {
  std::string net;  // empty in the summary record
  std::vector<double> horizontal, vertical;
};

// Per net and layer the lengths of the routed gwires; writes "groute.length"
// (into the "groute_dir" directory when one is set and can be written,
// else the output directory) and keeps the figures for the report.
void write_groute_length();
// The groute length report: every net's layers (selected nets only when
// asked) and the summary; a framed note when no global routing has run or
// its grid no longer fits the placement.
void print_groute_length(FILE* f, bool selected_only);
// The kept list: the summary record first, then the nets by name.
const std::vector<estimated_length_typ>& estimated_lengths();

// The estimated capacitance (farads) and resistance (ohms) of each net, and
// of each connection with its two ends (a terminal, or the centre of the
// cell that stands for it).
struct estimated_load_typ {
  std::string net;
  double capacitance = 0, resistance = 0;
};
struct connection_estimate {
  std::string net;
  double capacitance = 0, resistance = 0;
  int32_t from_x = 0, from_y = 0, to_x = 0, to_y = 0;
  int from_layer = 0, to_layer = 0;
  std::string from_term, to_term;  // set when the end is a terminal
  uint8_t flags = 0;               // bit 0 the from end, bit 1 the to end is a terminal
};
void estimate_net_loads();
void estimate_connection_loads();
// Most recently made first.
const std::vector<estimated_load_typ>& estimated_net_loads();
const std::vector<connection_estimate>& estimated_connection_loads();
// The loads of one gwire segment on its layer: the segment's length in
// cells and its width share of the layer's track pitch (hundredths).
// Nothing is added for a segment of no width.
void add_segment_load(int layer, int32_t cells, int32_t width_share, double* capacitance, double* resistance);

// "write wire_load": the estimated loads of the nets that still have an
// open connection, and the loads of the nets wired whole, as "set_load" and
// "set_resistance" lines.
void write_estimated_loads(FILE* f, bool selected_only);
void write_routed_loads(FILE* f, bool selected_only);

// A new design: the kept figures go with the old one.
void forget_groute_estimates();
