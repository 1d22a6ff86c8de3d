// The unit table, the design's master unit and resolution, the current user
// unit with its save stack, conversions from database units to user units,
// and the pseudo inch yardstick.  Plain numbers and names: the readers, the
// number formatters and the command language all convert through them.
#pragma once

#include <cstdint>

// 1-based index of a unit name (INCH MIL CM MM UM NM, any case); 0 for none.
int lookup_unit(const char* name);
// The name of unit index 1..6 as the unit table writes it.
const char* unit_table_name(int index);
const char* current_unit_name();
const char* master_unit_name();
int32_t master_resolution();
// Database units per current unit.  A unit of the other measuring system
// than the master's (a mil on a metric board, a micron on an imperial one)
// is no whole number of database units, so this is the exact quotient of
// current_resolution_num() by current_resolution_den(), never rounded.
double current_resolution();
int64_t current_resolution_num();
int64_t current_resolution_den();

// Whether one of the unit spans at least one database unit at the master
// resolution, so that lengths written in it read back without truncation.
bool unit_holds_database_unit(const char* name);

void set_unit(const char* name);
void push_unit(const char* name);
void pop_unit();
int unit_stack_depth();

double to_user_units(int32_t length);
double to_user_units_ref(const int32_t& length);
double* to_user_units_d(int32_t length, double* out);
void scale_to_user_units(double value, double* out);
// The length in user units as decimal text, at most max_digits significant
// digits, truncated, no trailing zeros.  text needs 40 bytes.
void format_user_units(int32_t length, char* text, int max_digits);
void format_user_length(int32_t length, char* text);
// Factor from a length written in unit name at resolution to database units;
// -1.0 when nothing is to be scaled.
double scale_for_unit(const char* name, int32_t resolution);
// Set by scale_for_unit, cleared by the design reader at the end of a design.
extern bool reader_scaling_flag;

extern int32_t pseudo_inch;
extern double pseudo_inch_d;

// Takes the unit (index from lookup_unit) at the resolution as the master and
// current unit; set_master_unit (database/units.h) adds the design scale.
void adopt_master_unit(int index, const char* name, int32_t resolution);
// Back to the unit state at program start, pseudo inch included.
void reset_unit_table();

// Publishes the unit when it differs (ignoring case) from the one published
// last; returns the unit's index (0 for an unknown name).
int set_unit_var(const char* unit_name);
// Forgets the unit published last.
void forget_published_unit();
