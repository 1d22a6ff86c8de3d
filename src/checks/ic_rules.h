// The IC rules between diffusions and wells: the contact classes of
// terminal shapes, the contact spacing records of layer pairs, the
// diffusion and well layer summary, and the well test of a diffusion shape.
#pragma once

#include <cstdint>

struct shape_typ;

// Contact classes: 1 a diffusion pin, 2 a tie, 3 a diffusion contact, 4 a
// metal terminal on a well.
struct contact_spacing_typ {
  contact_spacing_typ* next = nullptr;
  uint8_t layer_a = 0, layer_b = 0;
  int32_t spacing[4][4] = {};
  bool given[4][4] = {};
};

// The design's contact spacing records, in reading order.
contact_spacing_typ* first_contact_spacing();
// A zeroed record appended to the design's list.
contact_spacing_typ* add_contact_spacing(int layer_a, int layer_b);
// Frees every record (a new design).
void clear_contact_spacings();

// Class 0 means none.
bool contact_class_of_shape(const shape_typ* s, int* contact_class);
// -1 when the layer pair has no record; the distance when the entry's given
// flag equals the mark asked for, else 0.
int32_t contact_spacing(int class_a, int class_b, int layer_a, int layer_b, bool mark);
void set_all_contact_spacings(contact_spacing_typ* record, int32_t value);
void set_contact_spacing(contact_spacing_typ* record, int class_a, int class_b, int32_t value, bool mark,
                         bool* changed);
// The largest contact spacing of the shape's class against every class on
// the diffusion and well layers; -1 without a class.
int32_t largest_contact_spacing_of_shape(const shape_typ* s);

// The last layer of each function; true when both diffusions and a well exist.
bool find_diffusion_and_well_layers(int* p_diffusion, int* n_diffusion, int* p_well, int* n_well);
void diffusion_and_well_layers(int* p_diffusion, int* n_diffusion, int* p_well, int* n_well);
// The two design flags that switch the well rules on.
bool ic_well_rules_active();
void set_ic_well_rules(bool on);

// A shape on one diffusion or well layer (with transistor: of an n- or
// p-transistor), not a keepout of a flagged net.
bool is_diffusion_or_well_shape(bool transistor, const shape_typ* s);
bool is_n_transistor(const shape_typ* s);
bool is_p_transistor(const shape_typ* s);
// A keepout whose net has bits 0 and 1 of its flag word set.
bool keepout_of_flagged_net(const shape_typ* s);
// True for a violation of the well rules of the diffusion shape (against
// the well shape, or every well around it without one).
bool well_test(const shape_typ* well, const shape_typ* diffusion);
bool well_rule_conflict(shape_typ* s);
// Marks and counts the well-rule violations over the box.
int well_rule_check_area(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
