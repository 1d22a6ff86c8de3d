// Ports: points of a net, on one layer or two adjacent layers, where the net
// leaves the design.  Each net keeps its ports in a list; a pick in the
// view offers the candidate locations under the point, and "define port"
// makes a port at one of them.  Defining and deleting record for undo.
#pragma once

#include <cstdint>

struct net_typ;
struct shape_typ;

struct port_typ {
  port_typ* next;
  int32_t x, y;
  uint8_t zlo, zhi;  // equal for a one-layer port
  const char* name;  // in the string arena
};

constexpr int kPortLabelMax = 2057;
struct port_loc_typ {
  port_loc_typ* next;
  shape_typ* shape;  // the wire or terminal shape under the point
  int32_t x, y;
  uint8_t zlo, zhi;
  char label[kPortLabelMax + 1];  // net name, two blanks, the layer name(s)
  bool hidden;                    // a duplicate, not offered
};

// The net's ports and its has-ports flag.
port_typ* net_ports(const net_typ* net);
bool net_has_ports(const net_typ* net);
int port_count();

// Builds the candidate list at the point and offers it (the list "port");
// reports noObjectsPicked when nothing is there.
void pick_port_locations(int32_t x, int32_t y);
port_loc_typ* first_port_location();
// Reads "(label)" "(port name)" from the command line and defines the port
// at the named candidate: 0, or -2 when there is no such candidate or net.
int define_port_from_form();
// The same with the record kind of define_port.
int define_port_with_record(int record_kind);
// Record kinds: 1 an undoable command "define" of its own, 2 a record in the
// caller's command, any other none.  Refused (and reported) when a port of
// the net lies within 8 pixels on the same layers or, with the shape check,
// on the same shape.  The new port, or none.
port_typ* define_port(const char* name, int32_t x, int32_t y, int zlo, int zhi, net_typ* net, int record_kind,
                      bool check_shape);
// The net's shape under the point on those layers, or none.
shape_typ* find_port_shape(int32_t x, int32_t y, int zlo, int zhi, net_typ* net);
// Reads net names up to ")" and defines one port per net at its point
// nearest the design boundary: 0, or -2.
int define_net_ports();
// The same with the record kind of define_port.
int define_net_ports_with_record(int record_kind);
// Records the deletion (in a command "define" of its own when asked) and
// frees the port; the caller has unlinked it.
void delete_port(port_typ* port, net_typ* net, bool own_command);
// Finds the port at that place and layer range on any net, unlinks and
// deletes it, clears the has-ports flag when the net's last port goes and
// repaints; false when there is none.
bool delete_port_at(int32_t x, int32_t y, int zlo, int zhi);
// Deletes every port of every net, each recorded in the caller's command,
// and repaints when any went; the number deleted.
int delete_port_textings();
void free_port_chain(port_typ* first);
void free_port_locations(port_loc_typ* first);
// The net of a wire or terminal shape; none for other owners.
net_typ* wire_or_term_shape_net(const shape_typ* shape);
// Frees every port of every net and the candidates (a new design, tests).
void reset_ports();
