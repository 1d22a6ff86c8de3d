/*
 * Copies, compares, overlays and frees rule records, keeps the design's templates and shared
 * rules, and works out which value applies to a net, wire or from-to. An overlay takes from the
 * source what differs from a reference record, by default the blank rule, so the rule merged last
 * wins. Equality and hashing both go through a flat word image of the record, which the
 * shared-rule table uses to pick a bucket and to confirm a match. The templates and that table are
 * process-wide and are put back by reset_rule_templates. The accessors at the end read the rule
 * levels directly instead of a merged rule, and let the more specific level win.
 */
#include "database/rule_record.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/rule_answer_epoch.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/testpoint_rules.h"
#include "database/rule_part_hooks.h"
#include "database/rules.h"
#include "runtime/hash_table.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"

namespace {
// One-shot switches: the next rule_typ::merge that gets past its null check obeys them and turns
// them off. Merges of layer sub-rules count as well, so a switch has to be set right before the
// merge it is meant for.
int via_given_once = 0;
int layer_given_once = 0;
}  // namespace

int use_via_given_once() { return via_given_once; }
void set_use_via_given_once(int on) { via_given_once = on; }
int use_layer_given_once() { return layer_given_once; }
void set_use_layer_given_once(int on) { layer_given_once = on; }

double clearance_scale_factor = 0.0;
double inter_layer_scale = 0.0;

