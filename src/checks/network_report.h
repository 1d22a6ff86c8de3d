// The network report: one table of every (or every selected) net.
#pragma once

// The key word is "-name", "-length", "-extra", "-ratio" or "-layer_length"
// (none: "-name").  0, or 1 when the report is not written.
int report_network(const char* destination, const char* key);
