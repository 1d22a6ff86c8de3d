// "define" of rooms, clusters and components and "forget" of rooms and
// clusters: each change of the floor plan one step of "undo".
#pragma once

// 0, 1 after the report, or -2 for another keyword.
int define_placement_keyword(const char* keyword);
// The same for the forget kinds, each inside a command of its own.
int forget_placement_kind(const char* kind);
// "read floor_plan FILE": the file's rooms and clusters replace the floor
// plan, one step of "undo".
int read_floor_plan_command(const char* path);
