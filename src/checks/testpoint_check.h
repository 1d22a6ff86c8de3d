// The spacing of test points from the components on their side.
#pragma once

struct shape_typ;

// Marks (with mark) and counts every test point too close to a component
// edge or image outline; with report each is written to the conflict report.
int testpoint_spacing_check(bool mark, bool report);
void mark_testpoint_conflict(shape_typ* testpoint, shape_typ* component, int layer);
