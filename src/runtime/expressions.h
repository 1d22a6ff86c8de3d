// Expressions of the command language: integers, reals and strings,
// variables, named controls and a few built-in functions, as in
// (count + 1 > &limit ? 'yes' : 'no').
#pragma once

#include "runtime/variables.h"

// Evaluates a parenthesised expression text: 0 with the result, 1 when it
// does not parse or a value is missing, -1 when a built-in function failed.
int expr_evaluate(const char* text, typed_value& result);
// The truth of a condition: an integer's value, 1 for a non-zero real, 1 for
// the string "on"; 0 for an evaluation error, -1 for a failed built-in.
// failed, when given, tells whether the evaluation failed.
int eval_condition(const char* text, bool* failed = nullptr);
