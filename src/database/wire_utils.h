// Small operations on wires and terminals that many subsystems share: the
// net of a shape, layer names by index, protection words, shield relations,
// template and connection wires, terminal link lists, moving wire ends, and
// the winding of a guide's path around a point.
#pragma once

#include <cstdint>

struct guide_typ;
struct link_typ;
struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// The net of the shape's owner, for the owner kinds that belong to nets.
net_typ* shape_net(const shape_typ* shape);
// The name of routing layer index (1-based); "none" outside the layers.
const char* layer_name(int index);

// The protection bits a change request asks for and the bits it touches.
namespace protection_bits {
constexpr uint16_t kSoft = 0x04;
constexpr uint16_t kProtect = 0x10;
constexpr uint16_t kRoute = 0x20;
constexpr uint16_t kFix = 0x40;
constexpr uint16_t kOther = 0x8000;
constexpr uint16_t kAny = kSoft | kProtect | kRoute | kFix | kOther;  // 0x8074
}  // namespace protection_bits

// The protection word after a change request r (mode: the protection mode).
uint16_t changed_protection(uint16_t request, uint16_t word, bool mode);
void set_term_layer_bits(term_typ* t, uint16_t request);
void set_wire_layer_bits(wire_typ* w, uint16_t request);
// When on, the next protection change removes an existing route protection.
void set_protection_mode(bool on);
bool protection_mode();

// Gives other the shield relations of the wire (undoable); the wire's kind bits.
int wire_shield_apply(wire_typ* wire, wire_typ* other);
// The first wire of the net other than except.
wire_typ* GetATemplateWire(net_typ* net, const wire_typ* except);
// Pushes the terminal at the head of the list (not when unique and already
// there); true when inserted.
bool insert_term_to_tlink_list(link_typ** list, term_typ* t, bool unique);
bool link_list_holds(const link_typ* list, const void* item);
// New wires made through the undoable primitives.
wire_typ* new_connection_wire(term_typ* a, term_typ* b);
wire_typ* new_via_connection(term_typ* via, term_typ* t);
// Every wire ending on from ends on to instead (undoable).
void move_wire_ends(term_typ* from, term_typ* to);
// Marks the tie-down wires of the inner wire's shield afresh.
void refresh_tie_down_marks(wire_typ* inner, bool rebuild);
// How often the guide's path winds around (x, y), in half turns.
double path_winding(guide_typ* guide, int32_t x, int32_t y);
// The shapes at (x, y) on the terminal's layers (without the excluded end
// layer) whose layers meet a layer where the terminal's padstack has a shape
// (its own shapes when it has no padstack).
link_typ* objects_on_terminal_layers(int32_t x, int32_t y, term_typ* t, int excluded_layer);
// The pseudo (XYZ) terminals owning shapes that meet the box on any layer,
// each once, in the order of sort_links_by_value.
link_typ* conductor_terms_in_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
// The first wire of the net's wire chain that is not the given wire and is
// not deleted (state 3), or none.
struct net_typ;
struct wire_typ;
wire_typ* first_other_wire_of_net(net_typ* net, wire_typ* wire);
