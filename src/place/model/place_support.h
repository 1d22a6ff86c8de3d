// Small services of the placement model shared by the evaluation, the
// engine, the placement operations and the routing summary.
#pragma once

#include <cstddef>
#include <ctime>

// Two reals are the same placement value when they differ by at most 1e-6.
bool dbl_near(double x, int a);

// Components the last placement check did not find off the board.
int plc_placed_components();

// Notes how long a placement pass of the given code took over count
// components.  Codes that time nothing (3 among them) leave no record.
void record_pass_time(int count, time_t start, time_t end, int pass_code);
// The time class of a pass code, 0 when the code is not timed.
int pass_time_class(int pass_code);
// Forgets the passes timed so far (a new design).
void free_pass_times();
// The placement part of the routing summary line: total time, the times of
// classes 1 to 4, the counts of components, the Manhattan length of the
// wiring and the crossings.
void pass_time_summary(char* text, size_t size);
