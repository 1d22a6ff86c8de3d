// Net-level tidying that the topology code asks of the wiring clean-up:
// pruning retired wires, removing terminals that no wire needs any more and
// the continuity check of a net's links.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct net_typ;
struct term_typ;
struct wire_typ;

// Takes the wires that DROP picks (asked of every wire of the net, in list
// order) out of the net's list and retires them: the guide paths that held
// one go stale, and the wires are freed with their shapes.  The number taken.
int drop_net_wires(net_typ* net, const std::function<bool(wire_typ*)>& drop);

// Takes the retired (DELETED) wires out of the net's list and frees them; on
// a power net also the open connections between two plane terminals.  The
// number of open connections left (live, unrouted, not fixed connections).
int prune_net_wires(net_typ* net);
// The terminals that no live wire touches and that are not pins, SMD pads,
// metal terminals or virtual pins, nor fixed vias.
std::vector<term_typ*> dangling_terms(net_typ* net);
// Removes those terminals.  The number removed.
int remove_dangling_terms(net_typ* net);
// A METAL terminal of a component with the conductor flag.
bool is_conductor_metal(const term_typ* t);
// Whether a via is still needed after the wiring around it changed: 1 when
// it stays (its wires use more than one layer, or something pins it down),
// 0 when it became a junction point on the one layer its wires use.
// Strictness 1 also keeps vias with the layer-strict or escape mark, -1
// skips the power-net stub step; the stub flag goes to that stub's wire.
// The wiring clean-up, a floor above, makes the test through the hook;
// unset, every via stays.
int check_via_usage(term_typ* via, int strictness, int stub_flag);
using via_usage_check_fn = int (*)(term_typ* via, int strictness, int stub_flag);
// Returns the checker set before, which a caller standing in for it for a
// while puts back.
via_usage_check_fn set_via_usage_checker(via_usage_check_fn check);
// The clean-up after part of a net's wiring was deleted: the terminals that
// only connections reach go with those connections, so that the net's
// breakup joins what the remaining copper leaves apart.  The wiring
// clean-up, a floor above, does it through the hook; unset, nothing is done.
void drop_shapeless_wiring_after_delete(net_typ* net);
void set_shapeless_wiring_dropper(void (*drop)(net_typ* net));
// Set by the delete commands and interactive edits while they remove or
// rebuild wiring: attribute protections do not apply, wires without a
// layer are ignored and a via with fewer than two wires is still examined.
extern bool wiring_edit_mode;
// Raises wiring_edit_mode for its lifetime.
class wiring_edit_scope {
 public:
  wiring_edit_scope() : was_(wiring_edit_mode) { wiring_edit_mode = true; }
  ~wiring_edit_scope() { wiring_edit_mode = was_; }
  wiring_edit_scope(const wiring_edit_scope&) = delete;
  wiring_edit_scope& operator=(const wiring_edit_scope&) = delete;

 private:
  bool was_;
};


// The clean-up's counts that the whole-design check adds: the length and
// stub rule violations, the weak connections and the short mask edges.
int length_stub_check();
// The clean-up, a floor above, counts the length and delay rule violations
// through this; unset, none is counted.
void set_length_rule_counter(int (*count)());
// The weak connections of an IC design (flag 1: marked, 0: printed), counted
// by the clean-up a floor above through the hook; unset, none is found.
int report_weak_connections(bool flag);
void set_weak_connection_counter(int (*count)(bool mark));
// The short mask edges within the box on the layers of the range, marked
// and counted by the clean-up a floor above through the hook; unset, none
// is found.
int mask_edge_length_check(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first_layer, int last_layer);
// The wires that run against their terminals or do not reach them, counted
// by the clean-up a floor above through the hook; unset, none.
int count_incorrectly_connected_wires();
void set_wire_orientation_counter(int (*count)());
void set_mask_edge_checker(int (*check)(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first_layer,
                                        int last_layer));
// Fits the wire ends at a terminal after its wires changed: end extensions
// re-fitted and overhangs over narrower pads and wires shrunk (keep_ends 1
// only shrinks; rebuild first rebuilds the terminal's wire links).  The
// wiring clean-up, a floor above, does the work through the hook; unset,
// the ends stay as they are.
void adjust_wires_at_terminal(term_typ* term, int keep_ends, int rebuild);
// The clean-up hands over its adjuster and the reader of its
// "trim_extensions" switch, which the set command and the design's
// controls write.
void set_wire_end_adjuster(void (*adjust)(term_typ* term, int keep_ends, int rebuild), bool (*trim_on)());
// The router option "trim_extensions": the clean-up's switch once it is in,
// before that on unless the control is set to 0.
bool trim_extensions_on();
