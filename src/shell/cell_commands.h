// Commands of IC cell work: "add_well" inserts the wells around the
// transistors, "simplify" merges the keepout, pin and conductor shapes of
// components in data preparation, "extract" finds the models of identical
// pins from the components' copper.
#pragma once

int cmd_add_well(const char* word);
int cmd_simplify(const char* word);
// Data preparation only: the parser offers the word in that mode alone.
int cmd_extract();