namespace {

// Rule records come from this pool by placement new, so they go back through rule_typ::destroy and
// not through delete.
typed_pool& rule_pool() {
  static typed_pool* p = new typed_pool("rule_typ", sizeof(rule_typ), 512);
  return *p;
}
typed_pool& inter_layer_pool() {
  static typed_pool* p = new typed_pool("inter_layer_typ", sizeof(inter_layer_typ), 128);
  return *p;
}
typed_pool& time_window_pool() {
  static typed_pool* p = new typed_pool("time_window_typ", sizeof(time_window_typ), 64);
  return *p;
}

// The four template records are members here and not pool records. Their addresses hold for the
// whole process while their contents are assigned anew, and they must not be passed to
// rule_typ::destroy.
struct rule_templates {
  rule_typ blank;
  rule_typ pcb;
  rule_typ initial_pcb;
  rule_typ no_value;
  // The shared rules: the chain in creation order and their table.
  rule_typ* special_head = nullptr;
  rule_typ* special_tail = nullptr;
  // The bucket count is repeated as the modulo in special_bucket and in find_special_rule, so the
  // three have to change together.
  std::vector<std::vector<rule_typ*>> special_table = std::vector<std::vector<rule_typ*>>(127);
};

rule_templates& templates() {
  static rule_templates* t = new rule_templates;
  return *t;
}

// -- content -----------------------------------------------------------------------------

// The content of a record as 32-bit words, in field order; the chain link of
// the shared rules is left out.
struct content_words {
  // A rule takes 194 words and rule_typ::compare adds 2 for the chain link, so 320 leaves room.
  // Fields added to content_of have to stay within it, since add32 writes without counting against
  // the size.
  uint32_t words[320];
  int n = 0;
  void add32(uint32_t v) { words[n++] = v; }
  // The value is widened to 64 bits before the shift, because shifting a 32-bit uintptr_t by 32 is
  // undefined.
  void add_ptr(const void* p) {
    const auto v = reinterpret_cast<uintptr_t>(p);
    add32(static_cast<uint32_t>(v));
    add32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
  }
  // Takes the bit pattern, so the comparison is exact: 0.0 and -0.0 count as different here,
  // unlike in reals_differ.
  void add_double(double d) {
    uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    add32(static_cast<uint32_t>(v));
    add32(static_cast<uint32_t>(v >> 32));
  }
};

// A list's words: its content's hash when the rules floor reads lists,
// otherwise its address; a mark word keeps an empty list apart from a list
// whose hash is 0.
void add_list_words(content_words& w, const void* list, uint32_t (*hash)(const rule_typ*), const rule_typ* r) {
  // Every branch adds two words. That keeps the later fields at the same index in all records,
  // which the word-by-word comparisons rely on.
  if (!list) {
    w.add32(0);
    w.add32(0);
  } else if (hash) {
    w.add32(hash(r));
    w.add32(1);
  } else {
    w.add_ptr(list);
  }
}

void content_of(const rule_typ* r, content_words& w);
bool same_lists(const rule_typ* a, const rule_typ* b);

// The layer sub-rules' words: a copy of a rule copies its sub-rules (in
// the reverse order), so they count by layer and content whatever their
// order; a list holds one cell a layer.
uint32_t layer_rule_hash(const layer_rule_cell* c) {
  // A cell without a rule leaves the sum at 0. A cell with one adds 1 at the end, so a sub-rule
  // whose words happen to sum to 0 still differs from no rule at all.
  uint32_t sum = 0;
  if (c->rule) {
    content_words sub;
    content_of(c->rule, sub);
    for (int i = 0; i < sub.n; ++i) sum += sub.words[i];
    sum += 1u;
  }
  // The layer is mixed in so that the same sub-rule on two layers gives two different values. The
  // + 1 keeps layer 0 from multiplying to zero.
  return (static_cast<uint32_t>(c->layer) + 1u) * 0x9e3779b1u ^ sum;
}

void add_layer_rule_words(content_words& w, const layer_rule_cell* cells) {
  if (!cells) {
    w.add32(0);
    w.add32(0);
    return;
  }
  // Cells are added up, so a list for layers 1, 2 and a list for layers 2, 1 give the same hash.
  uint32_t hash = 0;
  for (const layer_rule_cell* c = cells; c; c = c->next) hash += layer_rule_hash(c);
  w.add32(hash);
  w.add32(1);
}

bool same_layer_rules(const layer_rule_cell* a, const layer_rule_cell* b) {
  // With equal counts and one cell a layer, looking up each cell of a in b is enough. Layers 1, 2
  // against 1, 3 have the same count and fail when layer 2 is not found.
  int na = 0, nb = 0;
  for (const layer_rule_cell* c = a; c; c = c->next) ++na;
  for (const layer_rule_cell* c = b; c; c = c->next) ++nb;
  if (na != nb) return false;
  for (const layer_rule_cell* c = a; c; c = c->next) {
    const layer_rule_cell* d = b;
    while (d && d->layer != c->layer) d = d->next;
    // The second test holds when exactly one of the two cells has no rule.
    if (!d || !c->rule != !d->rule) return false;
    // Goes back through same_content, so a sub-rule's own lists are compared in full too. The
    // pointer test before it saves that work when both cells share one record.
    if (c->rule && c->rule != d->rule && !rule_typ::same_content(c->rule, d->rule)) return false;
  }
  return true;
}

// The lists' full comparison, for two records whose words are equal (equal
// words only say the lists' hashes are equal).
bool same_lists(const rule_typ* a, const rule_typ* b) {
  // Lists with the same address are not looked into. A missing compare hook counts as equal, which
  // holds as long as its hash hook is missing too, because the addresses are then among the words
  // already compared. The hash and compare hooks of a list therefore have to be filled in
  // together.
  const rule_part_hooks& parts = rule_part_hook_table();
  if (a->hs_rule != b->hs_rule && parts.same_method_lists && !parts.same_method_lists(a, b)) return false;
  if (a->hs_prop != b->hs_prop && parts.same_prop_lists && !parts.same_prop_lists(a, b)) return false;
  if (a->layer_rules != b->layer_rules && !same_layer_rules(a->layer_rules, b->layer_rules)) return false;
  return true;
}

// Appends to w without resetting it, so a reused content_words needs n set to 0 first. The
// referenced lists and records count by address here: two rules with equal but separate
// parallel-segment lists are different. A field added to the rule record has to be added here too,
// or two rules that differ in that field alone would be taken for one shared rule.
void content_of(const rule_typ* r, content_words& w) {
  const void* refs[] = {r->use_via,          r->sd_strapping_vias, r->use_layer,
                        r->use_layerset,     r->spare_link,        r->parallel_segments, r->tandem_segments,
                        r->width_based_clear, r->shield_use_net,   r->shield_use_net2, r->use_array,
                        r->testpoint_rule,   r->inter_layer,
                        r->switch_table,       r->sample_window,     r->switch_window,   r->spiral_via,
                        r->staggered_via,    r->staired_via,       r->width_by_pin,    r->layer_rule,
                        r->region};
  for (const void* p : refs) w.add_ptr(p);
  add_layer_rule_words(w, r->layer_rules);
  // The high-speed lists by content: each merge leaves a copy of its own in
  // the merged rule, so their addresses never repeat.
  const rule_part_hooks& parts = rule_part_hook_table();
  add_list_words(w, r->hs_rule, parts.method_list_hash, r);
  add_list_words(w, r->hs_prop, parts.prop_list_hash, r);
  for (const auto& row : r->clearance)
    for (int32_t v : row) w.add32(static_cast<uint32_t>(v));
  w.add32(static_cast<uint32_t>(r->explicit_clearances));
  w.add32(static_cast<uint32_t>(r->explicit_clearances >> 32));
  w.add32(r->explicit_gaps);
  for (double d : {r->min_area, r->max_noise, r->length_factor, r->time_length_factor,
                   r->restricted_layer_length_factor, r->clock_frequency})
    w.add_double(d);
  for (int32_t v :
       {r->width, r->max_stub, r->spare_int1, r->spare_int2, r->accordion_gap, r->min_mask_edge_length, r->max_stagger,
        r->spare_int3, r->shield_gap, r->shield_width, r->shield_min_length, r->shield_min_separation,
        r->shield_tie_down_interval, r->tandem_shield_overhang, r->limit_fence, r->limit_gpath_outside,
        r->limit_inside, r->limit_way, r->sd_strapping, r->via_via_same_net, r->smd_via_same_net, r->pin_to_turn_gap,
        r->smd_to_turn_gap, r->buried_via_gap, r->antipad_gap, r->drill_gap, r->effective_via_length, r->via_oversize,
        r->add_diag_clear, r->saturation_length, r->max_taper_length, r->extend_via_array_max,
        r->extend_via_array_threshold2, r->extend_via_array_threshold, r->wave_type, r->layer_reach,
        r->wire_pin_clearance, r->via_pin_clearance})
    w.add32(static_cast<uint32_t>(v));
  for (int16_t v : {r->max_coupling_capacitance_ratio, r->parallel_angle, r->tandem_angle, r->spare_short,
                    r->stack_via_depth, r->track_id, r->impedance, r->max_total_vias, r->limit_vias, r->limit_bends,
                    r->limit_crossings, r->tandem_shield_depth})
    w.add32(static_cast<uint32_t>(static_cast<uint16_t>(v)));
  for (uint8_t v : {r->via_at_smd, r->shield, r->spare_byte1, r->spare_byte2, r->spare_byte3, r->priority,
                    r->stagger_array, r->tjunction, r->junction_type, r->reorder, r->power_fanout_order, r->daisy_type,
                    static_cast<uint8_t>(r->timing_severity), r->redundant_wiring})
    w.add32(v);
  w.add32(r->rule_flags);
}

// The hash of a content: the sum of its words.
uint32_t sum_of(const content_words& w) {
  // The sum wraps at 32 bits and ignores the position of a value: a width of 1 with a stub of 2
  // hashes like a width of 2 with a stub of 1. A matching hash therefore still needs the full
  // comparison.
  uint32_t sum = 0;
  for (int i = 0; i < w.n; ++i) sum += w.words[i];
  return sum;
}

// The tolerance is absolute: 1.0 and 1.0 + 1e-13 count as equal, so rounding noise in a source
// does not override the target.
bool reals_differ(double a, double b) { return std::fabs(a - b) > 1e-12; }

// Takes the source's value when it differs from the reference's.
template <typename T>
void take(T& target, const T& source, const T& reference) {
  // A source equal to the reference counts as "not given". With a reference of -1, a source of -1
  // leaves a target of 500 alone and a source of 300 replaces it. A source can therefore not put a
  // target back to the reference's own value.
  if (source != reference) target = source;
}
void take_real(double& target, double source, double reference) {
  if (reals_differ(source, reference)) target = source;
}
// Bits outside the mask stay the target's. With mask 0011, source 0110, reference 0000 and target
// 1001, the masked source 0010 differs from 0000, so the target becomes 1000 | 0010 = 1010.
void take_bits(uint32_t& target, uint32_t source, uint32_t reference, uint32_t mask) {
  if ((source & mask) != (reference & mask)) target = (target & ~mask) | (source & mask);
}

// Drops the entries of a coupled-segment list that are noise entries (weight
// above 0) or segment entries; the cells are freed.
void purge_segments(segment_rule_entry** list, bool noise) {
  // For weights 0.5, 0, 0.2, noise = true leaves the entry of weight 0, and noise = false leaves
  // the other two. After a removal list stays where it is, because it already leads to the next
  // entry.
  while (*list) {
    segment_rule_entry* e = *list;
    if ((e->weight > 0.0) == noise) {
      *list = e->next;
      delete e;
    } else {
      list = &e->next;
    }
  }
}

void free_segment_list(segment_rule_entry* e) {
  while (e) {
    segment_rule_entry* next = e->next;
    delete e;
    e = next;
  }
}

// Has to give the same bucket as the lookup in find_special_rule, which works it out from words it
// has already taken.
uint32_t special_bucket(const rule_typ* rule) { return rule_typ::content_hash(rule) % 127u; }

}  // namespace

// ---------------------------------------------------------------------------
// Small records

inter_layer_typ::inter_layer_typ() {
  for (auto& row : clearance)
    for (int32_t& v : row) v = -1;
}

inter_layer_typ* new_inter_layer() { return new (inter_layer_pool().alloc()) inter_layer_typ; }

void free_inter_layer(inter_layer_typ* record) {
  if (!record) return;
  record->~inter_layer_typ();
  inter_layer_pool().free(record);
}

