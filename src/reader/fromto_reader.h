// From-tos: one connection of a net given as a pair of endpoints (pins,
// components, ports or virtual pins), with its own rules and fixed state; the
// guide and the unrouted wire that realise it; the pin-order links of a
// net's "order"; and the virtual pins, named free points of a net.
#pragma once

#include <cstdint>
#include <string>

struct guide_typ;
struct net_typ;
struct rule_typ;
struct term_typ;
struct wire_typ;

// Endpoint kinds of a from-to.
enum fromto_end_kind { FROMTO_PIN = 0, FROMTO_COMPONENT = 1, FROMTO_VIRTUAL_PIN = 2, FROMTO_PORT = 3 };

struct fromto_end {
  std::string text;
  int kind = FROMTO_PIN;
  bool positioned = false;
  int32_t x = 0, y = 0, radius = 0;
};

// The descriptor of one from-to, as read; freed after its creation.
struct fromto_descriptor {
  fromto_end from, to;
  rule_typ* rule = nullptr;  // only when a rule element was read
  net_typ* use_net = nullptr;
  int wire_state = 0;  // term_type bits of (type fix|route|protect), 0 for none
  bool soft = false;
  bool order_link = false;

  fromto_descriptor() = default;
  fromto_descriptor(const fromto_descriptor&) = delete;
  fromto_descriptor& operator=(const fromto_descriptor&) = delete;
  ~fromto_descriptor();
};

// After "(fromto" up to its ")".  net_name names the enclosing net (or is
// empty).  0, or 1 after the report.
int read_fromto(fromto_descriptor* desc, const char* net_name);
// Makes the from-to: mode 0 design file, 1 command or change, 2 existing
// guides only.  0 (also when it only warned) or 1; the guide when made.
int create_fromto(fromto_descriptor* desc, net_typ* net, int mode, guide_typ** out);
// Reads a descriptor and creates it for the current net.
int read_and_create_fromto(int mode, guide_typ** out);
// A new guide of the net between a and b with what realises it: the
// wiring that already joins them without passing another pin, else a new
// unrouted wire.
guide_typ* make_guide(net_typ* net, term_typ* a, term_typ* b);
// The first wire of the guide's path, or none.
wire_typ* guide_wire(const guide_typ* g);
// The from-to of two terminals of one net (mode 1); the guide, or none.
guide_typ* fromto_between_terms(term_typ* a, term_typ* b);
guide_typ* fromto_of_guide(guide_typ* guide);
// The virtual pin of that name: found (moved when a position is given) or
// made in the current net on the layer.  none after the report.
term_typ* find_or_make_virtual_pin(const char* name, bool positioned, int32_t x, int32_t y, int32_t radius,
                                   term_typ* other_end, int layer);
// Joins two pins of the net as an order link; 1 after addFromtoLoop.
int make_order_link(net_typ* net, term_typ* a, term_typ* b);

// Set when the design holds virtual pins.
extern bool design_has_virtual_pins;
