// What the polygon engine shares with the verification engine: its memory
// budget and file-descriptor count, its stop flags, and the layer records.
#pragma once

#include <cstddef>

struct eman_layer;

// When set, a disk error of the edge manager does not end the operation's caller.
extern bool drcContinueOnDiskError;
// A second engine-wide stop flag, honoured by engineAborted.
extern bool drcStopFlag;
// Ends a meld's sweep early (rule checks that stop at their first finding).
extern bool drcStopRequest;
// The modulus and residue of the off-grid rounding.
struct drc_off_grid {
  int grid = 0;
  int residue = 0;
};
extern drc_off_grid drcOffGrid;

// How many more files can be opened (at most 100 are tried).
int drcFreeFileCount();
// The memory budget in bytes (DRCMEMSIZE, read once; 16 MiB by default).
size_t drcMemBudget();
// Replaces the budget (0 goes back to the environment's); for tests.
void drcSetMemBudget(size_t bytes);

// Layer records of the edge manager.
eman_layer* laNewLayerRecord();
void laFreeLayerRecord(eman_layer* layer, bool keep_array);
