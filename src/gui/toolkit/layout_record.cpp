/*
 * Tracks a container's last child, the one child that takes the slack and the sum of the portions,
 * as add() attaches children between resets.
 */
#include "gui/toolkit/layout_record.h"

#include "gui/toolkit/widget.h"
#include "runtime/output.h"

void ZORWLayoutRecord::reset(bool vertical_layout) {
  last = nullptr;
  resizableChild = nullptr;
  vertical = vertical_layout;
  portionTotal = 0;
  pendingPortion = 0;
}

bool ZORWLayoutRecord::add(ZORWFormObject* child, bool resizable) {
  if (!child) return false;
  if (firstChildResizable && !last) resizable = true;
  const int portion = pendingPortion;
  // The portion is spent on this child, even one that is resizable or refused.
  pendingPortion = 0;
  if (resizable && resizableChild) {
    out_fprintf(stderr, "Error: Resizable forms can have only one resizable child, sorry.\n");
    return false;
  }
  last = child;
  if (resizable) {
    resizableChild = child;
    child->resizable = 1;
  } else if (portion > 0) {
    portionTotal += portion;
    child->portion = portion;
  }
  return true;
}
