/*
 * Prints table rows for nets, connections, wires and terminals whose columns fit the names in the
 * design and the current unit. One state object holds the widths, the format strings built from
 * them and a view of pointers into those strings. Names noted through note_property_width raise
 * the widths and mark the formats stale; the row printers ask report_columns for the view, which
 * first rebuilds the formats if a width was noted or the unit's name differs. Names must therefore
 * be noted before the first row of a table, or its later rows may come out wider than the earlier
 * ones.
 */
#include "checks/report_columns.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "checks/report_output.h"
#include "checks/wiring_profile.h"
#include "database/component.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/net_stats.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/rule_holders.h"
#include "runtime/output.h"

namespace {

// These values index widths and kStartWidths, so a kind added here needs a start width at the same
// position; KIND_COUNT must stay last because it sizes both arrays.
enum width_kind {
  BUNDLE,
  COMPONENT,
  ELECT_VALUE,
  IMAGE,
  IOPORT,
  LAYER,
  NET,
  PADSTACK,
  PART_NUMBER,
  TERM_REF,
  UP_NAME,
  UP_VALUE,
  KIND_COUNT
};

// The kind words in the order they are tried, with the letters that decide.
struct kind_word {
  const char* word;
  // How many leading characters must agree, ignoring case: with 4 for "component", the kinds
  // "comp" and "Components" both match, while "com" is too short.
  size_t letters;
  int kind;  // -1: the unit
};
constexpr kind_word kKindWords[] = {
    {"bundle", 6, BUNDLE},
    {"component", 4, COMPONENT},
    {"elect_value", 5, ELECT_VALUE},
    {"image", 5, IMAGE},
    {"ioport", 6, IOPORT},
    {"layer", 5, LAYER},
    {"net", 3, NET},
    {"padstack", 4, PADSTACK},
    {"part_number", 8, PART_NUMBER},
    {"term_ref", 4, TERM_REF},
    {"unit", 4, -1},
    {"up_name", 7, UP_NAME},
    {"up_value", 8, UP_VALUE},
};
constexpr int kStartWidths[KIND_COUNT] = {6, 4, 12, 5, 7, 5, 3, 9, 8, 3, 13, 14};

// The view points into formats and value_format, so its pointers hold only until those strings are
// next assigned.
struct column_state {
  int widths[KIND_COUNT];
  bool built = false;
  std::string built_unit;
  std::string value_format = "%10.3f";
  int value_width = 10;
  std::string formats[REPORT_COLUMN_FORMATS];
  report_column_formats view{};
  column_state() { std::memcpy(widths, kStartWidths, sizeof widths); }
};

column_state& the_column_state() {
  static auto* s = new column_state;
  return *s;
}

// Runs printf over a pattern to get a printf format: doubled percent signs survive as single ones
// and each %d takes a width, so "%%-%ds" with 4 gives "%-4s". Arguments a pattern does not use are
// ignored; WIRE_DETAIL_ROW needs all eight.
std::string make_format(const char* building, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0, int f = 0,
                        int g = 0, int h = 0) {
  char text[128];
  std::snprintf(text, sizeof text, building, a, b, c, d, e, f, g, h);
  return text;
}

// The lead character of a data row.
constexpr int kData = ' ';

std::string position(int32_t v) { return format_user_value(report_length(v)); }

const char* layer_text(int layer) { return report_layer_name(layer); }

struct object_text {
  std::string name;
  char kind[64] = "";
};
// Takes over the array that describe_object allocates and frees it here; a null terminal leaves
// name and kind empty, so the row prints blanks.
object_text describe(const term_typ* t) {
  object_text o;
  if (char* name = describe_object(t, o.kind)) {
    o.name = name;
    delete[] name;
  }
  return o;
}

}  // namespace

void note_property_width(const char* name, const char* kind) {
  if (!name || !kind || !*name) return;
  for (const kind_word& k : kKindWords) {
    if (std::strlen(kind) < k.letters || strncasecmp(kind, k.word, k.letters) != 0) continue;
    column_state& s = the_column_state();
    // Cleared even when the width does not grow, and it is all that the kind "unit" does.
    s.built = false;
    if (k.kind < 0) return;
    const int length = static_cast<int>(std::strlen(name));
    if (length >= s.widths[k.kind]) s.widths[k.kind] = length;
    return;
  }
}

void note_design_name_widths() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) note_property_width(n->name, "net");
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) note_property_width(c->pname, "component");
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) {
    note_property_width(i->name, "image");
    for (const term_typ* p = i->pins; p; p = p->next_in_list) note_property_width(p->pname, "term_ref");
  }
  for (int l = 1; l <= design_layer_count; ++l) note_property_width(report_layer_name(l), "layer");
  for (padstack_typ* p = first_padstack(); p; p = p->next) note_property_width(p->name, "padstack");
}

