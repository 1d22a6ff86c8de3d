// The application modes of the GUI: "routing", "placement", "polygon" and,
// in data preparation, "vidadido", published in "meta_mode".  The menus
// watch the variable, "status_mode" names the mode's sub-mode, and the
// design view's popup menu follows the mode.  The router's, the placement
// and the interactive commands switch the mode through the display hooks.
#pragma once

namespace gui_display {
// Switches to the mode (names exact); status, when given, becomes
// "status_mode", else the mode's remembered status or its own default.
// Another name changes no mode (a "## " line while tracing).
void set_meta_mode(const char* mode, const char* status);
}  // namespace gui_display

// "setup_form meta_mode name": the mode by name, the status kept or
// given back; no name does nothing.
void setup_meta_mode();

// Stores the transistor-feature flag and publishes "gui_trans_feature"
// (on in the routing and placement modes while the flag is on); IC mode
// only.
void set_trans_feature(bool on);
// Placement is allowed unless an IC design comes from the host system
// that keeps placement to itself.
bool plc_mode_allowed();
// The remembered statuses forgotten (tests).
void reset_app_modes();
