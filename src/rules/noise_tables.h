// Crosstalk judged by noise voltage: the switching windows of a rule, the
// user's noise tables (noise per unit of coupled length by aggressor
// rise/fall time, gap, victim length and driver resistance), the default
// noise margins of input pins, and the check that adds up the noise each
// victim net picks up and compares it with its input pins' margins.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

struct rule_typ;
struct term_typ;

// The switching window of a rule's net, in internal time units.
struct switch_table_typ {
  int32_t rise_early = 0, rise_late = 0, rise_time = 0;
  int32_t fall_early = 0, fall_late = 0, fall_time = 0;
};

// The rule's table, made (zeroed) on first use.
switch_table_typ* rule_switch_table(rule_typ* rule);

// Readers, called after their keyword; 0 on success, 1 after a message.
int read_switch_window_table(rule_typ* rule);
int read_noise_table();
int read_default_input_pin_noise_margin();

// The default margins in internal voltage units; oh and ol are -1 (not
// checked) until given.
struct noise_margins {
  int32_t high = 0, low = 0, output_high = -1, output_low = -1;
};
const noise_margins& default_noise_margins();

// The noise per unit of coupled length for an aggressor of that rise/fall
// time at that gap, over a victim of that length driven through that
// resistance; the notes tell which table data was missing.  Between two
// tables of one rise/fall time the noise is interpolated by gap, or, with
// the "noise_calculation" setting at stairstep, the next larger gap's
// value is taken.
struct noise_lookup_notes {
  bool missing_resistance = false;
  bool missing_time = false;
};
double noise_for(int32_t rise_fall_time, int32_t gap, int64_t victim_length, int32_t resistance,
                 noise_lookup_notes* notes);
int noise_table_count();
// A real (or integer) property of the pin in internal units of the
// electrical quantity (5 capacitance); false when the pin has none.
bool pin_property_quantity(const term_typ* pin, const char* name, int quantity, int32_t* out);

// Checks every victim net; returns the number of margin violations and
// keeps it as the design's crosstalk count.  Notes and violation lines go
// to the report file when there is one; with report_count a non-zero count
// is also announced.
int check_noise_margins(FILE* report, bool report_count);
int design_noise_violations();

// The noise tables as a whole: "forget noise_tables" drops them.
void forget_noise_tables();
// The tables and the default margins as they are now, for undo of the
// commands that define or forget them.
class state_snapshot;
state_snapshot* capture_noise_model();

// Drops the tables, switching windows and margins (a new design).
void reset_noise_model();
