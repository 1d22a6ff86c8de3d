// The commands "summary" (the one-line routing summary appended to a report
// file) and "synchronize" (the companion program brought up to date).
#pragma once

int cmd_summary();
int cmd_synchronize();