time_window_typ* new_time_window() { return new (time_window_pool().alloc()) time_window_typ; }

void free_time_windows(time_window_typ* first) {
  while (first) {
    // Read first, because the record goes back to the pool on the next line.
    time_window_typ* next = first->next;
    time_window_pool().free(first);
    first = next;
  }
}

namespace {

typed_pool& via_pattern_pool() {
  static typed_pool* p = new typed_pool("via_pattern_typ", sizeof(via_pattern_typ), 128, true);
  return *p;
}

}  // namespace

via_pattern_typ* new_via_pattern(const via_pattern_typ* source) {
  auto* p = new (via_pattern_pool().alloc()) via_pattern_typ;
  if (source) *p = *source;
  return p;
}

void free_via_pattern(via_pattern_typ* pattern) {
  if (pattern) via_pattern_pool().free(pattern);
}

segment_rule_entry* new_segment_rule_entry() { return new segment_rule_entry; }

segment_rule_entry* copy_segment_list(const segment_rule_entry* first) {
  segment_rule_entry* head = nullptr;
  segment_rule_entry** tail = &head;
  for (const segment_rule_entry* e = first; e; e = e->next) {
    // The copied entry brings the source's next pointer along. It is cleared before linking, so
    // the copy never leads into the source list, and the order of the entries is kept.
    auto* c = new segment_rule_entry(*e);
    c->next = nullptr;
    *tail = c;
    tail = &c->next;
  }
  return head;
}

// Turns list pointers that are shared with another rule into copies of this rule's own. The old
// pointers are overwritten and not freed, so a second call on the same rule would lose the first
// copies.
void own_segment_lists(rule_typ* rule) {
  if (!rule) return;
  // The layer sub-rules of a copy own their lists already (the layer-rule
  // list is copied with its sub-rules' lists): copying them again would
  // lose those copies.
  rule->parallel_segments = copy_segment_list(rule->parallel_segments);
  rule->tandem_segments = copy_segment_list(rule->tandem_segments);
}

// A plain clone shares its two coupled-segment lists with the template. The result here owns its
// lists and has to go through destroy_owning_rule, since rule_typ::destroy leaves the lists of the
// record it is given allocated.
rule_typ* clone_owning_rule(const rule_typ* tmpl) {
  rule_typ* r = rule_typ::clone(tmpl);
  r->parallel_segments = copy_segment_list(r->parallel_segments);
  r->tandem_segments = copy_segment_list(r->tandem_segments);
  return r;
}

void destroy_owning_rule(rule_typ* rule) {
  if (!rule) return;
  // Has to come first: destroy does not free these two lists, and after it the record is back in
  // the pool and can no longer be read.
  rule_typ::free_segment_lists(rule);
  rule_typ::destroy(rule);  // the layer sub-rules free their own lists
}

// ---------------------------------------------------------------------------
// The record

rule_typ::rule_typ() {
  for (auto& row : clearance)
    for (int32_t& v : row) v = kUnset;
}

bool rule_typ::sameValues(const rule_typ& other) const { return same_content(this, &other); }

// Merges against the blank rule and leaves the marks of explicitly given clearances and gaps as
// they are.
void rule_typ::merge(const rule_typ& other) { merge(this, &other, &default_rule(), false); }

rule_typ* rule_typ::allocate() { return new (rule_pool().alloc()) rule_typ; }

// A null source gives a copy of the blank rule. The clone has its own layer sub-rules and
// test-point part, and its high-speed lists are built by the copy hooks. Its other pointers, the
// coupled-segment lists among them, are the source's.
rule_typ* rule_typ::clone(const rule_typ* source) {
  rule_typ* r = allocate();
  copy_deep(r, source ? source : &default_rule());
  return r;
}

void rule_typ::copy(rule_typ* target, const rule_typ* source) {
  if (target && source && target != source) *target = *source;
}

// Parts the target owned before are overwritten without being freed, so the target has to be a
// fresh record or one that rule_typ::clear has emptied.
void rule_typ::copy_deep(rule_typ* target, const rule_typ* source) {
  if (!target || !source) return;
  copy(target, source);
  // The owned parts become the target's own copies.
  target->layer_rules = merge_layer_rule_lists(nullptr, source->layer_rules);
  // The plain copy left the source's list pointers here. The copy hooks append to the target's
  // list, so it has to start empty or they would add to the source's.
  target->hs_prop = nullptr;
  target->hs_rule = nullptr;
  const rule_part_hooks& parts = rule_part_hook_table();
  if (parts.copy_prop_list) parts.copy_prop_list(target, source);
  if (parts.copy_method_list) parts.copy_method_list(target, source);
  if (source->testpoint_rule)
    target->testpoint_rule = new_testpoint_rule(static_cast<const testpoint_rule_typ*>(source->testpoint_rule));
}

// Lets go of the owned parts and leaves the plain values standing. The record's own
// coupled-segment lists are not touched, because a clone shares them with its source; only those
// of the layer sub-rules are freed.
void rule_typ::clear(rule_typ* rule) {
  if (!rule) return;
  for (layer_rule_cell* c = rule->layer_rules; c;) {
    layer_rule_cell* next = c->next;
    if (c->rule) {
      // A sub-rule owns its coupled-segment lists and destroy does not free them, so they go just
      // before it.
      free_segment_lists(c->rule);
      destroy(c->rule);
    }
    delete c;
    c = next;
  }
  rule->layer_rules = nullptr;
  free_testpoint_rule(static_cast<testpoint_rule_typ*>(rule->testpoint_rule));
  rule->testpoint_rule = nullptr;
  // A list shared with the rule this one was copied from stays with it.
  const rule_part_hooks& parts = rule_part_hook_table();
  if (parts.clear_method_list) parts.clear_method_list(rule);
  if (parts.clear_prop_list) parts.clear_prop_list(rule);
}

void rule_typ::destroy(rule_typ* rule) {
  if (!rule) return;
  clear(rule);
  // The record was made by placement new in pool memory, so its destructor is called by hand
  // before the memory goes back.
  rule->~rule_typ();
  rule_pool().free(rule);
}

void rule_typ::free_segment_lists(rule_typ* rule) {
  if (!rule) return;
  free_segment_list(rule->parallel_segments);
  free_segment_list(rule->tandem_segments);
  rule->parallel_segments = rule->tandem_segments = nullptr;
}

// The first differing word decides, read as unsigned, so a field of -1 sorts above one of 5.
// Addresses are among the words, so the order holds within one run and fits grouping equal rules,
// not ordering output.
int rule_typ::compare(const rule_typ* a, const rule_typ* b) {
  content_words wa, wb;
  content_of(a, wa);
  content_of(b, wb);
  // The chain link counts in a plain comparison.
  wa.add_ptr(a->special_next);
  wb.add_ptr(b->special_next);
  for (int i = 0; i < wa.n; ++i)
    if (wa.words[i] != wb.words[i]) return wa.words[i] < wb.words[i] ? -1 : 1;
  if (!same_lists(a, b)) return a < b ? -1 : 1;  // lists apart in content alone
  return 0;
}

