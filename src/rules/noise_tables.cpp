/*
 * Reads switching windows, default margins and noise tables from rule text into internal units,
 * then adds up the crosstalk that victim nets pick up from parallel wires. Everything read lands
 * in one shared model, and rule records point at the windows it owns. The readers keep tables
 * ordered by rise/fall time and gap, and rows by length, because the lookup stops at the first
 * entry that fits. The check prepares layer capacitances and the search distance, then judges the
 * nets one by one; without tables it only reports that it was not performed.
 */
#include "rules/noise_tables.h"

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "database/check_settings.h"
#include "database/electrical_units.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "geometry/shape.h"
#include "database/keywords.h"
#include "database/zones/zone.h"
#include "rules/pin_electrical.h"
#include "database/rule_record.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "undo/state_snapshot.h"

namespace {

// These numbers are the quantity codes passed to electrical_resolution and electrical_unit_name,
// and callers of pin_property_quantity pass them as plain integers, so they must not be renumbered
// here alone.
enum quantity { TIME = 0, VOLTAGE = 1, RESISTANCE = 3, CAPACITANCE = 5 };

struct noise_row {
  int32_t length = 0;
  // Has to be as long as the table's resistances, since table_value indexes it with a column found
  // there; read_noise_table refuses a row of another length.
  std::vector<double> noise;  // per output resistance, in the table's order
};

struct noise_table {
  int32_t rise_fall_time = 0;
  int32_t gap = 0;
  std::vector<int32_t> resistances;
  std::vector<noise_row> rows;  // ascending by length
};

struct noise_model {
  // Ordered by rise/fall time, then gap; one table per pair.
  std::vector<noise_table> tables;
  // Switching windows stay as long as the rules that point at them.
  std::vector<std::unique_ptr<switch_table_typ>> switch_tables;
  noise_margins margins;
  int violations = 0;
};

// Made on first use and never deleted, so the switching windows that rules point at stay valid
// even while other static objects are destroyed at exit.
noise_model& model() {
  static auto* m = new noise_model;
  return *m;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int32_t round_away(double v) { return static_cast<int32_t>(std::lround(v)); }

// A value of the quantity in internal units.
int32_t internal(double v, int q) { return round_away(v * electrical_resolution(q)); }

// The next token as a number; a token that is not one is put back.
bool next_number(double* out) {
  // Ends the open lists of numbers: the token put back is normally the ")" that the caller's
  // expect_close_of reads next. At the end of input nothing is put back.
  int code = 0;
  char token[kTokenBuffer];
  if (read_token(&code, token) != 0) return false;
  if (code != TOKEN_INT && code != TOKEN_REAL) {
    unread_token();
    return false;
  }
  *out = std::strtod(token, nullptr);
  return true;
}

// A number of the quantity, in internal units.
int read_quantity(int q, const char* context, int32_t* out) {
  int code = 0;
  char token[kTokenBuffer];
  if (read_token(&code, token) != 0) return report_unexpected_eof(context);
  if (code != TOKEN_INT && code != TOKEN_REAL) {
    show_token_error_context(true);
    emit_message("tokenNotUnit", electrical_unit_name(q), token, context);
    return 1;
  }
  *out = internal(std::strtod(token, nullptr), q);
  return 0;
}

// "(" keyword: a missing "(" or a wrong keyword is a failedToGetToken of
// the context.
int open_item(const char* keyword, const char* context) {
  // Both tokens are consumed even when the keyword is wrong, so a caller cannot try another
  // keyword after a failure.
  int code = 0;
  char token[kTokenBuffer];
  if (read_token(&code, token) != 0 || !is_open(token)) return report_failed_to_get_token("(", context);
  if (read_token(&code, token) != 0 || !word_is(token, keyword)) return report_failed_to_get_token(keyword, context);
  return 0;
}

// End of input and a wrong token give the same message here, unlike expect_close_of, which tells
// them apart.
int close_item_failed_token(const char* keyword) {
  int code = 0;
  char token[kTokenBuffer];
  if (read_token(&code, token) != 0 || !is_close(token)) return report_failed_to_get_token(")", keyword);
  return 0;
}

int expect_open(const char* context) {
  int code = 0;
  char token[kTokenBuffer];
  if (read_token(&code, token) != 0) return report_unexpected_eof(context);
  if (!is_open(token)) return report_expected_parens(token, context);
  return 0;
}

// The alternative is a second accepted spelling and may be null; a failure message names only the
// main keyword.
int expect_keyword_of(const char* keyword, const char* alternative, const char* context) {
  int code = 0;
  char token[kTokenBuffer];
  if (read_token(&code, token) != 0) return report_unexpected_eof(context);
  if (!word_is(token, keyword) && !(alternative && word_is(token, alternative)))
    return report_failed_to_get_token(keyword, context);
  return 0;
}

int expect_close_of(const char* keyword) {
  int code = 0;
  char token[kTokenBuffer];
  if (read_token(&code, token) != 0) return report_unexpected_eof(keyword);
  if (!is_close(token)) return report_expected_parens(token, keyword);
  return 0;
}

// A length in the current user unit, in database units.
int read_length(const char* context, int32_t* out) {
  int v = 0;
  if (read_dimension_or_report(&v, context) != 0) return 1;
  *out = v;
  return 0;
}

// The table's value for the victim length and the driver resistance.
double table_value(const noise_table& t, int64_t length, int32_t resistance, noise_lookup_notes* notes) {
  // The resistance must match a column exactly, in internal units; there is no interpolation
  // between columns. A miss is noted and counts as no noise.
  const auto at = std::find(t.resistances.begin(), t.resistances.end(), resistance);
  if (at == t.resistances.end() || t.rows.empty()) {
    notes->missing_resistance = true;
    return 0.0;
  }
  const size_t column = static_cast<size_t>(at - t.resistances.begin());
  // Starts from the longest row, so a victim longer than every row uses that one. With rows 100,
  // 200 and 300, a length of 150 takes the 200 row and 500 takes the 300 row.
  const noise_row* row = &t.rows.back();
  for (const noise_row& r : t.rows)
    if (r.length >= length) {
      row = &r;
      break;
    }
  return row->noise[column];
}

// Kind 1 is an integer value and kind 2 a real one; for other kinds the result is 0 and ok is
// false, so callers must test ok rather than the number.
double number_of(const property_value_text& v, int kind, bool* ok) {
  *ok = kind == 1 || kind == 2;
  return kind == 1 ? v.int_value : kind == 2 ? v.real_value : 0.0;
}

// A real (or integer) property of the pin, in internal units of q.
bool pin_quantity(const term_typ* pin, const char* name, int q, int32_t* out) {
  property_value_text value;
  int kind = 0;
  int object_kind = PROP_COMPONENT_PIN;
  if (find_object_property(const_cast<term_typ*>(pin), &object_kind, name, &value, &kind, false) != 0) return false;
  bool ok = false;
  const double v = number_of(value, kind, &ok);
  // The output is written only on success. check_victim relies on this: it puts the default margin
  // in first and lets a pin property replace it.
  if (ok) *out = internal(v, q);
  return ok;
}

// The margin properties are read under the name the property table knows;
// designs written for the older misspelt names still work.
bool pin_margin(const term_typ* pin, const char* suffix, int32_t* out) {
  // The second name is looked up only when the first is absent or not a number, so the first wins
  // when a pin has both.
  return pin_quantity(pin, (std::string("noise_margin_") + suffix).c_str(), VOLTAGE, out) ||
         pin_quantity(pin, (std::string("noise_margein_") + suffix).c_str(), VOLTAGE, out);
}

// The pin's signal direction: 1 input, 2 output, 0 unknown, -1 missing.
int pin_direction(const term_typ* pin) {
  property_value_text value;
  int kind = 0;
  int object_kind = PROP_COMPONENT_PIN;
  if (find_object_property(const_cast<term_typ*>(pin), &object_kind, "signal_direction", &value, &kind, false) != 0)
    return -1;
  const char* t = value.text.c_str();
  if (word_is(t, "in") || word_is(t, "input")) return 1;
  if (word_is(t, "out") || word_is(t, "output")) return 2;
  return 0;
}

// A rule without a switching window does not hide the next level: a net whose own rule has none
// still gets the window of its class rule. A null result keeps the net out of the check, both as
// victim and as aggressor.
const switch_table_typ* net_switch_table(const net_typ* net) {
  if (!net) return nullptr;
  if (net->own_rule && net->own_rule->switch_table) return net->own_rule->switch_table;
  if (net->class_rule && net->class_rule->switch_table) return net->class_rule->switch_table;
  return nullptr;
}

// Any edge of one net may meet any edge of the other, hence four pairings. The comparisons are
// strict, so windows that only touch do not meet: 10 to 20 against 20 to 30 fails on 20 < 20.
bool windows_meet(const switch_table_typ& v, const switch_table_typ& a) {
  return (v.rise_early < a.rise_late && a.rise_early < v.rise_late) ||
         (v.fall_early < a.fall_late && a.fall_early < v.fall_late) ||
         (v.rise_early < a.rise_late && a.fall_early < v.fall_late) ||
         (v.fall_early < a.fall_late && a.rise_early < v.rise_late);
}

// An orthogonal path segment: its axis (0 horizontal, 1 vertical), its
// coordinate across and its span along.
struct run {
  int axis = -1;
  int32_t across = 0, lo = 0, hi = 0;
};

// The axis stays -1 for shapes that are not paths, span several layers, run diagonally or have no
// length. Callers must test it before using the other fields.
run run_of(const shape_typ* s) {
  run r;
  if (!s->isPath() || s->zlo != s->zhi) return r;
  if (s->ypt == s->ysize && s->xpt != s->xsize) {
    r = {0, s->ypt, std::min(s->xpt, s->xsize), std::max(s->xpt, s->xsize)};
  } else if (s->xpt == s->xsize && s->ypt != s->ysize) {
    r = {1, s->xpt, std::min(s->ypt, s->ysize), std::max(s->ypt, s->ysize)};
  }
  return r;
}

// Sums in internal voltage units, kept as doubles so that many small contributions are not rounded
// away one by one.
struct victim_totals {
  double high = 0, low = 0, output_high = 0, output_low = 0;
};

struct victim_pins {
  std::vector<const term_typ*> inputs;
  int64_t capacitance = 0;
  int32_t rh = 0, rl = 0;
  bool usable = false;
};

// Gathers what the noise formula needs from the net's pins: the summed input capacitance, the
// input pins and the driver's resistances. Any pin with a missing or unknown direction, or without
// its required numbers, ends the walk with usable still false, so partly filled data must not be
// used.
victim_pins collect_pins(const net_typ* net) {
  victim_pins p;
  bool driver = false;
  for (const term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->node() != PIN && t->node() != SMD) continue;
    const int d = pin_direction(t);
    if (d <= 0) return p;
    if (d == 1) {
      int32_t c = 0;
      if (!pin_quantity(t, "input_capacitance", CAPACITANCE, &c)) return p;
      // Inputs add up: two pins of 20 and 30 units load the net with 50.
      p.capacitance += c;
      p.inputs.push_back(t);
    } else {
      // With several output pins, the resistances of the last one in the terminal list stand.
      if (!pin_quantity(t, "resistance_h", RESISTANCE, &p.rh) || !pin_quantity(t, "resistance_l", RESISTANCE, &p.rl))
        return p;
      driver = true;
    }
  }
  // A positive capacitance is required because check_victim divides by it.
  p.usable = driver && p.capacitance > 0;
  return p;
}

int64_t net_length(net_typ* net) {
  // Summed in 64 bits, since the lengths of many wires together can exceed the 32-bit range.
  int64_t sum = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) sum += wire_or_guide_length(w);
  return sum;
}

