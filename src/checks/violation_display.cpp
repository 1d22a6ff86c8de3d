#include "checks/violation_display.h"

void disp_layer_rule_vio() {}
int disp_stub_vio(bool, FILE*) { return 0; }
