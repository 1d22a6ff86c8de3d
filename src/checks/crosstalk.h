// Crosstalk: coupling between routed shapes of different nets, parallel on
// one layer and tandem across layers, against segment rules (a coupled
// stretch no longer than a limit below a gap) and noise rules (a net's
// accumulated noise within its maximum); the whole-design check with its
// markers and the crosstalk report.
#pragma once

#include <cstdio>

// The whole-design crosstalk check; with a file the violating nets and the
// contributions that matter are printed.  The number of violations.
int check_all_crosstalk(FILE* file, bool announce);
// The violations of the last whole-design check.
extern int crosstalk_violation_count;