// The attribute lets the compiler check the arguments against the format; it sits on a separate
// declaration because GCC does not accept it in this place on a definition.
void write(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void write(FILE* f, const char* fmt, ...) {
  // A null file drops the text, so the check can run for its count alone without testing the file
  // at each message.
  if (!f) return;
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(f, fmt, ap);
  va_end(ap);
}

double in_volts(double v) {
  const int r = electrical_resolution(VOLTAGE);
  return r > 0 ? v / r : v;
}

// Compares each straight segment of the net with parallel segments of other nets on the same
// layer, adds their noise to four totals, then holds the totals against the margins of each input
// pin. Returns the number of margins exceeded, at most four per pin. A net without a switching
// window or usable pins gives 0.
int check_victim(net_typ* net, int32_t max_gap, const std::vector<double>& capacitance, FILE* report,
                 noise_lookup_notes* notes) {
  const switch_table_typ* v = net_switch_table(net);
  if (!v) return 0;
  const int64_t length = net_length(net);
  const victim_pins pins = collect_pins(net);
  if (!pins.usable) {
    write(report, "\nNet= %s [Missing or invalid pin properties - skipping].\n", net->name);
    return 0;
  }
  victim_totals n;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    for (shape_typ* s = w->shape; s; s = s->next) {
      const run mine = run_of(s);
      if (mine.axis < 0) continue;
      const int layer = s->zlo;
      // The box is the segment widened by max_gap to both sides but not lengthened. A horizontal
      // run at y 500 from x 0 to 1000 with a gap of 40 searches 0,460 to 1000,540.
      const int32_t xlo = mine.axis == 0 ? mine.lo : mine.across - max_gap;
      const int32_t xhi = mine.axis == 0 ? mine.hi : mine.across + max_gap;
      const int32_t ylo = mine.axis == 0 ? mine.across - max_gap : mine.lo;
      const int32_t yhi = mine.axis == 0 ? mine.across + max_gap : mine.hi;
      ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, layer, 0, 0);
      while (shape_typ* u = zone_search_next(z)) {
        if (u->objKind() != OBJ_WIRE || !u->wire() || u->wire()->net() == net) continue;
        const run theirs = run_of(u);
        // This also drops shapes without an axis, as mine.axis is 0 or 1 here.
        if (theirs.axis != mine.axis) continue;
        const switch_table_typ* a = net_switch_table(u->wire()->net());
        if (!a) continue;
        // The gap is taken between the two centre lines, not between the wire edges, so table gaps
        // are compared with centre distances.
        const int32_t d = std::abs(theirs.across - mine.across);
        const int32_t overlap = std::min(theirs.hi, mine.hi) - std::max(theirs.lo, mine.lo);
        // The box search only proposes candidates; the exact distance, a real side-by-side stretch
        // and overlapping switching windows are settled here.
        if (d > max_gap || overlap <= 0 || !windows_meet(*v, *a)) continue;
        // The coupled capacitance relative to the input load. An overlap of 2000 at 3 units per
        // length over a load of 6000 gives 1, so the table noise is added unscaled.
        const double k = overlap * capacitance[static_cast<size_t>(layer)] / static_cast<double>(pins.capacitance);
        // The high totals use the resistance rh and the low ones rl. The output totals keep the
        // resistance but swap the aggressor's rise and fall times.
        n.high += k * noise_for(a->fall_time, d, length, pins.rh, notes);
        n.low += k * noise_for(a->rise_time, d, length, pins.rl, notes);
        n.output_high += k * noise_for(a->rise_time, d, length, pins.rh, notes);
        n.output_low += k * noise_for(a->fall_time, d, length, pins.rl, notes);
      }
      z->release();
    }
  const noise_margins& defaults = model().margins;
  int violations = 0;
  bool headed = false;
  for (const term_typ* pin : pins.inputs) {
    struct margin {
      const char* suffix;
      const char* label;
      int32_t fallback;
      double total;
    };
    const margin margins[] = {{"h", "H", defaults.high, n.high},
                              {"l", "L", defaults.low, n.low},
                              {"oh", "OH", defaults.output_high, n.output_high},
                              {"ol", "OL", defaults.output_low, n.output_low}};
    for (const margin& m : margins) {
      int32_t value = m.fallback;
      pin_margin(pin, m.suffix, &value);
      // A negative margin means not checked, whether it is the default or the pin's own. The total
      // must exceed the margin: 400 against 400 passes.
      if (value < 0 || !(value < m.total)) continue;
      ++violations;
      // The net's heading is written once, before its first violation, so nets without violations
      // leave no line here.
      if (!headed) write(report, "\n Net= %s\n", net->name);
      headed = true;
      write(report, "      Input Pin= %s  nm%-2s= %8.3f  total%-2s= %8.3f\n", terminal_label(pin).c_str(), m.label,
            in_volts(value), m.label, in_volts(m.total));
    }
  }
  return violations;
}

}  // namespace

