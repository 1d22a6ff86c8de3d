// Filling the command table at start, and the argument readers shared by
// command handlers.
#pragma once

#include "runtime/command_registry.h"

void register_all_commands();
cmd_entry* register_builtin_commands();

int parse_point_args(int (*action)(int x, int y));
int parse_box_args(int (*action)(int x1, int y1, int x2, int y2));
int parse_four_int_args(int (*action)(int a, int b, int c, int d));
