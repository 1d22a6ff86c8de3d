// The view's layer and display switches ("view", "v", "vset"), which
// layers can be selected ("sset"), and fitting the view to a fresh selection
// ("selectfit").
#pragma once

// repaint: "view" and "v" repaint what they changed, "vset" does not.
int cmd_view(bool repaint);
int cmd_selectfit();
// "sset": whether objects on the layers named can be selected.
int cmd_sset();
// "show": one of the auxiliary displays or printouts.
int cmd_show();
