// Components and pins named by text while a design, a session or an ECO is
// read and in commands: found, or reported with bounded repetition; every
// miss counts as an error of the read.
#pragma once

struct net_typ;
struct place_typ;
struct term_typ;

// The component of that name; none after compNotFound (unless the reader
// is quiet).
place_typ* find_comp_or_warn(const char* name);
// The component's pin for a net being read: the pin when it may be added to
// the net; none when it is missing, already on this net or on another one
// (each reported).  found and found_net receive the pin and its net when
// the pin exists.
term_typ* resolve_net_pin(const char* pin_name, place_typ* component, term_typ** found, net_typ* net,
                          net_typ** found_net);
// Pin names compared after their leading zeros.
bool pin_names_equal(const char* a, const char* b);
// The reader's terminal count: the terminals of all nets.
void count_net_terminals();
// Forgets the repetition counters of the pin reports (a new read).
void reset_pin_lookup_counts();