void reset_report_column_widths() {
  column_state& s = the_column_state();
  // The value format needs no reset here: clearing built makes the next use choose it again from
  // the unit.
  std::memcpy(s.widths, kStartWidths, sizeof s.widths);
  s.built = false;
}

void select_value_format() {
  column_state& s = the_column_state();
  const char* unit = current_unit_name();
  unit = unit ? unit : "";
  // Inch and cm get seven characters, mil and mm nine, other units and a missing one ten, all with
  // three decimals: 2.5 in inch prints as 2.500 padded to seven.
  if (strcasecmp(unit, "inch") == 0 || strcasecmp(unit, "cm") == 0) {
    s.value_format = "%7.3f", s.value_width = 7;
  } else if (strcasecmp(unit, "mil") == 0 || strcasecmp(unit, "mm") == 0) {
    s.value_format = "%9.3f", s.value_width = 9;
  } else {
    s.value_format = "%10.3f", s.value_width = 10;
  }
}

void build_report_column_formats() {
  column_state& s = the_column_state();
  const char* unit = current_unit_name();
  // A unit changed by a command reaches no reader: it is compared here.
  if (s.built && s.built_unit == (unit ? unit : "")) return;
  select_value_format();
  const int* w = s.widths;
  const int wc = std::max(w[COMPONENT], 9);
  // Room for a component name, a hyphen and a pin name, as describe_object joins them, plus one
  // spare blank: the start widths 3 and 4 give 9.
  const int wp = w[TERM_REF] + w[COMPONENT] + 2;
  const int v = s.value_width;
  const int n = w[NET], i = w[IMAGE], l = w[LAYER], p = w[PADSTACK], pn = w[PART_NUMBER], ev = w[ELECT_VALUE];
  std::string* f = s.formats;
  f[NET_ROW] = make_format("%%c %%-%ds %%5s %%5s %%6s %%9s %%10s %%10s %%10s %%10s\n", n + 1);
  f[COMPONENT_ROW] = make_format("%%c %%-%ds %%7s %%7s %%11s  %%%ds %%%ds   %%-%ds %%-15s\n", wc + 1, v, v, pn + 1);
  f[PIN_ATTRIBUTE_ROW] = make_format("%%c %%-%ds %%-%ds %%-15s %%%ds %%%ds %%%ds\n", wc + 1, i + 1, v, v, ev + 1);
  f[CONNECTION_ROW] = make_format("%%c %%-%ds %%-11s  %%-%ds %%-11s %%10s %%10s\n", wp, wp);
  // The columns must equal those of CONNECTION_ROW; this row ends with three blanks instead of a
  // line end, so that layer lengths or group names can follow.
  f[CONNECTION_ROW_OPEN] = make_format("%%c %%-%ds %%-11s  %%-%ds %%-11s %%10s %%10s   ", wp, wp);
  f[LAYER_LENGTH_ROW] = make_format("%%-%ds  %%%ds\n", l, v);
  f[WIRE_ROW] =
      make_format("%%c %%-%ds %%-11s %%%ds %%%ds   %%-%ds %%-11s %%%ds %%%ds  %%-%ds\n", wp, v, v, wp, v, v, l + 1);
  f[WIRE_DETAIL_ROW] =
      make_format("%%c %%5s  %%-%ds %%-11s %%%ds %%%ds  %%-%ds %%-11s %%%ds %%%ds %%10s  %%-%ds %%%ds\n", wp, v, v, wp,
                  v, v, l + 1, v);
  // The two terminal formats have no line end, since print_terminal_line adds the layer range
  // after them.
  f[TERMINAL_ROW] = make_format("%%c %%-%ds %%-11s  %%-%ds  %%%ds %%%ds  %%-%ds  ", wp, n + 1, v, v, p + 1);
  f[TERMINAL_SHORT_ROW] = make_format("%%c %%-%ds %%-11s %%-%ds  %%%ds %%%ds  ", wp, p + 1, v, v);
  f[TERMINATION_ROW] = make_format("%%c %%-%ds     %%-%ds     %%-%ds\n", wp, 10, 6);
  f[IMAGE_ROW] = make_format("%%c %%-%ds    %%7s      ", i);
  // Pointers are taken after the last assignment, because assigning a string may move its
  // characters.
  for (int k = 0; k < REPORT_COLUMN_FORMATS; ++k) s.view.row[k] = f[k].c_str();
  s.view.value = s.value_format.c_str();
  s.view.value_width = s.value_width;
  s.built_unit = unit ? unit : "";
  s.built = true;
}

