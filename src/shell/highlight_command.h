// The commands "highlight" and "unhighlight": objects of a kind marked in
// the design view (nets, classes, components, pins, and the objects that
// break a rule of some kind), and the marks taken off again.
#pragma once

int cmd_highlight();
int cmd_unhighlight();
