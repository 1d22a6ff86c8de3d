// The rows, columns and row/column clusters written as rules: the report
// of them and the rules that floor plans and sessions carry, which the rule
// readers take back unchanged.
#pragma once

#include <cstdio>

// The words of the codes, as the rule language reads them.
const char* dlp_format_alignment(int code);
const char* dlp_format_orient(int mask);
const char* dlp_format_rail_pos(int code);

// The embedded form of the floor plan: the declared IO port types, every
// row and column, then every cluster; nothing when there are no rows.
void dlp_write_row_rules(FILE* f);
// report rowcolumns [destination]: 0, or 1 when the file cannot be opened.
int report_rowcolumns(const char* destination, void* argument = nullptr);
