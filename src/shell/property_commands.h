// The commands that attach user properties to the design, nets, layers,
// vias and IO ports: objects by name (or the selection), then any number of
// (property name value) clauses, every property applied to every object.
#pragma once

int cmd_design_property();
int cmd_net_property();
int cmd_layer_property();
int cmd_via_property();
int cmd_io_port_property();
// hl_area x1 y1 x2 y2: the objects in the rectangle highlighted.
int cmd_hl_area();