const report_column_formats& report_columns() {
  build_report_column_formats();
  return the_column_state().view;
}

std::string format_user_value(double value, const char* format) {
  char text[16];
  std::snprintf(text, sizeof text, format ? format : report_columns().value, value);
  return text;
}

std::string format_count(int count) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", count);
  return text;
}

void print_net_wiring_summary(FILE* stream, net_typ* net, bool lines) {
  if (!stream || !net) return;
  int pins = 0, vias = 0, wires = 0, tj = 0;
  double manhattan = 0, actual = 0;
  net_wiring_stats(net, &pins, &vias, &wires, &tj, &manhattan, &actual);
  double extra = actual - manhattan;
  // Rounding noise up to 0.000001 counts as no detour, so a net routed at its Manhattan length
  // shows no ratio.
  if (std::fabs(extra) <= 0.000001) extra = 0;
  // Guards the division by manhattan as well: with 10 and 12 the ratio is 1.2 and the extra length
  // 2, while a net shorter than its Manhattan length, or with a Manhattan length of 0, shows
  // neither.
  const bool with_ratio = manhattan > 0 && extra > 0;
  if (!lines) {
    const report_column_formats& f = report_columns();
    out_fprintf(stream, f.row[NET_ROW], kData, net->name ? net->name : "", format_count(pins).c_str(),
                format_count(vias).c_str(), format_count(wires).c_str(), format_count(tj).c_str(),
                format_user_value(manhattan).c_str(), format_user_value(actual).c_str(),
                with_ratio ? format_user_value(actual / manhattan).c_str() : "",
                with_ratio ? format_user_value(extra).c_str() : "");
    return;
  }
  // The line form does not print the net's name, so a caller that wants it must write it first.
  if (net->classes) {
    out_fprintf(stream, "  belongs to CLASSES: ");
    for (const link_typ* l = net->classes; l; l = l->next) {
      const net_class_typ* c = static_cast<const net_class_typ*>(l->item);
      out_fprintf(stream, "%s ", c && c->name ? c->name : "");
    }
    out_fprintf(stream, "\n");
  }
  if (net->fixed()) out_fprintf(stream, "  is a fixed net.\n");
  out_fprintf(stream, "  Number of Pins      = %10d\n", pins);
  out_fprintf(stream, "  Number of Vias      = %10d\n", vias);
  out_fprintf(stream, "  Number of Wires     = %10d\n", wires);
  out_fprintf(stream, "  Number of Tjunction = %10d\n", tj);
  if (is_ic_mode())
    out_fprintf(stream, "  Manhattan Length    = %10.3f  %s\n", manhattan, "(Calculated From Pin Edges)");
  else out_fprintf(stream, "  Manhattan Length    = %10.3f\n", manhattan);
  out_fprintf(stream, "  Actual Length       = %10.3f\n", actual);
  if (with_ratio) {
    out_fprintf(stream, "  Ratio:              = %10.3f\n", actual / manhattan);
    out_fprintf(stream, "  Extra Length        = %10.3f\n", extra);
  }
  out_fprintf(stream, "\n");
}

void print_net_layer_lengths(FILE* stream, wire_typ* connection, std::vector<double>& totals) {
  if (!stream || !connection) return;
  const report_column_formats& f = report_columns();
  // One slot more than there are layers, because layer numbers start at 1; slot 0 stays zero.
  std::vector<double> sums(static_cast<size_t>(design_layer_count) + 1, 0.0);
  // totals is enlarged when needed and never cleared here, so one vector can gather sums over many
  // connections.
  if (totals.size() < sums.size()) totals.resize(sums.size(), 0.0);
  // A connection is one wire here: its shapes all lie on its first shape's layer.
  if (connection->shape && connection->state() != WIRE_DELETED) {
    const int layer = connection->shape->zlo;
    if (layer >= 1 && layer <= design_layer_count) {
      const double length = wire_length_user(connection);
      sums[static_cast<size_t>(layer)] += length;
      totals[static_cast<size_t>(layer)] += length;
    }
  }
  bool first = true;
  for (int l = 1; l <= design_layer_count; ++l) {
    const double sum = sums[static_cast<size_t>(l)];
    if (sum == 0) continue;
    if (!first) out_fprintf(stream, f.row[CONNECTION_ROW_OPEN], kData, "", "", "", "", "", "");
    out_fprintf(stream, f.row[LAYER_LENGTH_ROW], layer_text(l), format_user_value(sum).c_str());
    first = false;
  }
  // With no length to show, a connection row that the caller left open still needs its line end.
  if (first) out_fprintf(stream, "\n");
}

