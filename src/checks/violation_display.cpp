#include "checks/violation_display.h"

// Stand-in until the violation displays run their rule checks: the driver
// runs none and the stub check finds nothing.
void disp_layer_rule_vio() {}
int disp_stub_vio(bool, FILE*) { return 0; }

// Stand-in until the layer-set check of the violation displays: no wire
// breaks its layer set.
bool wire_breaks_layerset(const wire_typ*) { return false; }
