// The columns of the net tables: each name column is as wide as the longest
// name of its kind in the design, each value column as wide as a number in
// the current unit.  The printf formats are built from those widths when a
// row is printed after a width or the unit changed; the first conversion of
// every format is the row's lead character, "#" for a heading and a blank
// for data.  The row printers of nets, connections, wires and terminals.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct net_typ;
struct term_typ;
struct wire_typ;

// Records a name's length for its kind ("net", "component", "layer",
// "padstack", "image", "term_ref" ... matched by their first letters); the
// kind "unit" says that the unit changed.  Widths only grow.
void note_property_width(const char* name, const char* kind);
// Notes every name of the loaded design (nets, components, images, image
// pins, layers, padstacks).
void note_design_name_widths();
// Forgets the widths (a fresh run).
void reset_report_column_widths();

// Builds the formats from the widths and the current unit.
void build_report_column_formats();
// The value format and width of the current unit.
void select_value_format();

// The built formats, for the headings of the tables.
enum report_column_format {
  NET_ROW,
  COMPONENT_ROW,
  PIN_ATTRIBUTE_ROW,
  CONNECTION_ROW,
  CONNECTION_ROW_OPEN,
  LAYER_LENGTH_ROW,
  WIRE_ROW,
  WIRE_DETAIL_ROW,
  TERMINAL_ROW,
  TERMINAL_SHORT_ROW,
  TERMINATION_ROW,
  IMAGE_ROW,
  REPORT_COLUMN_FORMATS
};
struct report_column_formats {
  const char* row[REPORT_COLUMN_FORMATS];
  const char* value;
  int value_width;
};
const report_column_formats& report_columns();

// A value in the current unit by the value format (or the format given),
// and a count.
std::string format_user_value(double value, const char* format = nullptr);
std::string format_count(int count);

// The net's classes, fixed mark, counts and lengths as lines (lines set)
// or as one table row.
void print_net_wiring_summary(FILE* stream, net_typ* net, bool lines);
// The per-layer wired length rows of a connection; each layer's sum is
// also added to totals[layer].
void print_net_layer_lengths(FILE* stream, wire_typ* connection, std::vector<double>& totals);
// One connection: its ends, their kinds, the Manhattan and the routed
// length; an open row is followed by the names of the connection's groups
// and the line end, unless no_names leaves the line open for the caller.
void print_connection_line(FILE* stream, wire_typ* connection, const net_typ* net, bool open, bool no_names);
// One wire: its ends with kinds and positions and its layer; the detail
// form adds the protection and a row per path shape.
void print_wire_line(FILE* stream, wire_typ* wire, bool detail);
// One terminal: name, kind, padstack (short form) or net, position and
// layer range.
void print_terminal_line(FILE* stream, const net_typ* net, const term_typ* terminal, bool short_form);
