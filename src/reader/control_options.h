// The (control ...) entry of the structure: design-wide options of the
// router, the checker and the noise calculation.
#pragma once

// Reads the entries of (control ...) after its keyword up to its ")"; 0, or
// non-zero after the report.
int read_control_options();
