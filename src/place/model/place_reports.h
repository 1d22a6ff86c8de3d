// Placement report lines of a component that other reports include.
#pragma once

struct place_typ;

// The part number and the value of the component, where it has them.
void component_report_lines(const place_typ* component);
