// The output of an abstract run: the view it writes, the cell's boundary
// as the abstract's one boundary shape, the cell's terminals and pins
// copied into it, the layers the rules save there, and its save.
#pragma once

#include <string>

#include "verify/layer_algebra.h"
#include "verify/output_view.h"
#include "verify/rule_program.h"

namespace verify {

// The view of the cell named, opened afresh with the cell's properties
// (but its sub-type) and the program's interconnect texts; none, with a
// warning, when it would overwrite the view under check or the host makes
// none.
output_view* vcOpenOutputView(rule_host& host, const std::string& view, const rule_program& program);
// 1 when nothing had to be saved or the save succeeded, 0 when it failed.
int vcSaveRep(rule_host& host, output_view& view);
// The merged figures of the layer written into the view on the layer and
// purpose, each with the marker text when there is one.
void vcPutLayerFigures(const layer& figures, output_view& view, const std::string& on, const std::string& purpose,
                       const std::string& marker_text);
// The layer's tiles written into the view, but those narrower than a
// database unit.
void extWriteTiles(const layer& from, output_view& view, const std::string& on, const std::string& purpose,
                   const std::string& marker_text);
// The layer's edges written into the view as two-point lines.
void extWriteEdges(const layer& from, output_view& view, const std::string& on, const std::string& purpose,
                   const std::string& marker_text);

// The boundary of the cell written into the view and the view labelled an
// abstract; in the pin-copy pass the cell's pins are copied too.  0 after
// the first pass, 1 after the pin-copy pass, -1 when the abstract cannot be
// made (said as a warning).
int abgInitBoundary(rule_host& host, output_view& view, bool pin_copy);
// 1, or 0 when a net of the copy cannot be made.
int abgCopyPins(rule_host& host, output_view& view);
// The view's net for the terminal's net, with the terminal copied onto it.
int abgCopyTerminal(const host_terminal& terminal, output_view& view);

}  // namespace verify
