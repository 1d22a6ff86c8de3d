// The markers a verification run leaves on the design: where a rule of the
// run's rules file found a violation, and which rule.  They belong to no
// shape of the design (a check finds them on derived geometry), so they
// are kept apart from the conflict markers that point at the shapes they
// compare; each run replaces the markers of the run before it.
#pragma once

#include <string>
#include <vector>

#include "geometry/box.h"

struct verify_marker {
  box_typ at;        // database units
  std::string why;   // the check's label, or its rule as written
};

// The markers of the last run, in the order the run wrote them.
const std::vector<verify_marker>& verify_markers();
void clear_verify_markers();
void add_verify_marker(const box_typ& at, const std::string& why);
