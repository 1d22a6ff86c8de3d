// Small readers shared by the design commands: the component clause, the
// alignment of "append" and the diagonal routing mode of "set".
#pragma once

#include <vector>

struct place_typ;

// "( component name ... )" with first_word the token already read: 0 with
// the named components added to list (each once), 1 after the report.
int parse_component_option(const char* first_word, const char* command, std::vector<place_typ*>* list);
// The alignment of "append" up to its "#": 0 a bad clause, 1 left, 2 center
// (also without a clause), 3 right.
int parse_append_options();
// "off", "always", "on" or "on" and a mode: the mode (0 to 4) and whether
// diagonals are forbidden.  0, or 1 after the report.
int zor_com2_parse_route_diagonal(const char* option, int* mode, bool* no_diagonal);
