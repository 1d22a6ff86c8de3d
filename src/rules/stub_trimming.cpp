#include "rules/stub_trimming.h"

namespace {
// Stand-in until the routing rules read stub trimming from the design and
// the commands: it stays off unless set through set_stub_trim_switch.
bool trimming = false;
}  // namespace

bool stub_trim_switch() { return trimming; }
void set_stub_trim_switch(bool on) { trimming = on; }
