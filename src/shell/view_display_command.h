// The view's layer and display switches ("view", "v", "vset") and fitting
// the view to a fresh selection ("selectfit").
#pragma once

// repaint: "view" and "v" repaint what they changed, "vset" does not.
int cmd_view(bool repaint);
int cmd_selectfit();
