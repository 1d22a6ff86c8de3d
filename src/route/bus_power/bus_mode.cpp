/*
 * Keeps one file-local integer for the whole program, stored and returned as given.
 */
#include "route/bus_power/bus_mode.h"

namespace {
int mode = 0;
}  // namespace

int omnibus_mode() { return mode; }
void omnibus_set_mode(int value) { mode = value; }
