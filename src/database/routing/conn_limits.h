// The length limits of a connection, as the length rules give them.
#pragma once

#include <cstdint>

struct guide_typ;

// The maximum and minimum length limits of a connection (INT32_MAX and
// INT32_MIN when unset; the minimum never exceeds the maximum) and whether a
// from-to rule gave them; true when the connection has a limit.  Limits
// given with set_conn_length_limits come first; otherwise the length rules
// answer through the hook the router registers.  A connection excluded
// from the length rules, or locked by an order rule, has none.
bool get_conn_length_limits(const guide_typ* connection, int32_t* max_length, int32_t* min_length, bool* fromto);
// Gives a connection its limits (INT32_MAX and INT32_MIN: none).
void set_conn_length_limits(const guide_typ* connection, int32_t max_length, int32_t min_length, bool fromto);
void clear_conn_length_limits();

// The router's reading of a connection's length rules (the same outputs,
// unset as above); none registered: no connection has a rule.
using conn_length_rule_hook = bool (*)(const guide_typ* connection, int32_t* max_length, int32_t* min_length,
                                       bool* fromto);
void set_conn_length_rule_hook(conn_length_rule_hook hook);
