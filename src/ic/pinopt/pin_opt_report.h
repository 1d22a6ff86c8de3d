// The pin-optimisation rule report: the pin-assignment options and pin
// constraints of every soft image and component, images first.
#pragma once

// destination "window", a file, or empty for "$/pinopt.rpt": 0, or 1 when
// the file cannot be opened.
int report_pin_opt_rules(const char* destination, void* argument = nullptr);
