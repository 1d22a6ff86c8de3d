// The "assign_pin" command: the electrical role (source, load, terminator),
// exposure or unconnected mark of component pins.
#pragma once

// assign_pin role component ... [(pins name ...)]: 0, or 1 after the report.
int cmd_assign_pin();