uint32_t rule_typ::content_hash(const rule_typ* rule) {
  content_words w;
  content_of(rule, w);
  return sum_of(w);
}

bool rule_typ::same_content(const rule_typ* a, const rule_typ* b) {
  content_words wa, wb;
  content_of(a, wa);
  content_of(b, wb);
  // Both records give the same number of words, so wa.n serves for both. same_lists has to follow,
  // because the words hold hashes of the layer and high-speed lists and two different lists can
  // share a hash.
  return std::memcmp(wa.words, wb.words, sizeof(uint32_t) * static_cast<size_t>(wa.n)) == 0 && same_lists(a, b);
}

void rule_typ::merge_clearances(rule_typ* target, const rule_typ* source, const rule_typ* reference,
                                bool explicit_set) {
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      // One bit a cell, row by row: for i = 2 and j = 3, bit_ij is bit 19 and bit_ji is bit 26.
      const uint64_t bit_ij = 1ull << (i * 8 + j), bit_ji = 1ull << (j * 8 + i);
      if (source->clearance[i][j] != reference->clearance[i][j]) {
        target->clearance[i][j] = source->clearance[i][j];
        // The mirror cell is taken along with the cell, so a pair given in one order is also found
        // in the other.
        target->clearance[j][i] = source->clearance[j][i];
        if (explicit_set) target->explicit_clearances |= bit_ij | bit_ji;
      } else if (explicit_set) {
        // With explicit_set a cell the source does not give loses its mark while the target's
        // value stays, so the marks tell what this source gave and not what earlier ones did.
        target->explicit_clearances &= ~bit_ij;
      }
    }
  take(target->width_based_clear, source->width_based_clear, reference->width_based_clear);
  struct gap {
    int32_t rule_typ::*field;
    // The bit in explicit_gaps: smd_via_same_net sets the value 2 and drill_gap the value 128. The
    // numbers 1 to 7 just fit the byte, and bit 0 is left alone here.
    int bit;
  };
  static const gap kGaps[] = {{&rule_typ::smd_via_same_net, 1}, {&rule_typ::via_via_same_net, 2},
                              {&rule_typ::pin_to_turn_gap, 3},  {&rule_typ::smd_to_turn_gap, 4},
                              {&rule_typ::antipad_gap, 5},      {&rule_typ::buried_via_gap, 6},
                              {&rule_typ::drill_gap, 7}};
  for (const gap& g : kGaps) {
    const bool differs = source->*g.field != reference->*g.field;
    if (differs) target->*g.field = source->*g.field;
    if (explicit_set) {
      if (differs) target->explicit_gaps = static_cast<uint8_t>(target->explicit_gaps | (1u << g.bit));
      else target->explicit_gaps = static_cast<uint8_t>(target->explicit_gaps & ~(1u << g.bit));
    }
  }
}

