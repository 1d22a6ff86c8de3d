// The placement's own random sequence: a run seeded with dp_annealing_seed
// draws the same numbers every time, whatever else the program draws.
#pragma once

#include <cstdint>

// The next value, a positive 32-bit integer.
int32_t dlpRandomNext();
// Back to the first seed; the sequence restarts at the next draw.
void dlpRandomReset();
void dlpRandomSeed(int32_t value);
// 0 when n is 0 or less, else a value below n.
int32_t dlpRandomBelow(int32_t n);
// a to b, both included.
int32_t dlpRandomBetween(int32_t a, int32_t b);
// A uniform value in (0, 1).
double dlpRandomUnit();
