// The coupled-length and noise items of a rule descriptor: how long two
// wires may run coupled side by side (parallel) or above one another
// (tandem) at a gap, and the noise such runs couple.  Each reader is
// entered after its keyword with the direction (1 parallel, 2 tandem) and
// consumes the item up to its ")"; 0, or 1 on failure.
#pragma once

#include <cstdint>

struct rule_typ;

enum coupling_direction { COUPLING_PARALLEL = 1, COUPLING_TANDEM = 2 };

// (parallel length (gap g) [(angle a)])
int read_coupled_length(rule_typ* rule, int direction);
// (parallel_segment off) or (parallel_segment (gap g) (limit l) (angle a))
int read_segment_item(rule_typ* rule, int direction);
// (parallel_noise off) or (parallel_noise (gap g) (threshold t) (weight w) ...)
int read_noise_item(rule_typ* rule, int direction);

// Stores the direction's angle; a negative length removes the direction's
// segment entries, else {gap, length, weight} is entered in gap order.
void set_segment_value(rule_typ* rule, int direction, int angle, int32_t length, int32_t gap, double weight);
// Removes the noise and/or segment entries of the direction and sets the
// matching off flags of the rule.
void drop_segment_values(rule_typ* rule, int direction, bool noise, bool segment);
