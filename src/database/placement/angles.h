// Angle arithmetic of the placement operations.
#pragma once

// The angle reduced modulo the period into [0, period), hundredths of a
// degree kept.
double normalize_angle(double degrees, double period);
