// Operations that relate a shape to the rest of the design: lists of shape
// references, searches for objects in a box, the duplicate checks of the
// design reader, the fixed test, the centre shape of a differential pair and
// the penalty markers, which carry a shape inside themselves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/shape.h"

struct link_typ;
struct net_typ;
struct wire_typ;

// -- shape-reference lists ---------------------------------------------------------

void push_shape_ref(link_typ** list, shape_typ* s);
// False when the shape is already in the list; otherwise pushes it.
bool chain_spa_and_check_for_dup(link_typ** list, shape_typ* s);
void unchain_shape(link_typ** list, shape_typ* s);

// -- searches -----------------------------------------------------------------------

// Runs the checker's conflict search with a temporary rectangle; the number
// of objects put on *out.
int query_rect_objects(link_typ** out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int zlo, int zhi, int flags,
                       int mode);
shape_typ* owner_shape_chain(const shape_typ* s);
bool shape_owner_is_fixed(const shape_typ* s);

// -- duplicate checks ---------------------------------------------------------------

// 0 when box, points, width and layers are equal, else 1.
int shapes_differ(const shape_typ* a, const shape_typ* b);
// True when the new chain matches consecutive shapes of the existing chain.
bool check_redundant_wire(const shape_typ* new_chain, const shape_typ* existing);
// True when both chains are equal shape by shape.
bool check_redundant_shape(const shape_typ* new_chain, const shape_typ* existing);
// Whether the new chain is already covered by the net's wires or terminals
// (without an owner: by what the zone index finds).
bool compare_new_shape(shape_typ* new_chain, net_typ* owner);

// -- differential-pair centre shape -------------------------------------------------

shape_typ* find_pair_partner_shape(const shape_typ* s, wire_typ* wire, wire_typ* partner);
shape_typ* make_pair_joint_shape(const shape_typ* s, wire_typ* wire, wire_typ* partner, shape_typ** partner_shape,
                                 int32_t* gap, int32_t* width);

// Set whenever a shape fills its rule cache.
extern bool shape_rules_computed_flag;

// A wire's rule is merged from its net, its from-to rule, its own rule and its
// layer, and from a rule region or its shield state where those enter.  When
// neither of those enters and the second wire shape shares the four with the
// first, the second takes the first one's rule (filling its rule cache as
// computeRules would) without merging it again, and the rule is returned;
// otherwise the second's rule is computed.
rule_typ* compute_rules_like(shape_typ* second, const shape_typ* first, rule_typ* first_rule);

// -- penalty markers ------------------------------------------------------------------

// A marker object that carries its shape inside itself; the shape is a
// RECTANGLE of owner kind 24, fixed and marked embedded.
class penalty_marker {
 public:
  shape_typ shape;

  virtual ~penalty_marker() = default;
  // The marker's text into the buffer.
  virtual void penaltyQuery(char* text, size_t size) const = 0;
  virtual void explain() const;
  // The violation amount.
  virtual int32_t measure() const { return shape.diameter; }
  // 0 clearance, 1 crosstalk.
  virtual int type() const = 0;

  // The marker a shape is embedded in.
  static penalty_marker* of(shape_typ* s);

 protected:
  penalty_marker();
};

class clearance_penalty : public penalty_marker {
 public:
  void* object1 = nullptr;
  void* object2 = nullptr;
  void penaltyQuery(char* text, size_t size) const override;
  int type() const override { return 0; }
};

class crosstalk_penalty : public penalty_marker {
 public:
  void* object1 = nullptr;
  void* object2 = nullptr;
  int32_t value1 = 0;
  int32_t value2 = 0;
  void penaltyQuery(char* text, size_t size) const override;
  int type() const override { return 1; }
};

clearance_penalty* make_clearance_penalty(int dir, int32_t diameter, int zlo, int zhi, int32_t xlo, int32_t ylo,
                                          int32_t xhi, int32_t yhi, void* object1, void* object2);
crosstalk_penalty* make_crosstalk_penalty(int32_t x, int32_t y, int32_t xhi, int32_t yhi, int zlo, int zhi,
                                          int32_t value1, int32_t value2, int32_t diameter, void* object1,
                                          void* object2);
// Destructs the marker that embeds the shape and frees it.
void release_embedding_record(shape_typ* s);
// A zero-filled block of the program's allocator (free with operator delete).
void* zeroed_alloc(size_t size);

// -- predicates of the pair tests -----------------------------------------------------------

// An orthogonal path whose centre line lies within the other shape's box
// across the path's direction; only when the design has rule regions or the
// router spreads.
bool path_along_box(const shape_typ* path, const shape_typ* other);
// The layer's rule flag that makes terminals on flagged layers unchecked
// (term_on_flagged_layer, in geometry/power_terms.h, tells those terminals).
bool layer_skips_flagged_terms(int layer);
// The same-net junction test at the end of a pair decision: true when two
// shapes of one net that come within the clearance are accepted.
bool same_net_junction_ok(const net_typ* net, const shape_typ* a, const shape_typ* b, int layer, int32_t* clearance);
