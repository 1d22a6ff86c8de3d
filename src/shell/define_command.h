// The "define" command: a definition typed exactly as the section of the
// design file that gives it (class, layer set, group, group set, net,
// padstack, class pair, bundle, pair, region, keepouts, ...), read by that
// section's own reader.
#pragma once

// define (keyword body): 0, or 1 after the report.
int cmd_define();
