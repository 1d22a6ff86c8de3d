// Routing costs and taxes given as a cost word or as a number on the user
// scale of 0 to 100, turned into the router's internal costs: 0 free,
// 8 low, 25 medium, 100 high, 2048 forbidden, -1 the system default.
#pragma once

// The cost of a word (numeric clear) or of a number; -2 for a word that is
// no cost keyword.  "high" is 480 for the object kind "layer".
int cost_keyword_value(const char* object_kind, const char* word, double number, bool numeric);
// Reads the next token as a cost or, with is_tax, as a tax of the object
// kind; 0, or 1 when it is neither a number nor a cost keyword.
int read_cost_value(bool is_tax, const char* object_kind, int* result);
