// The parasitic-extraction control file ("-pe_setup"): which extraction
// library and coefficients to use, how the design's layers map to the
// library's, the substrate, the accuracy and the coupling gap.
#pragma once

// After an IC design is read: the engines are set up and the control file
// named on the command line, if any, is read.
void init_parasitic_extraction();
// True when the whole file parsed; what was read before an error stays set.
bool read_extraction_control_file(const char* path);
