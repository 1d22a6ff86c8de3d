// IO ports waiting to become terminals: each "define (io_port ...)" queues
// one in the list of its side (or of ports with a coordinate), where it
// stays until the ports are assigned.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

struct PinOptPin;
struct net_typ;
struct shape_typ;
struct user_property_typ;

namespace io_port_flags {
constexpr uint8_t kEdgePort = 1u << 0;
constexpr uint8_t kTrunk = 1u << 1;
constexpr uint8_t kLocated = 1u << 2;
constexpr uint8_t kSideOffset = 1u << 3;
constexpr uint8_t kLocked = 1u << 4;
constexpr uint8_t kFixedShapes = 1u << 5;
}  // namespace io_port_flags

// A queued port.  Not changed once queued, so that undo may share it.
struct io_port_typ {
  shape_typ* shapes = nullptr;  // owned; relative to (x, y) unless fixed
  net_typ* net = nullptr;
  const char* id = nullptr;  // arena copy
  int32_t x = 0, y = 0;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int32_t edge_offset = -1;
  int32_t previous_port_offset = -1;
  user_property_typ* properties = nullptr;  // owned
  std::unique_ptr<PinOptPin> pin_constraint;
  uint8_t flags = 0;

  io_port_typ();
  io_port_typ(const io_port_typ&) = delete;
  io_port_typ& operator=(const io_port_typ&) = delete;
  ~io_port_typ();
};

// 0 ports with a coordinate or fixed shapes, 1 top, 2 bottom, 3 left, 4 right.
constexpr int kIoPortLists = 5;
using io_port_lists = std::array<std::vector<std::shared_ptr<const io_port_typ>>, kIoPortLists>;
const io_port_lists& pending_io_ports();
// Replaces the pending ports (undo puts a former state back).
void set_pending_io_ports(const io_port_lists& lists);

// The body of define (io_port ...) after "io_port", up to its ")": 0 with
// the port queued, or 1 after the report with nothing queued.
int parse_define_io_port();
// Writes the pending ports; 1 when anything was written.
int report_unassigned_io_ports(FILE* stream);

// "assign_io_port": every pending port becomes an IO-port terminal of its
// net (a port that finds no legal place is reported and dropped); the
// lists are empty afterwards.  The nets that got a terminal are added to
// *nets and broken up again.  0.
int assign_io_ports(std::vector<net_typ*>* nets);
// Breaks up again the nets that gained IO-port terminals.
void break_up_nets_with_new_ports(const std::vector<net_typ*>& nets);
// A rectangular IO-port terminal of the net on the layer, made at once
// (not queued); none when the net has a port of that name already.  The
// caller breaks the net up again.
struct term_typ;
term_typ* add_io_port_terminal(net_typ* net, const char* id, int layer, int32_t xlo, int32_t ylo, int32_t xhi,
                                int32_t yhi);
// Locks (or, with lock false, unlocks) the place of every selected IO-port
// terminal of the design; the number of ports changed.
int lock_selected_io_port_terminals(bool lock);
// Removes the net's IO-port terminals that are not protected (with
// selected_only only the selected ones, with a property name only those
// that carry it) with the wires linked to them, through the undoable
// primitives, and breaks the net up again; the connection guides ending at
// them are dropped.  0.
int remove_io_ports(net_typ* net, const char* property, bool selected_only);
