// The (region ...) reader: a rule region of the structure section or of a
// command.
#pragma once

struct shape_typ;

// After "region"; live (a command) enters the region in the region index at
// once, else index_all_regions does at the end of the load.  0 or 1.
int read_region(int live);
void index_all_regions();
// Every shape's first point shares its x or y with the previous one's.
bool region_is_manhattan(const shape_typ* chain);
