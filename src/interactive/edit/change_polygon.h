// Moving wiring polygons to another net or layer, and keepouts to another
// layer range, with the mouse: the operations behind "edit_change_polygon"
// and "edit_change_polygon_params".  The layer parameters are those of the
// change-layer mode; each change is one undoable command, and one that
// breaks the rules while checking is on changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct net_typ;
struct shape_typ;
struct term_typ;

// The target net of the change modes (null when unset); setting it shows
// its name in the GUI variable changeconn_net.  Undo-neutral.
void set_change_target_net(net_typ* net);
net_typ* change_target_net();
// The wiring polygons and keepouts under the box, each shape once.
std::vector<shape_typ*> pick_change_polygons(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Gives the picked polygons the target layer (and, with use_net, the
// target net) and the keepouts the keepout layer range; false when a
// changed polygon then breaks the rules while checking is on (with checking
// off the change stands and, unless quiet, violationDetected says so).
bool change_polygons(const std::vector<shape_typ*>& picked, bool use_net, bool quiet = false);
// Whether the edited polygons of these terminals may stand: true when they
// break no rule, or with checking off (then, unless quiet,
// violationDetected says so).
bool polygons_stand(const std::vector<term_typ*>& terms, bool quiet);
// Runs the edit once as a trial that is taken back (quiet, leaving no undo
// step) and, when it stands, again as the undoable command of that name;
// false, with the refusal message given, when the trial fails.  The edit
// is handed whether it runs quiet.
bool polygon_edit_after_trial(const char* name, const char* refusal, const std::function<bool(bool quiet)>& edit);
// Marks the design keepout of the net changed, recorded for undo, so that
// the session written next carries it as it is now; nothing for a net
// that holds no keepout of the design's list.
void mark_design_keepout_changed(const net_typ* net);
// Entering the mode: the setup form asks for the parameters when no layer
// parameter was ever given.
void enter_change_polygon_mode();
// The command: 0 always (its messages say what failed).
int edit_change_polygon(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
