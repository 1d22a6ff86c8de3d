// The record a container keeps of the children it lays out: it lets one
// child only take the slack and hands a portion given in the form text to
// the next child added.
#pragma once

class ZORWFormObject;

struct ZORWLayoutRecord {
  ZORWFormObject* last = nullptr;
  ZORWFormObject* resizableChild = nullptr;
  bool vertical = false;
  // The root column of a popup shell: its first child takes the slack.
  bool firstChildResizable = false;
  int portionTotal = 0;
  int pendingPortion = 0;

  // Forgets the children, keeping the first-child flag.
  void reset(bool vertical_layout);
  // Attaches the child; a second resizable child is refused with a
  // message on standard error.  False when refused.
  bool add(ZORWFormObject* child, bool resizable);
};
