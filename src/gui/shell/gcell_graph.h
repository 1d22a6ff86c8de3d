// The gcell graph: the form language's "gtileview" widget, which shows for
// one cell of the global-routing grid how much of each layer's capacity is
// still free (toward each side, across it each way and for vias).  At most
// one graph is up; it follows the cell last shown.
#pragma once

class ZORWFormObject;
class ZORWManager;
struct gui_form;

// The widget for a form (none while another graph is up).
ZORWFormObject* create_gcell_graph(gui_form* form, ZORWManager* parent);
// Shows the cell under the design point (x, y) when it differs from the one
// shown, or always with force; a point outside the grid keeps the last cell.
void show_gcell_at(int x, int y, bool force);
// Shows the cell shown again from the grid as it is now.
void refresh_gcell_graph();
void install_gcell_graph();