// Lays s over t and returns t; a null s changes nothing, and a null ref means the blank rule.
// Pointers taken from s are shared, not copied, so the caller has to know who frees them. The
// layer_rules and testpoint_rule parts are not merged: the sub-rules go through
// merge_layer_rule_lists. The order matters where an "off" mark or a one-shot switch acts on what
// a later line would otherwise keep.
rule_typ* rule_typ::merge(rule_typ* t, const rule_typ* s, const rule_typ* ref, bool explicit_set) {
  namespace b = rule_flag_bits;
  if (!t || !s) return t;
  if (!ref) ref = &default_rule();
  // Coupled segments: an "off" of the source purges the target's entries.
  if (s->rule_flags & (b::kParallelNoiseOff | b::kParallelSegmentOff)) {
    // With either mark set the source's own parallel list is not taken. The target keeps the kind
    // that was not switched off: entries of weight 0.5 and 0 under kParallelNoiseOff leave the one
    // of weight 0.
    if (s->rule_flags & b::kParallelNoiseOff) purge_segments(&t->parallel_segments, true);
    if (s->rule_flags & b::kParallelSegmentOff) purge_segments(&t->parallel_segments, false);
  } else {
    take(t->parallel_segments, s->parallel_segments, ref->parallel_segments);
  }
  if (s->rule_flags & b::kTandemNoiseOff) purge_segments(&t->tandem_segments, true);
  if (s->rule_flags & b::kTandemSegmentOff) purge_segments(&t->tandem_segments, false);
  take(t->tandem_segments, s->tandem_segments, ref->tandem_segments);
  // Windows.
  if (s->rule_flags & b::kSampleWindowOff) {
    free_time_windows(t->sample_window);
    t->sample_window = nullptr;
  }
  if (s->rule_flags & b::kSwitchWindowOff) {
    free_time_windows(t->switch_window);
    t->switch_window = nullptr;
  }
  // Comes after the "off" marks above, so a source that carries both a mark and windows ends with
  // its own windows in place.
  take(t->sample_window, s->sample_window, ref->sample_window);
  take(t->switch_window, s->switch_window, ref->switch_window);
  // The other way round from the fields around it: a target that already has an inter-layer record
  // keeps it.
  if (s->inter_layer != ref->inter_layer && !t->inter_layer) t->inter_layer = s->inter_layer;
  // Strapping: the amount, its vias and its unit go together.
  if (s->sd_strapping != ref->sd_strapping || s->sd_strapping_vias != ref->sd_strapping_vias ||
      (s->rule_flags & b::kStrappingByCut) != (ref->rule_flags & b::kStrappingByCut)) {
    // A difference in one of the three takes all three. Otherwise the source's amount could be
    // read in the unit, or with the vias, of the level below.
    t->sd_strapping = s->sd_strapping;
    t->sd_strapping_vias = s->sd_strapping_vias;
    t->rule_flags = (t->rule_flags & ~b::kStrappingByCut) | (s->rule_flags & b::kStrappingByCut);
  }
  // Plain references and values.
  take(t->spare_link, s->spare_link, ref->spare_link);
  take(t->use_array, s->use_array, ref->use_array);
  take(t->switch_table, s->switch_table, ref->switch_table);
  take(t->spiral_via, s->spiral_via, ref->spiral_via);
  take(t->staggered_via, s->staggered_via, ref->staggered_via);
  take(t->staired_via, s->staired_via, ref->staired_via);
  take(t->width_by_pin, s->width_by_pin, ref->width_by_pin);
  take_real(t->min_area, s->min_area, ref->min_area);
  take_real(t->length_factor, s->length_factor, ref->length_factor);
  take_real(t->time_length_factor, s->time_length_factor, ref->time_length_factor);
  take_real(t->restricted_layer_length_factor, s->restricted_layer_length_factor, ref->restricted_layer_length_factor);
  take_real(t->clock_frequency, s->clock_frequency, ref->clock_frequency);
  if (s->max_noise != ref->max_noise) t->max_noise = s->max_noise;
  for (int32_t rule_typ::*f :
       {&rule_typ::width, &rule_typ::max_stub, &rule_typ::spare_int1, &rule_typ::spare_int2, &rule_typ::accordion_gap,
        &rule_typ::min_mask_edge_length, &rule_typ::max_stagger, &rule_typ::spare_int3, &rule_typ::shield_gap,
        &rule_typ::shield_width, &rule_typ::shield_min_length, &rule_typ::shield_min_separation,
        &rule_typ::shield_tie_down_interval, &rule_typ::tandem_shield_overhang, &rule_typ::limit_gpath_outside,
        &rule_typ::effective_via_length, &rule_typ::via_oversize, &rule_typ::add_diag_clear,
        &rule_typ::saturation_length, &rule_typ::max_taper_length, &rule_typ::extend_via_array_max,
        &rule_typ::extend_via_array_threshold2, &rule_typ::extend_via_array_threshold, &rule_typ::wave_type,
        &rule_typ::layer_reach, &rule_typ::wire_pin_clearance, &rule_typ::via_pin_clearance})
    take(t->*f, s->*f, ref->*f);
  for (int16_t rule_typ::*f : {&rule_typ::max_coupling_capacitance_ratio, &rule_typ::parallel_angle,
                               &rule_typ::tandem_angle, &rule_typ::spare_short, &rule_typ::stack_via_depth,
                               &rule_typ::track_id, &rule_typ::impedance, &rule_typ::tandem_shield_depth})
    take(t->*f, s->*f, ref->*f);
  for (uint8_t rule_typ::*f : {&rule_typ::via_at_smd, &rule_typ::stagger_array, &rule_typ::tjunction,
                               &rule_typ::junction_type, &rule_typ::reorder, &rule_typ::power_fanout_order,
                               &rule_typ::daisy_type, &rule_typ::redundant_wiring})
    take(t->*f, s->*f, ref->*f);
  take(t->layer_rule, s->layer_rule, ref->layer_rule);
  take(t->region, s->region, ref->region);
  // Flag groups, each taken as a whole when it differs; the width-by-pin
  // switch goes with the tables taken above.
  for (uint32_t mask : {b::kStackViaMask, b::kSingleViaOnPin, b::kViaOversizeOff | b::kViaOversizeOn, b::kTemplate,
                        b::kShieldLoopMask, b::kDeferShieldMask, b::kLayerWidthTables})
    take_bits(t->rule_flags, s->rule_flags, ref->rule_flags, mask);
  // The given mark decides here and not a comparison with the reference, so a source that asks for
  // neither direction clears both bits in the target.
  if (s->rule_flags & b::kTaperGiven)
    t->rule_flags = (t->rule_flags & ~(b::kTaperUp | b::kTaperDown)) | (s->rule_flags & (b::kTaperUp | b::kTaperDown));
  if (s->rule_flags & b::kScalingGiven) {
    take_bits(t->rule_flags, s->rule_flags, ref->rule_flags, b::kScaleUp | b::kScaleDown);
    // The mark is set even when the scale bits equal the reference's, so that a later merge with
    // this target as its source passes the scaling on.
    t->rule_flags |= b::kScalingGiven;
  }
  // The circuit part: vias and layers to use, shielding, priority, severity.
  if (use_via_given_once()) {
    // Taken without the comparison, so a source without vias empties the target's list, which the
    // take below cannot do.
    t->use_via = s->use_via;
    set_use_via_given_once(0);
  } else {
    take(t->use_via, s->use_via, ref->use_via);
  }
  if (use_layer_given_once()) {
    t->use_layer = s->use_layer;
    t->use_layerset = s->use_layerset;
    // The exclusive flag says how the layer sets are to be read, so it comes from the same rule as
    // the sets.
    t->rule_flags = (t->rule_flags & ~b::kExclusiveLayerSets) | (s->rule_flags & b::kExclusiveLayerSets);
    set_use_layer_given_once(0);
  } else {
    take(t->use_layer, s->use_layer, ref->use_layer);
    take(t->use_layerset, s->use_layerset, ref->use_layerset);
  }
  take(t->shield_use_net, s->shield_use_net, ref->shield_use_net);
  take(t->shield_use_net2, s->shield_use_net2, ref->shield_use_net2);
  if (s->shield != ref->shield) {
    // A change of the shield setting brings both nets along even when they are null. Otherwise the
    // target would keep the shield nets that belonged to its old setting.
    t->shield = s->shield;
    t->shield_use_net = s->shield_use_net;
    t->shield_use_net2 = s->shield_use_net2;
  }
  take(t->priority, s->priority, ref->priority);
  for (uint8_t rule_typ::*f : {&rule_typ::spare_byte1, &rule_typ::spare_byte2, &rule_typ::spare_byte3})
    take(t->*f, s->*f, ref->*f);
  take(t->timing_severity, s->timing_severity, ref->timing_severity);
  merge_clearances(t, s, ref, explicit_set);
  for (int16_t rule_typ::*f :
       {&rule_typ::max_total_vias, &rule_typ::limit_vias, &rule_typ::limit_bends, &rule_typ::limit_crossings})
    take(t->*f, s->*f, ref->*f);
  for (int32_t rule_typ::*f : {&rule_typ::limit_inside, &rule_typ::limit_fence, &rule_typ::limit_way})
    take(t->*f, s->*f, ref->*f);
  // High-speed properties and method rules: the source's entries win, the
  // target keeps the rest (a shared list is copied before it changes).
  const rule_part_hooks& parts = rule_part_hook_table();
  // The overlay hooks change the target's lists entry by entry, unlike the pointer fields above,
  // where the source's list replaces the target's as a whole.
  if (s->hs_prop != ref->hs_prop && parts.overlay_prop_list) parts.overlay_prop_list(t, s);
  if (s->hs_rule != ref->hs_rule && parts.overlay_method_list) parts.overlay_method_list(t, s);
  return t;
}

// ---------------------------------------------------------------------------
// Templates

const rule_typ& default_rule() { return templates().blank; }
rule_typ& design_default_rule() { return templates().pcb; }
const rule_typ& get_initial_pcb_rule() { return templates().initial_pcb; }
const rule_typ& no_value_rule() { return templates().no_value; }