void print_connection_line(FILE* stream, wire_typ* connection, const net_typ* net, bool open, bool no_names) {
  if (!stream || !net || !connection || connection->state() == WIRE_HIDDEN) return;
  const report_column_formats& f = report_columns();
  const object_text from = describe(connection->from), to = describe(connection->to);
  double manhattan = 0;
  if (connection->from && connection->to)
    manhattan = report_length(std::abs(connection->from->x - connection->to->x) +
                              std::abs(connection->from->y - connection->to->y));
  const double actual = connection->shape ? wire_length_user(connection) : 0.0;
  // The format is fixed because the connection rows give these two columns ten characters whatever
  // the unit is.
  const std::string m = format_user_value(manhattan, "%10.3f"), a = format_user_value(actual, "%10.3f");
  if (!open) {
    out_fprintf(stream, f.row[CONNECTION_ROW], kData, from.name.c_str(), from.kind, to.name.c_str(), to.kind, m.c_str(),
                a.c_str());
    return;
  }
  out_fprintf(stream, f.row[CONNECTION_ROW_OPEN], kData, from.name.c_str(), from.kind, to.name.c_str(), to.kind,
              m.c_str(), a.c_str());
  if (no_names) return;
  bool first = true;
  const guide_typ* g = connection->guide;
  for (const link_typ* l = g ? g->memberships : nullptr; l; l = l->next) {
    const auto* member = static_cast<const group_member_typ*>(l->item);
    const group_typ* group = member ? member->group : nullptr;
    if (!group || !group->name) continue;
    out_fprintf(stream, "%s%s", first ? "" : ", ", group->name);
    first = false;
  }
  out_fprintf(stream, "\n");
}

void print_wire_line(FILE* stream, wire_typ* wire, bool detail) {
  if (!stream || !wire) return;
  const report_column_formats& f = report_columns();
  const object_text from = describe(wire->from), to = describe(wire->to);
  const std::string fx = wire->from ? position(wire->from->x) : "", fy = wire->from ? position(wire->from->y) : "";
  const std::string tx = wire->to ? position(wire->to->x) : "", ty = wire->to ? position(wire->to->y) : "";
  // The first shape's lower layer names the wire; a wire without shapes asks for layer 0.
  const char* layer = layer_text(wire->shape ? wire->shape->zlo : 0);
  if (!detail) {
    out_fprintf(stream, f.row[WIRE_ROW], kData, from.name.c_str(), from.kind, fx.c_str(), fy.c_str(), to.name.c_str(),
                to.kind, tx.c_str(), ty.c_str(), layer);
    return;
  }
  out_fprintf(stream, f.row[WIRE_DETAIL_ROW], kData, "WIRE ", from.name.c_str(), from.kind, fx.c_str(), fy.c_str(),
              to.name.c_str(), to.kind, tx.c_str(), ty.c_str(), wire->fixed() ? "PROTECTED" : "", layer, "");
  for (const shape_typ* s = wire->shape; s; s = s->next) {
    if (s->isFixedTermShape()) continue;
    // A path keeps its end point in xsize and ysize, so these go under the second end's position;
    // the last column, blank in the WIRE row, takes the width.
    out_fprintf(stream, f.row[WIRE_DETAIL_ROW], kData, "Path", "", "", position(s->xpt).c_str(),
                position(s->ypt).c_str(), "", "", position(s->xsize).c_str(), position(s->ysize).c_str(), "", "",
                position(s->diameter).c_str());
  }
}

void print_terminal_line(FILE* stream, const net_typ* net, const term_typ* terminal, bool short_form) {
  if (!stream || !terminal) return;
  const report_column_formats& f = report_columns();
  const object_text o = describe(terminal);
  const char* padstack = terminal->p_pads && terminal->p_pads->name ? terminal->p_pads->name : "";
  const std::string x = position(terminal->x), y = position(terminal->y);
  // The short form leaves out the net, and in IC mode its padstack column is blank; the long form
  // shows the padstack in either mode.
  if (short_form)
    out_fprintf(stream, f.row[TERMINAL_SHORT_ROW], kData, o.name.c_str(), o.kind, is_ic_mode() ? "" : padstack,
                x.c_str(), y.c_str());
  else
    out_fprintf(stream, f.row[TERMINAL_ROW], kData, o.name.c_str(), o.kind, net && net->name ? net->name : "",
                x.c_str(), y.c_str(), padstack);
  print_layer_range(stream, terminal->zlo, terminal->zhi);
  out_fprintf(stream, "\n");
}