switch_table_typ* rule_switch_table(rule_typ* rule) {
  if (!rule) return nullptr;
  if (!rule->switch_table) {
    // The model owns the window and the rule only borrows it. Holding it through unique_ptr keeps
    // its address fixed when the vector grows, which the rules' plain pointers depend on.
    model().switch_tables.push_back(std::make_unique<switch_table_typ>());
    rule->switch_table = model().switch_tables.back().get();
  }
  return rule->switch_table;
}

// The six items must come in exactly this order. They are collected first and stored together, so
// a failed read leaves the rule's earlier window as it was.
int read_switch_window_table(rule_typ* rule) {
  static const char* const items[] = {"rise_early", "rise_late", "rise_time", "fall_early", "fall_late", "fall_time"};
  int32_t values[6];
  for (int i = 0; i < 6; ++i) {
    if (open_item(items[i], "switch_window_table") != 0) return 1;
    if (read_quantity(TIME, "switch_window_table", &values[i]) != 0) return 1;
    if (close_item_failed_token(items[i]) != 0) return 1;
  }
  // The loop took the ")" of each item; this one ends the whole table.
  if (close_item_failed_token(items[5]) != 0) return 1;
  switch_table_typ* t = rule_switch_table(rule);
  if (!t) return 1;
  *t = {values[0], values[1], values[2], values[3], values[4], values[5]};
  return 0;
}