void reset_no_value_rule() {
  rule_typ& n = templates().no_value;
  n = rule_typ();
  // Every field zero unless named below.
  n.width = 0;
  n.shield_gap = n.shield_width = n.shield_min_length = n.shield_min_separation = 0;
  n.shield_tie_down_interval = n.tandem_shield_overhang = 0;
  n.effective_via_length = n.add_diag_clear = 0;
  n.extend_via_array_max = n.extend_via_array_threshold = 0;
  n.length_factor = n.time_length_factor = n.restricted_layer_length_factor = n.clock_frequency = 0.0;
  n.max_coupling_capacitance_ratio = n.spare_short = n.stack_via_depth = n.tandem_shield_depth = 0;
  n.timing_severity = 0;
  // Negative, so the accessors that test for >= 0 pass over a field holding it as "not given".
  constexpr int32_t kNone = -2147483647;
  for (int32_t rule_typ::*f :
       {&rule_typ::max_stub, &rule_typ::accordion_gap, &rule_typ::min_mask_edge_length, &rule_typ::max_stagger,
        &rule_typ::limit_fence, &rule_typ::limit_gpath_outside, &rule_typ::limit_inside, &rule_typ::limit_way,
        &rule_typ::sd_strapping, &rule_typ::via_via_same_net, &rule_typ::smd_via_same_net, &rule_typ::pin_to_turn_gap,
        &rule_typ::smd_to_turn_gap, &rule_typ::buried_via_gap, &rule_typ::antipad_gap, &rule_typ::drill_gap,
        &rule_typ::saturation_length})
    n.*f = kNone;
  set_blank_clearances(&n, kNone);
  for (int16_t rule_typ::*f : {&rule_typ::impedance, &rule_typ::max_total_vias, &rule_typ::limit_vias,
                               &rule_typ::limit_bends, &rule_typ::limit_crossings})
    n.*f = -32767;
  n.max_noise = -2147483647.0;
  n.via_at_smd = via_at_smd_bits::kUnset;
  n.rule_flags = rule_flag_bits::kTemplate | (7u << rule_flag_bits::kStackViaShift);
  n.redundant_wiring = 0;
}

void reset_rule_templates() {
  rule_templates& t = templates();
  // The chain and the table hold the same records and have to be emptied together. A record left
  // in the table could be handed out by find_special_rule for the next design.
  t.special_head = t.special_tail = nullptr;
  for (auto& bucket : t.special_table) bucket.clear();
  rule_typ& p = t.pcb;
  // The PCB rule owns its test-point part; the other fields are values.
  free_testpoint_rule(static_cast<testpoint_rule_typ*>(p.testpoint_rule));
  p = rule_typ();
  // The PCB defaults.
  set_blank_clearances(&p, 0);
  // Row 7 and column 7 become -1, which leaves the other 49 cells at 0.
  for (int i = 0; i < 8; ++i) p.clearance[7][i] = p.clearance[i][7] = -1;
  p.width = 0;
  p.tjunction = p.junction_type = p.reorder = 1;
  p.max_total_vias = p.limit_vias = p.limit_bends = p.limit_crossings = 255;
  p.redundant_wiring = 1;
  p.priority = 10;
  p.length_factor = p.restricted_layer_length_factor = p.clock_frequency = 0.0;
  p.max_coupling_capacitance_ratio = 0;
  p.via_at_smd = is_ic_mode() ? 1 : 0;
  p.rule_flags = rule_flag_bits::kTemplate | rule_flag_bits::kTaperDown;
  // A copy of the defaults as they stand at this point; later changes of the PCB rule do not reach
  // it.
  t.initial_pcb = p;
  t.blank = rule_typ();
  // The PCB rule is a member of the templates, so this pointer and design_default_rule() lead to
  // the same record and a write through one is seen through the other.
  pcb_design_rule = &p;
  // A shield of the last design must not switch the next one's shield sizes on.
  rule_mask &= ~rule_mask_bits::kShielding;
  rules_stale_flag = true;
}

rule_typ* clone_rule(const rule_typ* tmpl) { return rule_typ::clone(tmpl); }
void destroy_rule(rule_typ* rule) { rule_typ::destroy(rule); }

// New cells go in at the head: source layers 1, 2 laid into an empty list come out as 2, 1. The
// head can change, so the caller has to store the returned pointer. Each new cell starts from a
// clone of the blank rule, and the source's values are then merged over it.
layer_rule_cell* merge_layer_rule_lists(layer_rule_cell* target, const layer_rule_cell* source) {
  for (const layer_rule_cell* s = source; s; s = s->next) {
    layer_rule_cell* c = target;
    while (c && c->layer != s->layer) c = c->next;
    if (!c) {
      c = new layer_rule_cell;
      c->layer = s->layer;
      c->rule = rule_typ::clone(nullptr);
      c->next = target;
      target = c;
    }
    // The cell itself stays even when the source has no rule for it, and then holds a blank rule
    // if it is new.
    if (!s->rule) continue;
    // A list the source gives takes the place of the cell's own, which
    // goes with it (a list purged by an "off" mark stays the cell's).
    namespace b = rule_flag_bits;
    segment_rule_entry*& own_parallel = c->rule->parallel_segments;
    if (s->rule->parallel_segments && own_parallel != s->rule->parallel_segments &&
        !(s->rule->rule_flags & (b::kParallelNoiseOff | b::kParallelSegmentOff))) {
      free_segment_list(own_parallel);
      own_parallel = nullptr;
    }
    segment_rule_entry*& own_tandem = c->rule->tandem_segments;
    if (s->rule->tandem_segments && own_tandem != s->rule->tandem_segments) {
      // The merge below would overwrite this pointer, so the old list has to be freed first. A
      // list the source does not give stays.
      free_segment_list(own_tandem);
      own_tandem = nullptr;
    }
    rule_typ::merge(c->rule, s->rule, &default_rule(), false);
    // Sub-rules free their coupled-segment lists with them: a list taken
    // from the source becomes the cell's own copy, or both would free it.
    if (c->rule->parallel_segments && c->rule->parallel_segments == s->rule->parallel_segments)
      c->rule->parallel_segments = copy_segment_list(s->rule->parallel_segments);
    if (c->rule->tandem_segments && c->rule->tandem_segments == s->rule->tandem_segments)
      c->rule->tandem_segments = copy_segment_list(s->rule->tandem_segments);
  }
  return target;
}

// Lays the sub-rule of one layer over the target and stops at the first cell with a rule. Without
// a cell for that layer the target stays as it is.
void merge_object_layer_rule(rule_typ* target, const layer_rule_cell* list, int layer) {
  if (!target) return;
  for (; list; list = list->next)
    if (list->layer == layer && list->rule) {
      rule_typ::merge(target, list->rule, &default_rule(), false);
      return;
    }
}

const char* rule_object_word(int code) {
  switch (code) {
    case RULE_PIN: return "pin";
    case RULE_WIRE: return "wire";
    case RULE_VIA: return "via";
    case RULE_SMD: return "smd";
    case RULE_AREA: return "area";
    case RULE_TEST: return "test";
    default: return "???";
  }
}

void set_blank_clearances(rule_typ* rule, int32_t value) {
  for (auto& row : rule->clearance)
    for (int32_t& v : row) v = value;
}

void copy_wire_kind_to_kind1(int32_t m[8][8]) {
  for (int i = 0; i < 8; ++i) {
    m[1][i] = m[RULE_WIRE][i];
    m[i][1] = m[i][RULE_WIRE];
  }
  // The loop leaves a wire-to-kind-1 value in this cell, so the wire-to-wire value is put in last.
  m[1][1] = m[RULE_WIRE][RULE_WIRE];
}
void copy_wire_kind_to_kind1(rule_typ* rule) { copy_wire_kind_to_kind1(rule->clearance); }
void copy_wire_kind_to_kind1(inter_layer_typ* record) { copy_wire_kind_to_kind1(record->clearance); }

