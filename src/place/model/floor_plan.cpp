#include "place/model/floor_plan.h"

// Stand-in until the placement model keeps floor plans (rooms, clusters and
// their boundary): a design has none, so the floor-plan file and the
// boundary lines have nothing to say.
int plc_write_floor_plan_file(const char*) { return 0; }
bool plc_floor_plan_boundary_exists() { return false; }
int plc_write_floor_plan_boundary(FILE*) { return 0; }