int read_default_input_pin_noise_margin() {
  const char* context = "default_input_pin_noise_margein";
  // The output margins keep -1, not checked, when only two numbers are given.
  int32_t h = 0, l = 0, oh = -1, ol = -1;
  if (read_quantity(VOLTAGE, context, &h) != 0 || read_quantity(VOLTAGE, context, &l) != 0) return 1;
  double third = 0;
  // The third number is optional, but once it is there the fourth is required.
  if (next_number(&third)) {
    oh = internal(third, VOLTAGE);
    if (read_quantity(VOLTAGE, context, &ol) != 0) return 1;
  }
  if (expect_close_of("default_input_pin_noise_margin") != 0) return 1;
  noise_margins& m = model().margins;
  // A negative input margin is raised to 0 and so stays checked, while the output margins below
  // keep a negative value, which switches them off.
  m.high = std::max(h, 0);
  m.low = std::max(l, 0);
  m.output_high = oh;
  m.output_low = ol;
  return 0;
}

// Builds the table in a local and stores it only after the final ")", so a failed read leaves the
// model unchanged.
int read_noise_table() {
  const char* context = "noise_table";
  noise_table t;
  // (rise_fall_time t) (gap len) (output_resistance r...)
  if (expect_open(context) || expect_keyword_of("rise_fall_time", nullptr, context) ||
      read_quantity(TIME, "rise_fall_time", &t.rise_fall_time) || expect_close_of("rise_fall_time"))
    return 1;
  if (expect_open(context) || expect_keyword_of("gap", nullptr, context) || read_length("gap", &t.gap) ||
      expect_close_of("gap"))
    return 1;
  if (expect_open(context) || expect_keyword_of("output_resistance", nullptr, context)) return 1;
  for (double r; next_number(&r);) t.resistances.push_back(internal(r, RESISTANCE));
  if (expect_close_of("output_resistance")) return 1;
  // Table noise is a voltage per length, so it is scaled by the voltage resolution and divided by
  // the length resolution. With 1000 and 100, an entry of 0.02 becomes 0.2. The cast keeps the
  // division from being done in integers.
  const double per_length = static_cast<double>(electrical_resolution(VOLTAGE)) / current_resolution();
  int code = 0;
  char token[kTokenBuffer];
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof(context);
    // Anything but "(" ends the rows; the token is kept and must prove to be the table's ")" after
    // the loop.
    if (!is_open(token)) break;
    // ((victim_net_length len) (noise v...))
    noise_row row;
    if (expect_open(context) || expect_keyword_of("victim_net_length", "parallel_length", context) ||
        read_length("victim_net_length", &row.length) || expect_close_of("victim_net_length"))
      return 1;
    if (expect_open(context) || expect_keyword_of("noise", nullptr, context)) return 1;
    for (double v; next_number(&v);) row.noise.push_back(v * per_length);
    // The first ")" ends the noise list, the second the row.
    if (expect_close_of("noise") || expect_close_of(context)) return 1;
    if (row.noise.size() != t.resistances.size()) return 1;
    t.rows.push_back(std::move(row));
  }
  if (!is_close(token)) return report_expected_parens(token, context);
  // table_value needs ascending lengths. The stable sort keeps the input order of equal lengths,
  // so the first one given is the one found.
  std::stable_sort(t.rows.begin(), t.rows.end(),
                   [](const noise_row& a, const noise_row& b) { return a.length < b.length; });
  std::vector<noise_table>& list = model().tables;
  // Finds the first table not ordered before the new one. The same time and gap replaces the old
  // table; otherwise inserting here keeps the order that noise_for relies on.
  auto at = std::find_if(list.begin(), list.end(), [&](const noise_table& o) {
    return o.rise_fall_time > t.rise_fall_time || (o.rise_fall_time == t.rise_fall_time && o.gap >= t.gap);
  });
  if (at != list.end() && at->rise_fall_time == t.rise_fall_time && at->gap == t.gap) *at = std::move(t);
  else list.insert(at, std::move(t));
  return 0;
}

