// Pin definition of data preparation: a conductor of a component picked in
// the view becomes a named pin.  Picking lists the candidates under a point
// (each labelled by its layers) for the form that names the pin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct term_typ;

struct pin_candidate {
  uint32_t terminal = 0;  // undo id: the terminal may go before the pick is used
  std::string label;  // the layer, or "low & high"
};

// Lists the component conductors under the point as the candidates; with
// none the list stays and the warning beep sounds.
void collect_pin_candidates(int x, int y);
const std::vector<pin_candidate>& pin_candidates();
// The candidate's conductor, and its counterparts on every component of the
// image, become pins of that name.  0; 1 when refused.  A label that names
// no candidate ends it without a change.
int define_pin_command(const std::string& label, const std::string& name);