void copy_clearances_to_inter_layer(inter_layer_typ* record, const rule_typ* rule) {
  // The values are scaled on the way, so the record holds scaled clearances while the rule keeps
  // its own.
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) record->clearance[i][j] = scaled(rule->clearance[i][j]);
}

// ---------------------------------------------------------------------------
// Shared rules

rule_typ* find_special_rule(const rule_typ* rule) { return find_special_rule(rule, nullptr, nullptr); }

rule_typ* find_special_rule(const rule_typ* rule, const rule_typ* plain, bool* is_plain) {
  // The rule's content is taken once, for the comparison with the plain
  // rule, for its bucket and for every record of the bucket it is compared
  // with: a load asks this for each wire with a rule of its own, and taking
  // the content is the whole cost.
  content_words asked, held;
  content_of(rule, asked);
  if (is_plain) *is_plain = false;
  if (plain) {
    content_of(plain, held);
    if (std::memcmp(asked.words, held.words, sizeof(uint32_t) * static_cast<size_t>(asked.n)) == 0 &&
        same_lists(rule, plain)) {
      // A null result has two meanings: equal to the plain rule, or no shared rule yet. A caller
      // that passes plain has to look at is_plain to tell them apart.
      if (is_plain) *is_plain = true;
      return nullptr;
    }
  }
  // Repeats the modulo of special_bucket on the words taken above. With another one, rules added
  // earlier would not be found again.
  for (rule_typ* r : templates().special_table[sum_of(asked) % 127u]) {
    // content_of appends, and held still contains the words of the plain rule or of the last
    // record. Without the reset this record's words would land behind them and the comparison
    // would read the old ones.
    held.n = 0;
    content_of(r, held);
    if (std::memcmp(asked.words, held.words, sizeof(uint32_t) * static_cast<size_t>(asked.n)) == 0 &&
        same_lists(rule, r))
      return r;
  }
  return nullptr;
}

// Does not look for an equal rule, so the caller asks find_special_rule first or the table gets
// the same content twice. The clone shares the coupled-segment lists of the rule it is made from,
// so those have to last as long as the shared rule.
rule_typ* add_special_rule(const rule_typ* rule) {
  rule_templates& t = templates();
  rule_typ* r = rule_typ::clone(rule);
  // The clone copied the source's chain link, which would tie a foreign tail to the end of the
  // chain.
  r->special_next = nullptr;
  if (t.special_tail) t.special_tail->special_next = r;
  else t.special_head = r;
  t.special_tail = r;
  // The clone's layer sub-rules stand in reverse order, which does not move it to another bucket
  // because their hashes are added up.
  t.special_table[special_bucket(r)].push_back(r);
  return r;
}

int count_special_rules() {
  int n = 0;
  for (rule_typ* r = templates().special_head; r; r = r->special_next) ++n;
  if (log_level > 1) out_printf("## %d Special rules defined.\n", n);
  return n;
}

// ---------------------------------------------------------------------------
// The rule cache and the clearance scale

uint64_t rule_changes_so_far = 0;
uint64_t rule_answer_epoch = 0;

// The flag marks the compiled rules as out of date. The two counters just grow, so whoever
// remembered an answer along with a count can see that it has aged, even after the flag is
// cleared.
void invalidate_rule_cache() {
  rules_stale_flag = true;
  ++rule_changes_so_far;
  ++rule_answer_epoch;
}
bool rule_cache_stale() { return rules_stale_flag; }

void set_clearance_scale(double factor) {
  // The factors are compared exactly. Setting the same one again leaves the epoch alone, so
  // remembered clearance answers survive.
  if (factor == clearance_scale_factor) return;
  clearance_scale_factor = factor;
  // Counts up the epoch without setting the stale flag, unlike invalidate_rule_cache.
  ++rule_answer_epoch;
}


// ---------------------------------------------------------------------------
// Precedence accessors

namespace {

const rule_typ& pcb() { return design_default_rule(); }
const rule_typ* class_of(const net_typ* net) { return net ? net->class_rule : nullptr; }
const rule_typ* own_of(const net_typ* net) { return net ? net->own_rule : nullptr; }
const net_typ* wire_net(const wire_typ* wire) { return wire ? wire->net() : nullptr; }
// A from-to with a fromto_rule is read through that rule alone: a value missing there is not
// looked for in own_rule.
const rule_typ* fromto_own(const guide_typ* g) { return g ? (g->fromto_rule ? g->fromto_rule : g->own_rule) : nullptr; }

// The last level in PCB, class, net order whose byte is non-zero.
uint8_t net_byte(const net_typ* net, uint8_t rule_typ::*field) {
  // Zero means "not given": PCB 1, class 2 and net 0 give 2. A net can therefore not switch a
  // class's value back to 0.
  uint8_t v = pcb().*field;
  for (const rule_typ* r : {class_of(net), own_of(net)})
    if (r && r->*field) v = r->*field;
  return v;
}

}  // namespace

int net_tjunction_mode(const net_typ* net, bool order_check) {
  if (!net) return pcb().tjunction;
  // Bit 3 of the net's flag word asks for no T-junctions while ordering.
  if (order_check && (net->flags & (1u << 3))) return 2;
  return net_byte(net, &rule_typ::tjunction);
}

int net_tjunction_setting(const net_typ* net) { return net_tjunction_mode(net, true); }
int net_junction_kind(const net_typ* net) { return net_byte(net, &rule_typ::junction_type); }

int wire_level_tjunction(const wire_typ* wire) {
  if (!wire) return 0;
  // Group first and wire second, so the wire's own rule wins. 0 means that neither level gives a
  // mode; the net's levels are not asked here.
  int v = 0;
  for (const rule_typ* r : {static_cast<const rule_typ*>(wire->groupRule()), static_cast<const rule_typ*>(wire->own_rule)})
    if (r && r->tjunction) v = r->tjunction;
  return v;
}

int net_reorder_kind(const net_typ* net) {
  if (!net) return pcb().reorder;
  // A power net gives 0 whatever its rules hold.
  if (net->isPower()) return 0;
  return net_byte(net, &rule_typ::reorder);
}

int net_power_fanout_order(const net_typ* net) { return net_byte(net, &rule_typ::power_fanout_order); }

int32_t net_saturation_length(const net_typ* net) {
  if (!net || net->isPower()) return -1;
  // A negative PCB value is turned into -1, so callers see one value for "none". In the class and
  // the net a 0 counts as given and replaces the PCB's value.
  int32_t v = pcb().saturation_length < 0 ? -1 : pcb().saturation_length;
  for (const rule_typ* r : {class_of(net), own_of(net)})
    if (r && r->saturation_length >= 0) v = r->saturation_length;
  return v;
}

