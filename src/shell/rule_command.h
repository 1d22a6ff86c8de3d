// The "rule" command: the rules of one design object, or of the design, from
// a rule body typed in the design file's syntax.
#pragma once

// rule target [name ...] (descriptor) ...: 0, or 1 after the report.
int cmd_rule();
// Whether a rule command changed a region's rules (the session writes them).
bool region_rules_edited();
