// The bus router's mode: 0 until a layer is forbidden for lengths, when the
// cost command switches it to 1.
#pragma once

int omnibus_mode();
void omnibus_set_mode(int mode);
