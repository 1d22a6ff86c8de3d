// The switch of stub trimming: while it is on, the probes a search
// launches from a connection's ends stay within each layer's stub-length
// limit of the terminal.
#pragma once

bool stub_trim_switch();
void set_stub_trim_switch(bool on);