const noise_margins& default_noise_margins() { return model().margins; }

int noise_table_count() { return static_cast<int>(model().tables.size()); }

// The rise/fall time must equal that of a table. A gap below the smallest table gap uses that
// table as it is, and a gap beyond the largest one gives 0.
double noise_for(int32_t rise_fall_time, int32_t gap, int64_t victim_length, int32_t resistance,
                 noise_lookup_notes* notes) {
  noise_lookup_notes ignored;
  if (!notes) notes = &ignored;
  const noise_table* previous = nullptr;
  bool seen_time = false;
  for (const noise_table& t : model().tables) {
    if (t.rise_fall_time < rise_fall_time) continue;
    if (t.rise_fall_time > rise_fall_time) {
      notes->missing_time = true;
      return 0.0;
    }
    if (t.gap < gap) {
      // Set only for a table of the requested time with a smaller gap, so the difference of gaps
      // divided by below is above zero.
      previous = &t;
      seen_time = true;
      continue;
    }
    const double x1 = table_value(t, victim_length, resistance, notes);
    if (design_check_settings.noise_calculation == 1 || !seen_time || !previous) return x1;
    const double x0 = table_value(*previous, victim_length, resistance, notes);
    // With 6 at gap 100 and 2 at gap 200, a gap of 150 gives 6 + 50 * (2 - 6) / 100 = 4.
    return x0 + (gap - previous->gap) * (x1 - x0) / static_cast<double>(t.gap - previous->gap);
  }
  return 0.0;
}

