// The walk state shared by the units that draw a found path.
#pragma once

#include <cstdint>

struct net_typ;
struct padstack_typ;
struct probe_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

struct draw_walk_state {
  wire_typ* wire = nullptr;  // the wire being drawn
  net_typ* net = nullptr;
  int32_t x = 0, y = 0;  // the cursor
  int going = 0;         // direction of travel towards the source
  int layer = 0;         // layer of the pieces being drawn
  probe_typ* probe = nullptr;
  padstack_typ* via_template = nullptr;
  int side = 0;  // side bits of the half's end probe (0x800 source, 0x1000 target)
  bool show = false;
  bool link = false;
  bool end_complete = false;
};
extern draw_walk_state draw_walk;
// Vias, test points and terminal ends made by the attempt.
extern int draw_via_count;

// Adds a PATH piece on the walk's layer from the cursor to (x, y) and moves
// the cursor there (nothing for a piece of no length).
void draw_piece_to(int32_t x, int32_t y);
// The layer's wire width.
int32_t layer_wire_width(int layer);

// The walk steps of one half (drawing_vias.cpp): false on failure.
bool draw_target_terminal_end(shape_typ* target);
bool draw_target_probe_end(shape_typ* target);
// Walks from the current probe to the last one, laying pieces and vias.
bool draw_probe_chain();
bool finish_source_end();
// The via of a test point on a wire of the net, for a chain of one via
// probe seeded from the wire's shape (source), drawn into wire; null on
// failure.
term_typ* draw_via_on_wire(wire_typ* wire, const probe_typ* head, shape_typ* source, padstack_typ* pad);
// The piece from the last probe to the source terminal (path_joints.cpp).
void add_path_bet_source_and_term(int32_t* tx, int32_t* ty, bool from_via);
void add_straight_piece();
void rtrdr_add_path_to_slant(const shape_typ* target);
