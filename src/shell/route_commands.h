// The router's command family, entered in the command table after the
// built-in commands, and the router command state those words set.
#pragma once

#include <cstdint>

#include "route/control/route_words.h"

void register_route_commands();

// The handlers of the command table: 0 success, 1 failure, -2 not a word
// of theirs.
int route_command_dispatch(const char* word);
// autosave, bestsave, did_file.
int save_command_dispatch(const char* word);

// "fence" with four coordinates, or "fence digitized" for the digitised
// outline.
int cmd_fence(const char* word);

// The options of "route" and "area_route"; each runs its kind.
int route_command();
int area_route_command();
// The troute word: the track router's options, then its pass.
int troute_command();
// Routes inside a box: the routing boundary narrowed to it for one area
// route kind; the kind's result.
int new_area_route(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);


// Reads "on" or "off" into a one-byte flag (parse_on_off of
// routing_controls.h); its result.
int parse_on_off_flag(const char* name, bool require_close, bool* flag);
// As parse_on_off, with the values stored for on and off, or a number.
int parse_on_off_or_int(const char* name, bool require_close, int* out, int on_value, int off_value);

// The did file of executed commands: active while open and recording.
bool did_file_active();
// Closes it (removing it from disk with delete_file) and forgets its name.
void close_did_file(bool delete_file);
