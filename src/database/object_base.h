// The common base of the three kinds of design objects that wiring, selection
// and naming treat alike: wires, terminals and components.  Its first virtual
// operations are the same in every kind, so that a walk over a list of any of
// them needs no test of the kind.
#pragma once

struct net_typ;

class wire_base {
 public:
  // The next object of the list that holds this one.
  virtual wire_base* nextInList() const = 0;
  // Wires have no names; the base answers with the empty text.
  virtual const char* name() const { return ""; }
  virtual net_typ* net() const { return nullptr; }
  virtual bool fixed() const { return false; }
  virtual bool isSoft() const { return false; }
  virtual bool isSelected() const { return false; }
  virtual void setNet(net_typ* net) {}
  // Gives the record back to its pool.
  virtual void destroy() = 0;

 protected:
  wire_base() = default;
  wire_base(const wire_base&) = default;
  wire_base& operator=(const wire_base&) = default;
  ~wire_base() = default;
};

// The first object of a list of wires, terminals or components whose name is
// the given one, exactly when case_sensitive, else ignoring case; none when
// no object has it.
wire_base* find_named_in_list(const char* name, wire_base* first, bool case_sensitive);
