// The reader of a connection order: "daisy" with an optional
// "(type mid_driven|balanced)" clause, or "starburst".
#pragma once

// Reads the order from the current source: kind 1 starburst or 2 daisy,
// variant 0 none, 1 balanced, 2 mid_driven.  0 on success; 1 after a
// report when the order is missing or unknown.
int read_order_kind(int* kind, int* variant);
