// The IR-drop report: for every net with an IR-drop rule, the drop at each
// load pin beside the pin's current and the rule's limits.
#pragma once

// "report irdrop" (argument null or pointing to 0) and "report
// place_irdrop" (pointing to 1): to the named file, the default file or
// the report window ("window").  0, or 1 when the file did not open.
int report_irdrop(const char* destination, void* argument);
