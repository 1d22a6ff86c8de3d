// The "report" command: reads the report kind and its arguments and hands
// them to the writer of the subsystem that owns the data.
#pragma once

// 0 on success, 1 on failure; reads the rest of the command line.
int cmd_report();
// "remove_report name": closes the report window of that name.
int cmd_remove_report();