double net_max_noise(const net_typ* net) {
  if (!net || net->isPower()) return 0.0;
  // Runs from the net to the class and stops at the first value given, where 0.0 counts. At the
  // PCB level 0.0 does not count and gives -1.0, while 0.0 is also the answer for power nets and
  // for no net.
  for (const rule_typ* r : {own_of(net), class_of(net)})
    if (r && r->max_noise >= 0.0) return r->max_noise;
  return pcb().max_noise > 0.0 ? pcb().max_noise : -1.0;
}

const time_window_typ* net_coupling_windows(const net_typ* net, bool sample) {
  // The windows come from one level as a whole; those of the net and of its class are not joined.
  for (const rule_typ* r : {own_of(net), class_of(net)})
    if (const time_window_typ* w = r ? (sample ? r->sample_window : r->switch_window) : nullptr) return w;
  return nullptr;
}

int32_t wire_rule_int(const wire_typ* wire) {
  const net_typ* net = wire_net(wire);
  if (!wire || (net && net->isPower())) return 0;
  // The value is the maximum stub. Later levels overwrite earlier ones, so the wire's own rule
  // wins over the net's, and a 0 there counts as given.
  int32_t v = pcb().max_stub;
  for (const rule_typ* r : {class_of(net), own_of(net), static_cast<const rule_typ*>(wire->own_rule)})
    if (r && r->max_stub >= 0) v = r->max_stub;
  return v;
}

void fromto_max_stub(const guide_typ* fromto, int32_t* min, int32_t* max) {
  *min = -1;
  *max = -1;
  const net_typ* net = fromto ? guide_net(fromto) : nullptr;
  // Both results already hold -1 here, so that is what the caller gets for a power net.
  if (net && net->isPower()) return;
  int32_t v = pcb().max_stub;
  for (const rule_typ* r : {class_of(net), own_of(net), fromto_own(fromto)})
    if (r && r->max_stub >= 0) v = r->max_stub;
  *max = v;
}

void fromto_stub_window(const guide_typ* fromto, int32_t* min, int32_t* max) {
  fromto_max_stub(fromto, min, max);
  if (!fromto || !fromto->from || !fromto->to || (fromto->flags & (1u << 3))) return;
  // Half the distance along x plus y: from (0, 0) to (300, 100) it is (300 + 100) / 2 = 200, so a
  // maximum of 500 comes down to 200 and one of 150 stays. The coordinates are widened before the
  // subtraction so that far apart points do not overflow.
  const int64_t half = (std::llabs(static_cast<long long>(fromto->from->x) - fromto->to->x) +
                        std::llabs(static_cast<long long>(fromto->from->y) - fromto->to->y)) /
                       2;
  // The cast loses nothing, because half is below *max here and *max is an int32_t. A maximum of
  // -1 is below any half and stays.
  if (*max > half) *max = static_cast<int32_t>(half > *min ? half : *min);
}

int32_t wire_accordion_gap(const wire_typ* wire) {
  const net_typ* net = wire_net(wire);
  int32_t v = pcb().accordion_gap;
  const rule_typ& blank = default_rule();
  // "Not given" means equal to the blank rule's value and not below zero as in most accessors
  // here. The wire's own rule comes last and wins.
  for (const rule_typ* r : {class_of(net), own_of(net), wire ? static_cast<const rule_typ*>(wire->groupRule()) : nullptr,
                            wire ? static_cast<const rule_typ*>(wire->own_rule) : nullptr})
    if (r && r->accordion_gap != blank.accordion_gap) v = r->accordion_gap;
  return v;
}

namespace {
net_typ* shield_net_of(const wire_typ* wire, net_typ* rule_typ::*field) {
  const net_typ* net = wire_net(wire);
  if (!wire || (net && net->isPower())) return nullptr;
  net_typ* v = nullptr;
  // A level that sets shield decides the net even when it names none: a class shielding with net A
  // and a wire rule that sets shield without a net give null. A level without shield is passed
  // over, and the PCB rule is not asked.
  for (const rule_typ* r : {class_of(net), own_of(net), static_cast<const rule_typ*>(wire->groupRule()),
                            static_cast<const rule_typ*>(wire->own_rule)})
    if (r && r->shield) v = r->*field;
  return v;
}

int32_t turn_gap(const wire_typ* wire, int32_t rule_typ::*field) {
  const net_typ* net = wire_net(wire);
  if (!wire || (net && net->isPower())) return 0;
  const layer_typ* layer = layer_record(wire->layer);
  // Listed from the most specific level down, and the first value wins. The layer comes after the
  // class, so with 200 in the class and 100 on the layer the answer is 200.
  for (const rule_typ* r : {static_cast<const rule_typ*>(wire->own_rule), static_cast<const rule_typ*>(wire->groupRule()),
                            own_of(net), class_of(net), layer ? static_cast<const rule_typ*>(layer->layer_rule) : nullptr})
    if (r && r->*field >= 0) return r->*field;
  return pcb().*field;
}
}  // namespace

net_typ* wire_shield_net(const wire_typ* wire) { return shield_net_of(wire, &rule_typ::shield_use_net); }
net_typ* wire_shield_net2(const wire_typ* wire) { return shield_net_of(wire, &rule_typ::shield_use_net2); }
int32_t wire_pin_to_turn_gap(const wire_typ* wire) { return turn_gap(wire, &rule_typ::pin_to_turn_gap); }
int32_t wire_smd_to_turn_gap(const wire_typ* wire) { return turn_gap(wire, &rule_typ::smd_to_turn_gap); }

int32_t terms_same_net_via_gap(const term_typ* a, const term_typ* b) {
  const net_typ* net = a ? a->net() : nullptr;
  if (!a || !b || net != b->net()) return 0;
  for (const rule_typ* r : {own_of(net), class_of(net)})
    if (r && r->smd_via_same_net >= 0) return r->smd_via_same_net;
  // The layers both terms reach: spans 1 to 4 and 3 to 6 give 3 to 4, and the lowest of those with
  // a value wins. Spans that do not meet leave the loop without a round, and the PCB rule answers.
  const int from = a->zlo > b->zlo ? a->zlo : b->zlo;
  const int to = a->zhi < b->zhi ? a->zhi : b->zhi;
  for (int z = from; z <= to; ++z) {
    const layer_typ* l = layer_record(z);
    if (l && l->layer_rule && l->layer_rule->smd_via_same_net >= 0) return l->layer_rule->smd_via_same_net;
  }
  return pcb().smd_via_same_net;
}

int32_t fromto_effective_via_length(const guide_typ* fromto) {
  const net_typ* net = fromto ? guide_net(fromto) : nullptr;
  if (net && net->isPower()) return 0;
  // The first level with a value of 0 or more wins, in the order from-to, its group, net, class. A
  // given 0 therefore ends the search and does not fall through to the PCB value.
  for (const rule_typ* r : {fromto_own(fromto), fromto ? static_cast<const rule_typ*>(fromto->group_rule) : nullptr,
                            own_of(net), class_of(net)})
    if (r && r->effective_via_length >= 0) return r->effective_via_length;
  return pcb().effective_via_length;
}

int pcb_stack_via_depth() { return pcb().stack_via_depth; }
