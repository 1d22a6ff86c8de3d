// A view of the cell that a run writes: the abstract of an abstract run,
// with its boundary, its nets, terminals and pins copied from the cell and
// the layers the rules save into it.  The host that opens a view keeps and
// saves it; the engine only fills it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "verify/layer_algebra.h"

namespace verify {

// The layer and purpose numbers the engine writes on: the boundary layer
// with the boundary purpose, and the marker layer with the error purpose.
inline constexpr int kBoundaryLayer = 235, kBoundaryPurpose = 250;
inline constexpr int kMarkerLayer = 238, kMarkerPurpose = 239;
// The purpose of a layer saved without one.
inline constexpr const char* kDrawnPurpose = "drawing";

// A property as the host keeps it: its type (1 text, 2 integer, 5 time, 10
// a value of the extension language) and its value as text.
struct view_property {
  std::string name;
  int type = 1;
  std::string value;
};

// A figure of the view: a polygon, or a line of two points, on a layer
// (named, or by number when the engine's own) and purpose.
struct view_shape {
  std::string layer;
  std::string purpose;
  sla_ring points;
  bool line = false;
  std::vector<view_property> properties;
};

// A net of the view: a net made under another (parent) belongs to it, so
// the pins of both are the parent's.
struct view_net {
  std::string name;
  int parent = -1;
  bool flagged = false;
};

struct view_terminal {
  std::string name;
  int net = -1;
  int direction = 0;
  std::vector<view_property> properties;
};

struct view_pin {
  std::string name;
  int owner = -1;   // the net it belongs to
  int terminal = -1;
  int shape = -1;   // its figure
  int flags = -1;   // none when negative
  std::vector<view_property> properties;
};

// An instance of a master cell: its name, master, origin (database
// units), orientation code, kind attribute (5 when the host was given
// none), and the net of each master terminal connected.
struct view_instance {
  std::string name, master;
  sla_point at{0, 0};
  int orientation = 1;
  int kind = 5;
  std::vector<std::pair<std::string, int>> connections;
};

// A cell that instances are made of, as far as a save reads it: its name
// and its terminals in the master's order.
struct view_master {
  std::string name;
  std::vector<std::string> terminals;
};

struct output_view {
  std::string cell, name;
  // Database units per user unit, for the figures kept.
  double scale = 1;
  std::vector<view_property> properties;
  std::vector<view_shape> shapes;
  std::vector<view_net> nets;
  std::vector<view_terminal> terminals;
  std::vector<view_pin> pins;
  std::vector<view_instance> instances;
  // Written since it was opened: a view without changes is not saved.
  bool changed = false;

  void set_property(const std::string& name, int type, const std::string& value);
  void delete_property(const std::string& name);
  int find_net(const std::string& name) const;
  // The net of that name, made (under the parent, when given) when missing.
  int make_net(const std::string& name, int parent);
  int find_terminal(const std::string& name) const;
  int find_instance(const std::string& name) const;
  // The pins of the net and of the nets made under it.
  int pin_count(int net) const;
  int add_shape(view_shape s);
  // The number of shapes on the layer and purpose.
  int shape_count(const std::string& layer, const std::string& purpose) const;
  void remove_shapes(const std::string& layer, const std::string& purpose);
};

// The name of the engine's layer number in a view.
std::string engine_layer_name(int number);
std::string engine_purpose_name(int number);

}  // namespace verify
