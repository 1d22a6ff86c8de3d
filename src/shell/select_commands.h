// The "select" and "unselect" commands: their parser and their registration.
#pragma once

// The parser callback of "select" and "unselect", and their registration.
int cmd_select(const char* word);
void register_select_commands();