int check_noise_margins(FILE* report, bool report_count) {
  noise_model& m = model();
  // Problems are collected instead of returning at the first, so one run reports all the layers
  // that lack a usable capacitance.
  bool prevented = false;
  if (m.tables.empty()) {
    write(report, "\n  -- No noise tables defined. --\n");
    prevented = true;
  }
  // Layers are numbered from 1, so slot 0 stays unused; the max guards against a negative layer
  // count.
  std::vector<double> capacitance(static_cast<size_t>(std::max(design_layer_count, 0)) + 1, 0.0);
  for (int i = 1; i <= design_layer_count; ++i) {
    layer_typ* l = layer_record(i);
    if (!l) continue;
    property_value_text value;
    int kind = 0;
    int object_kind = PROP_LAYER;
    bool ok = find_object_property(l, &object_kind, "capacitance_per_length", &value, &kind, false) == 0;
    double v = ok ? number_of(value, kind, &ok) : 0.0;
    if (!ok) {
      write(report, "\n  -- capacitance_per_length property missing for layer %s --\n", l->name ? l->name : "");
      prevented = true;
    } else if (v <= 0) {
      write(report, "\n  -- capacitance_per_length <= 0 for layer %s --\n", l->name ? l->name : "");
      prevented = true;
    } else {
      capacitance[static_cast<size_t>(i)] = internal(v, CAPACITANCE) / current_resolution();
    }
  }
  // Cleared before the nets are checked, so a check that is not performed leaves a count of 0 and
  // not the previous one.
  m.violations = 0;
  if (!m.tables.empty()) {
    int32_t max_gap = 0;
    // The largest gap of any table bounds the search, as noise_for gives nothing beyond it.
    for (const noise_table& t : m.tables) max_gap = std::max(max_gap, t.gap);
    if (max_gap <= 0) {
      write(report, "\n  -- Maximum gap of %7.3f is too small. --\n", convert_value_units(max_gap, -2));
      prevented = true;
    } else if (!prevented) {
      // The routed shapes are found through the zone index.
      zone_first_use();
      for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
        // Power nets are not judged as victims, but one with a switching window still counts as an
        // aggressor in check_victim.
        if (n->isPower()) continue;
        // Fresh notes for each net, so missing table data is reported once per net however many
        // segments ran into it.
        noise_lookup_notes notes;
        m.violations += check_victim(n, max_gap, capacitance, report, &notes);
        if (notes.missing_resistance)
          write(report, "\n  -- Missing output resistance values in noise tables for aggressor nets of net %s --",
                n->name);
        if (notes.missing_time)
          write(report, "\n  -- Missing rise/fall times in noise tables for aggressor nets of net %s --", n->name);
      }
    }
  }
  if (prevented) {
    write(report, "\n  -- Crosstalk checks not performed. --\n\n");
    return 0;
  }
  if (report_count && m.violations) emit_message("xtalkViolatDetect", format_int(m.violations));
  return m.violations;
}

