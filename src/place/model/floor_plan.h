// Floor plans of the placement model as the placement files reach them.
#pragma once

#include <cstdio>

// Writes the floor-plan file; 0 on success.
int plc_write_floor_plan_file(const char* name);
// The "(floor_plan" section of the rooms and clusters; 0 on success.
int plc_write_floor_plan(FILE* stream);
// Reads a floor-plan file in place of the rooms and clusters; 0 when read.
int plc_read_floor_plan_file(const char* path);
// Whether the design has a floor-plan boundary, and its lines for a
// placement file; 0 on success.
bool plc_floor_plan_boundary_exists();
int plc_write_floor_plan_boundary(FILE* stream);
