// The "zoom" command: the words choose a box, a named zoom, a factor or the
// previous view, and the view state is moved accordingly.
#pragma once

int cmd_zoom();
