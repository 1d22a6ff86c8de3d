// Data preparation: pins in an area become conductors, conductors become
// keepout shapes and such shapes become conductors again.  Each change is
// made on the image and on every component of it; the roles are recorded
// for undo (copper_roles.h), nets and wires through their primitives.
#pragma once

#include <cstdint>
#include <vector>

struct net_typ;
struct place_typ;
struct term_typ;

// The named pins of components in the box become conductors (asks
// okToConvertToConductor for more than one).  0.
int convert_pins_in_area(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
// Takes the terminal off its net: its connections go first (the bridges
// that hold a conductor are protected), then the net is broken up again
// between the terminals that stay.
void take_terminal_off_net(term_typ* t);
// The component pin's image pin becomes a conductor on the image and on
// every component of it; its identical relations go.
void pin_to_conductor_everywhere(term_typ* pin);

struct conductor_keepout_options {
  bool all = false;                   // conductors on a net too
  std::vector<net_typ*> nets;         // only conductors of these nets
  std::vector<int> layers;            // only conductors on one of these layers
  std::vector<place_typ*> components; // none: the selected, else all
  // Marked keepouts can be made conductors again; unmarked ones stay.
  bool mark_converted = true;
};
// Conductors of the components' images become keepout shapes of their
// owners, marked so that keepouts_to_conductors can make them again.
void conductors_to_keepouts(const conductor_keepout_options& options);
// The marked keepout shapes of the components' images (none given: all)
// become conductors again; a conductor that was on a net goes back to it.
void keepouts_to_conductors(const std::vector<place_typ*>& components);
