#pragma once

// The lower floors reach the higher ones (a repaint, a status line, an undo
// record, a router callback) only through hooks the higher floors fill in.
// The program and the test programs install them all once, before anything
// else runs, so that both run the same code.
void install_floor_hooks();
