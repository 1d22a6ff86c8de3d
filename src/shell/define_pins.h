// The pin data of "define" and "forget": identical pins, the join types of
// same-name pins, pin conversion, small-component patterns and the layer
// directions of global routing cells; and the forget kinds of keepouts, IO
// ports, device rows and noise tables.  Each change is one step of "undo".
#pragma once

// The definition for the keyword, read up to its ")": 0, 1 after the
// report, or -2 when the keyword is not one of these.
int define_pin_keyword(const char* keyword);
// The forget kind, read to the end of the command: 0, 1 after the report,
// or -2 for another kind.
int forget_pin_kind(const char* kind);