int design_noise_violations() { return model().violations; }

namespace {

// The tables and margins that define and forget change; the switching
// windows belong to their rules.
class noise_model_snapshot : public state_snapshot {
 public:
  // Copies the tables with all their rows, so later changes to the model do not reach the
  // snapshot.
  noise_model_snapshot() : tables_(model().tables), margins_(model().margins) {}
  state_snapshot* capture_live() const override { return new noise_model_snapshot; }
  // Copies back instead of moving, so the same snapshot can be restored again. The violation count
  // is not part of it and keeps its value.
  void restore() const override {
    model().tables = tables_;
    model().margins = margins_;
  }
  const char* describe() const override { return "noise tables"; }

 private:
  std::vector<noise_table> tables_;
  noise_margins margins_;
};

}  // namespace

state_snapshot* capture_noise_model() { return new noise_model_snapshot; }

// The margins, the switching windows and the last violation count stay.
void forget_noise_tables() { model().tables.clear(); }

void reset_noise_model() {
  noise_model& m = model();
  m.tables.clear();
  m.margins = noise_margins();
  m.violations = 0;
  // The switching windows are kept: a rule record that outlives the reset
  // may still point at its window.
}

// Adds the null test that pin_quantity lacks. On false the output keeps its value, so callers can
// set a default first.
bool pin_property_quantity(const term_typ* pin, const char* name, int quantity, int32_t* out) {
  return pin && pin_quantity(pin, name, quantity, out);
}
