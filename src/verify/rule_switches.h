// The switches of a rules run: named options that the rules test with
// feIf(switch("name") ...).  The host that runs the rules chooses them;
// their signature is part of what a compiled rules file was made for.
#pragma once

namespace verify {

// Holds the name (at most 50 names); fold: the name counts in the
// signature.  A name held already changes nothing.
void vcSwitchAdd(const char* name, bool fold);
void vcSwitchRemove(const char* name);
void vcSwitchClear();
// 1 when the switch is chosen for the run (it is marked as tested), else 0.
int vcSwitchIsSet(const char* name);
// Names the folded switches: two compilations with other switches differ.
unsigned vcSwitchSignature();

}  // namespace verify
