#include "database/design.h"

design_box design_bounds;
bool ic_mode_flag = false;
const char* design_kind_word = "PCB";

// Components arrive with the component records; until then a design has none.
int design_component_count() { return 0; }
