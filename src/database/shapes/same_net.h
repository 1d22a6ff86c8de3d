// Three services beside the polygon editors: whether two touching (or too
// close) shapes of the same net are exempt from being reported, the pass
// that removes long detours from wires, and iterators over the terminals
// and wires of a net or over a list.
#pragma once

#include <cstdint>

struct link_typ;
struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// True when the contact of the two shapes of the net must not be reported.
bool same_net_contact_exempt(net_typ* net, shape_typ* a, shape_typ* b, int32_t* clearance);
// True when the contact is a real same-net conflict (the clearance may be
// raised to the spacing that applies).
bool same_net_conflict(net_typ* net, shape_typ* a, shape_typ* b, int32_t* clearance);
// The clearance test of the checker with the clearance of the pair being decided.
bool shapes_within_clearance_1(const shape_typ* a, const shape_typ* b);

// Shortens the wires of every net that run a long way round.
void remove_wire_detours();
// Examines one wire for detours (in its present direction); true when one
// was cut short.
bool remove_detours_of_wire(wire_typ* wire);

// -- net object iterators ---------------------------------------------------------------

class net_object_iterator {
 public:
  virtual ~net_object_iterator() = default;
  // The next terminal, the next wire, or the next item of any kind (none
  // at the end).
  virtual term_typ* nextTerm() = 0;
  virtual wire_typ* nextWire() = 0;
  virtual void* nextItem() = 0;
};

// Over a net: first its terminals, then its wires.
class net_iterator : public net_object_iterator {
 public:
  explicit net_iterator(const net_typ* net);
  term_typ* nextTerm() override;
  wire_typ* nextWire() override;
  void* nextItem() override;

 private:
  term_typ* term_ = nullptr;
  wire_typ* wire_ = nullptr;
};

// Over a list of link cells holding shapes: their owners.
class list_iterator : public net_object_iterator {
 public:
  explicit list_iterator(const link_typ* list) : cell_(list) {}
  term_typ* nextTerm() override;
  wire_typ* nextWire() override;
  void* nextItem() override;

 private:
  const link_typ* cell_;
};

// Owns one iterator: over the list when one is given, else over the net;
// giving it something new replaces the old iterator.
class net_object_holder {
 public:
  net_object_holder() = default;
  ~net_object_holder() { delete iterator_; }
  net_object_holder(const net_object_holder&) = delete;
  net_object_holder& operator=(const net_object_holder&) = delete;

  net_object_iterator* set(const net_typ* net, const link_typ* list);
  net_object_iterator* get() const { return iterator_; }

 private:
  net_object_iterator* iterator_ = nullptr;
};
