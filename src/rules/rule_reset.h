// The reset of every rule of the design: the rules floor's own tables and
// then the rule templates and shared rules.  The load calls it before a
// design is read.
#pragma once

void reset_rules();
