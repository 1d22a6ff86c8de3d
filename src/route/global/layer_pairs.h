// Layer pairs of global routing: a net can be confined to two layers that
// a via joins and whose directions cross, by raising the cost of every
// other layer.
#pragma once

struct gnet_typ;

struct glayer_pair_typ {
  glayer_pair_typ* next;
  int layer_a, layer_b;  // layer_a < layer_b
  int kind;              // 0 by free capacity, 1 lowest RC, 2 lowest delay
};

bool layer_pair_valid(int i, int j);
void build_layer_pairs();
void reset_layer_utilisation();
void choose_rc_layer_pair();
double layer_rc_per_length(int layer);
glayer_pair_typ* choose_delay_layer_pair();
void advance_layer_pair_cursor();
void assign_layer_pair(gnet_typ* net, bool bundle_phase, int last_pass, int pass, bool first_wire, int length_state);
// The pair list in order, the cursor and the lowest-RC pair.
glayer_pair_typ* layer_pair_list();
glayer_pair_typ* layer_pair_cursor();
glayer_pair_typ* rc_layer_pair();
void free_layer_pairs();
