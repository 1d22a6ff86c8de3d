// The context of one pair test: the two shapes with what their owners are,
// the layers of the test and the two same-net test switches.  The pair
// tests, the clearance computation, the shape normalisation and the penalty
// query share it; the rest of the program calls the entry points of
// conflict_check.h.
#pragma once

#include <cstdint>

#include "geometry/shape.h"

struct net_typ;
struct rule_typ;
struct term_typ;
struct width_clear_typ;
struct wire_typ;

struct ConflictSide {
  shape_typ* shape = nullptr;
  wire_typ* wire = nullptr;
  term_typ* term = nullptr;
  net_typ* net = nullptr;
  int32_t type = 0;  // clearance type code
  int32_t node = 0;  // the terminal's node kind, else the clearance type
  // The normalised copy a test works on.
  shape_typ working;

  // False for an owner kind that has no clearance type.
  bool classify(shape_typ* s);
};

struct ConflictPair {
  ConflictSide a, b;
  int32_t layer_a = 0;
  int32_t layer_b = 0;  // layer_a clamped into b's layer range
  bool exemption_test = true;
  bool junction_test = true;

  void init(shape_typ* sa, shape_typ* sb, int layer);
  void setTestFlags(bool on) { exemption_test = junction_test = on; }
  void setJunctionTest(bool on) { junction_test = on; }
  bool anyUntyped() const { return a.type == 0 || b.type == 0; }
  bool notSameNet() const { return a.net != b.net || !a.net; }
  // 1 for two vias of one net, 2 for a via and an SMD pad of one net, else 0.
  int viaPairKind() const;
  // Raises the values from one rule record (a value it does not give leaves
  // the caller's alone).
  void applyRule(const width_clear_typ** width_list, int32_t* clearance, int32_t* via_value, const rule_typ* rule,
                 bool* specified) const;

  // False when the pair cannot conflict; otherwise check_clearance holds
  // the clearance the pair must keep.
  bool decide(bool contact);
  bool computeClearance(bool contact);
  bool sameLayerClearance();
  bool crossLayerClearance();
  int32_t spreadExtra() const;
  // The same-net exemption: true when the pair is exempt.
  bool touchExempt();
  // The working shapes normalised for the exact test; false when one vanished.
  bool prepareWorkingShapes();
  // The IC diffusion rules: true when the pair conflicts.
  bool diffusionAllows();

 private:
  bool viaInPadExempt(ConflictSide& via, ConflictSide& smd);
  bool padEntryExempt(ConflictSide& via, ConflictSide& smd, int32_t flags);
  bool wireTermConnectionExempt(ConflictSide& wire, ConflictSide& term);
  int32_t pairGap(int32_t clearance) const;
};

// The clearance type of a shape's owner (0 for none) and its terminal.
int classify_shape_owner(const shape_typ* s, term_typ** term, wire_typ** wire);
// The terminal owner kinds: terminals and the three keepout terminals.
inline bool term_owner_kind(int k) {
  return k == OBJ_TERM || k == OBJ_KEEPOUT || k == OBJ_VIA_KEEPOUT || k == OBJ_WIRE_KEEPOUT || k == OBJ_TERM_OWNED;
}
// The test-point flag of a terminal.
bool term_is_testpoint(const term_typ* t);
// A terminal on the back side: a test point's mark says which side probes
// it; any other terminal goes by its component's side, else by standing on
// the last layer alone.
bool term_back_side(const term_typ* t);

