/*
 * Makes, finds, merges and deletes terminals, and keeps the nets, wires and guides that refer to
 * them in step. Pins under construction are appended to one file-wide chain and entered in a hash
 * table keyed by name and owner, so both must be set before a pin is entered. A lookup at a point
 * returns the terminal found there or makes an XYZ terminal with its own shape, recorded for undo.
 * del_term either detaches a terminal from its net or destroys it, running the registered release
 * hooks before the record goes. A merge moves wire and guide ends to the target first, because the
 * old terminal is deleted as its last step.
 */
#include "database/term_create.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/term_release.h"
#include "database/virtual_pin_regions.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/routing/wire_end_index.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "runtime/assertions.h"
#include "runtime/hash_table.h"
#include "runtime/memory_groups.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "database/undo_hooks.h"

namespace {
// The list is allocated on first use and never freed, so a hook can be added from another static
// initializer whatever the initialization order.
std::vector<term_release_fn>& term_release_hooks() {
  static auto* hooks = new std::vector<term_release_fn>;
  return *hooks;
}
}  // namespace

// Null and already registered functions are ignored, so registering twice still gives one call per
// deletion. del_term calls the hooks in order of registration, and only when it destroys the
// record, not when it detaches it.
void add_term_release_hook(term_release_fn fn) {
  auto& hooks = term_release_hooks();
  if (fn && std::find(hooks.begin(), hooks.end(), fn) == hooks.end()) hooks.push_back(fn);
}

namespace {

// One chain is built at a time: append_pin adds to whatever chain starts here. Setting the head to
// null through set_pin_chain_head starts a new chain and leaves the old pins linked to each other.
term_typ* chain_head = nullptr;

// The pin tables key on (name, owner): the hash of the name combined with
// the owner, names under the design's case rule.
struct pin_key {
  const char* name;
  const void* owner;
};
const void* pin_owner(const term_typ* t, bool image) {
  return image ? static_cast<const void*>(t->image()) : static_cast<const void*>(t->component());
}
// Records and lookup keys are both hashed here, so a search looks in the bucket where the insert
// put the pin. A null name hashes like an empty one. The shift drops address bits that alignment
// leaves constant: with h = 5 and an owner at 0x1000, 0x1000 >> 3 is 512, 5 ^ 512 is 517, and 517
// % 1021 gives bucket 517.
uint32_t combine(const char* name, const void* owner, uint32_t buckets) {
  const uint32_t h = hash_string(name ? name : "", 0, 0x7FFFFFFFu, false);
  const uint64_t mixed = h ^ (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(owner)) >> 3);
  return static_cast<uint32_t>(mixed % buckets);
}
// The hash is taken from the pin's present name and owner. Changing either while the pin is in the
// table would make later searches look in another bucket, so take the pin out first and enter it
// again afterwards.
template <bool Image>
uint32_t pin_object_hash(const void* record, const hash_table* t) {
  auto* p = static_cast<const term_typ*>(record);
  return combine(p->pname, pin_owner(p, Image), t->bucket_count());
}
uint32_t pin_key_hash(const void* key, const hash_table* t) {
  auto* k = static_cast<const pin_key*>(key);
  return combine(k->name, k->owner, t->bucket_count());
}
// Records are compared by identity, so taking out one pin does not hit another pin with the same
// name and owner.
bool pin_object_equal(const void* a, const void* b, bool) { return a == b; }
// The owner is compared before the name, which spares the string comparison for equally named pins
// of other owners.
template <bool Image>
bool pin_key_equal(const void* key, const void* record, bool) {
  auto* k = static_cast<const pin_key*>(key);
  auto* p = static_cast<const term_typ*>(record);
  return pin_owner(p, Image) == k->owner && compare_names(k->name, p->pname);
}
hash_table& image_pin_table() {
  static hash_table* t = new hash_table("image pin", 1021, true, pin_object_hash<true>, pin_key_hash, pin_object_equal,
                                        pin_key_equal<true>);
  return *t;
}
hash_table& component_pin_table() {
  static hash_table* t = new hash_table("component pin", 8191, true, pin_object_hash<false>, pin_key_hash,
                                        pin_object_equal, pin_key_equal<false>);
  return *t;
}

// The bit is only ever set here, not cleared. The test reads the current padstack rather than
// t->p_pads, so it works before the pin has been given its padstack. Outside IC mode, layers 3 to
// 3 set the mark and layers 1 to 4 do not; a padstack with kNoSingleLayerMark prevents it in
// either mode.
void mark_single_layer(term_typ* t, int low, int high) {
  const padstack_typ* pads = current_padstack();
  if ((low == high || is_ic_mode()) && !(pads && (pads->flags & padstack_flags::kNoSingleLayerMark)))
    t->flag_byte |= term_flag_byte::kSingleLayer;
}

void print_field(const char* label, int32_t value, char end) {
  out_printf("%s= %7.4f %d%c", label, to_user_units(value), value, end);
}

}  // namespace

// The record is made as kind 0 and given its real kind afterwards, before init. Only a VIA takes
// the current padstack; for other kinds the caller has to set p_pads if it is needed.
term_typ* new_terminal_template(int kind, int32_t x, int32_t y, int low, int high, double rotation) {
  term_typ* t = make_terminal(0);
  if (!t) return nullptr;
  t->setNode(kind);
  t->init(x, y, low, high, rotation);
  if (kind == VIA && current_padstack()) t->p_pads = current_padstack();
  return t;
}

// Here the kind goes straight to make_terminal, and no padstack is assigned for any kind, VIA
// included.
term_typ* new_terminal_plain(int kind, int32_t x, int32_t y, int low, int high, double rotation) {
  term_typ* t = make_terminal(kind);
  if (t) t->init(x, y, low, high, rotation);
  return t;
}

term_typ* pin_chain_head() { return chain_head; }
void set_pin_chain_head(term_typ* head) { chain_head = head; }

// The slot lets a caller append many pins without walking the chain each time. It must hold the
// last pin of the present chain, or null, in which case the tail is searched. When the chain is
// empty, the slot's old value is ignored and overwritten. Appending A, then B, with one slot gives
// head A, A->next_in_list = B and the slot at B.
void append_pin(term_typ* pin, const char* name, term_typ** last_pin_slot) {
  if (!pin) return;
  pin->pname = name ? memInternName(name) : nullptr;
  pin->next_in_list = nullptr;
  pin->pterm = nullptr;
  if (!chain_head) {
    chain_head = pin;
  } else if (last_pin_slot && *last_pin_slot) {
    (*last_pin_slot)->next_in_list = pin;
  } else {
    term_typ* t = chain_head;
    while (t->next_in_list) t = t->next_in_list;
    t->next_in_list = pin;
  }
  if (last_pin_slot) *last_pin_slot = pin;
}

term_typ* find_image_pin(const image_typ* image, const char* name) {
  pin_key key{name, image};
  return static_cast<term_typ*>(image_pin_table().find(&key));
}
term_typ* find_component_pin(const place_typ* component, const char* name) {
  pin_key key{name, component};
  return static_cast<term_typ*>(component_pin_table().find(&key));
}
// Call this while the pin still has the name and image it was entered with, since its hash is
// computed from them.
void forget_image_pin(term_typ* pin) {
  if (pin) image_pin_table().remove_object(pin);
}
void forget_component_pin(term_typ* pin) {
  if (pin) component_pin_table().remove_object(pin);
}
void unregister_image_pins(const image_typ* image) {
  for (term_typ* t = image ? image->pins : nullptr; t; t = t->next_in_list)
    if (find_image_pin(image, t->pname) == t) forget_image_pin(t);
}
void clear_pin_tables() {
  image_pin_table().clear();
  component_pin_table().clear();
}
// A pin without an owner is skipped, because the owner is half of the key.
void register_component_pin(term_typ* pin) {
  if (pin && pin->component()) component_pin_table().insert(pin);
}
void register_image_pin(term_typ* pin) {
  if (pin && pin->image()) image_pin_table().insert(pin);
}

// Outside IC mode a name is unique within its image. Repeating an identical pin returns the
// existing one, and neither the chain nor last_pin_slot changes; a differing pin gives the message
// and null. In IC mode the check is skipped and a further pin of the same name is made.
term_typ* new_image_pin(image_typ* image, const char* name, int32_t x, int32_t y, int low, int high, double rotation,
                        term_typ** last_pin_slot) {
  if (!is_ic_mode()) {
    if (term_typ* found = find_image_pin(image, name)) {
      // Identical means the same position, rotation and padstack. Rotations are compared in
      // hundredths, so 90.0 is compared as 9000. The layers take no part in the test.
      if (found->x == x && found->y == y && found->rotation() * 100.0 == rotation_to_hundredths(rotation) &&
          found->p_pads == current_padstack())
        return found;
      emit_message("dupPinImage", name ? name : "", image && image->name ? image->name : "(unnamed)");
      return nullptr;
    }
  }
  term_typ* t = make_image_pin_terminal(low == high || is_ic_mode() ? SMD : PIN);
  if (!t) return nullptr;
  t->init(x, y, low, high, rotation);
  t->p_pads = current_padstack();
  mark_single_layer(t, low, high);
  // The image and, through append_pin, the name must be in place before the insert below, which
  // hashes both.
  t->setImage(image);
  append_pin(t, name, last_pin_slot);
  image_pin_table().insert(t);
  return t;
}

// Unlike image pins, component pins are not checked for an existing pin of the same name, and
// last_pin_slot moves on with each pin made.
term_typ* new_component_pin(const char* name, int32_t x, int32_t y, int low, int high, double rotation,
                            place_typ* component, term_typ** last_pin_slot) {
  term_typ* t = make_terminal(low == high || is_ic_mode() ? SMD : PIN);
  if (!t) return nullptr;
  t->init(x, y, low, high, rotation);
  mark_single_layer(t, low, high);
  t->p_pads = current_padstack();
  t->setComponent(component);
  append_pin(t, name, last_pin_slot);
  component_pin_table().insert(t);
  return t;
}

// Either output pointer may be null. created is set before the new terminal is made, so it reports
// that the search found nothing; the returned pointer must still be tested, as creation can fail.
term_typ* get_terminal(int32_t x, int32_t y, int layer, int kind_filter, net_typ* net, bool* found, bool* created,
                       int subnet) {
  if (created) *created = false;
  void* owner = nullptr;
  find_object_at_point(OBJ_TERM, x, y, layer, &owner, nullptr, kind_filter, nullptr, net, subnet);
  if (owner) {
    if (found) *found = true;
    if (log_level > 2) {
      print_field("get_terminal - Existing Term Found at x", x, ' ');
      print_field("y", y, ' ');
      out_printf("%s=%d%c", "z", layer, '\n');
    }
    return static_cast<term_typ*>(owner);
  }
  if (found) *found = false;
  if (log_level > 3) {
    print_field("create pseudo pin at x", x, ' ');
    print_field("y", y, ' ');
    out_printf("%s=%d%c", "z", layer, '\n');
  }
  if (created) *created = true;
  return create_pseudo_term(x, y, layer, net, true);
}

// Works like get_terminal with the same search and fallback, but without the found result and the
// log output.
term_typ* get_pseudo_pin(int32_t x, int32_t y, int layer, int kind_filter, net_typ* net, bool* created, int subnet) {
  if (created) *created = false;
  void* owner = nullptr;
  find_object_at_point(OBJ_TERM, x, y, layer, &owner, nullptr, kind_filter, nullptr, net, subnet);
  if (owner) return static_cast<term_typ*>(owner);
  if (created) *created = true;
  return create_pseudo_term(x, y, layer, net, true);
}

// Makes the XYZ terminal on a single layer and records its creation under undo_id. It gets no
// shape here; create_pseudo_term adds one. A null net leaves the terminal off any net.
term_typ* new_pseudo_term(int32_t x, int32_t y, int layer, net_typ* net, uint32_t undo_id) {
  term_typ* t = new_terminal(XYZ, x, y, layer, layer, 0.0);
  if (!t) return nullptr;
  if (net) net->addTerm(t);
  irtu_CreateTerm(t, undo_id);
  return t;
}

term_typ* create_pseudo_term(int32_t x, int32_t y, int layer, net_typ* net, bool keep_marks) {
  term_typ* t = new_pseudo_term(x, y, layer, net, 0);
  if (!t) return nullptr;
  shape_typ* s = create_xyz_term_shape(t);
  // This has to come before t->shape is cleared below, since the function is given only the
  // terminal to work from.
  if (!keep_marks) term_unfix_shapes(t);
  // The shape is entered as the terminal's first shape by its own record,
  // so that undo takes it off before it deletes it.
  t->shape = nullptr;
  zone_add_shape(s);
  record_create_shape(s, true, 0);
  irtu_InsertShpAsFirstOfTerm(t, s);
  return t;
}

// Returns the first match the zone search yields, which need not be the nearest. XYZ terminals and
// those without a net are passed over, and a null net accepts any net. With x = 100, y = 200 and
// distance = 10 the box runs from (90, 190) to (110, 210).
term_typ* find_term_near(net_typ* net, int32_t x, int32_t y, int layer, int32_t distance) {
  ZoneSearch* z = zone_search_box(x - distance, y - distance, x + distance, y + distance, layer, 0, OBJ_TERM);
  term_typ* result = nullptr;
  if (!z) return nullptr;
  for (shape_typ* s = zone_search_next(z); s; s = zone_search_next(z)) {
    auto* t = static_cast<term_typ*>(s->p_object);
    if (!t || t->node() == XYZ || !t->pnet) continue;
    if (net && t->pnet != net) continue;
    result = t;
    break;
  }
  z->release();
  return result;
}

// Follows pterm, the link of a net's terminal list, reading it before the record is destroyed.
// None of del_term's work on wires, guides or hooks happens here, so nothing may still refer to
// these terminals.
void destroy_term_chain(term_typ* first) {
  while (first) {
    term_typ* next = first->pterm;
    first->destroy();
    first = next;
  }
}

// Does more than search: it unlinks the terminal from the net's list and updates the pin count and
// guides. False means that an argument was null or the terminal was not in the list, and nothing
// was changed.
bool find_term_in_net(term_typ* t, net_typ* net) {
  if (!t || !net) return false;
  // A large net being merged loses thousands of junctions: the index of its
  // wiring knows where each stands in the list.
  wire_end_index* index = net_wire_end_index && net_wire_end_index->net == net ? net_wire_end_index : nullptr;
  bool found = index && index->unlink_term(t);
  // If the index could not unlink the terminal, the list is walked with a pointer to the link
  // itself, so the first entry needs no special case. For A, B, C with B removed, p is &A->pterm
  // and ends up pointing at C. The index is then told, so that it does not keep the entry.
  for (term_typ** p = &net->first_term; !found && *p; p = &(*p)->pterm) {
    if (*p != t) continue;
    *p = t->pterm;
    t->pterm = nullptr;
    found = true;
    if (index) index->term_freed(t);
    break;
  }
  if (!found) {
    if (trace_output_on) out_printf("## Terminal not found \n");
    return false;
  }
  if (t->isPinOrSmd() && !(t->ttype & term_type::kSecondChain) && net->pin_count > 0) --net->pin_count;
  // Guides at this terminal lose their valid path and length, and the net loses kSuperValid,
  // because both were worked out with the terminal still present.
  if (t->flags2 & term_flags2::kGuided) {
    for (guide_typ* g = net->first_guides; g; g = g->next)
      if (g->from == t || g->to == t) {
        g->flags &= ~guide_flags::kPathValid;
        g->flags |= guide_flags::kNoLength;
      }
    net->flags &= ~net_flags::kSuperValid;
  }
  return true;
}

// With detach_only the record survives without a net, and the checks on pins and fixed terminals
// are skipped; that is the only way a pin passes through here. Otherwise the record is destroyed
// at the end. With unlink_from_net false, the net's terminal list and pin count are left as they
// are. A terminal without a net is returned untouched in both modes, so its owner must free it.
void del_term(term_typ* t, bool detach_only, bool unlink_from_net) {
  if (!t) return;
  if (!detach_only) {
    if (t->isPinOrSmd()) {
      report_expected_not_true("zor_terminal", __LINE__, "!comp_pin && (node() == SMD || node() == PIN)");
      return;
    }
    // A fixed via is not deleted by this call: only bits 13 to 15 of kind_word (mask 0xE000) are
    // cleared, and the via stays on its net.
    if (t->node() == VIA && t->fixed()) {
      t->kind_word &= ~(7u << 13);
      return;
    }
    // In contrast to the pin case above, this is only reported, and the deletion goes on.
    if (t->fixed() && t->node() != XYZ) {
      report_expected_not_true("zor_terminal", __LINE__, "!comp_pin && fixed() && node() != XYZ");
      if (trace_output_on) {
        char name[512];
        out_printf("## del_term(): deleting fixed term %s(0x%08lx)\n", term_full_name(t, name, sizeof name),
                   static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t)));
      }
    }
  }
  net_typ* net = t->pnet;
  if (!net) {
    if (trace_output_on) out_printf("## Terminal has no net pointer.\n");
    return;
  }
  if (unlink_from_net && !find_term_in_net(t, net)) return;
  set_object_flag_undoable(net, 1, 0);
  design_modified_flag = true;
  net_changed_flag = true;
  // The terminal lets go of the list before it is freed, so it never points at freed properties.
  if (user_property_typ* props = t->properties()) {
    t->setProperties(nullptr);
    free_property_list(props);
  }
  t->clearLinks(true);
  // The power breakup remembers each terminal's nearest plane terminal,
  // which may be the very copper that goes here: the pool hands its record
  // to the next terminal, so no terminal of the net may keep pointing at it.
  for (term_typ* o = net->first_term; o; o = o->pterm)
    if (o != t && o->near() == t)
      if (void** slot = o->nearSlot(false)) *slot = nullptr;
  if (detach_only) {
    t->setNet(nullptr);
    t->setLinksStale(false, true);
    if (t->isPinOrSmd())
      if (link_typ** slot = t->attachedTermsSlot(false)) {
        free_links(*slot);
        *slot = nullptr;
      }
    return;
  }
  release_owned_shape(t, true);
  if (t->pair_partner) cut_super_chain(t, 2);
  // The hooks get a record that still exists but has already lost its properties, links and shape.
  for (term_release_fn fn : term_release_hooks()) fn(t);
  // Deleted wires stay in the net's list until the net is tidied, and a
  // later tidy (a breakup dropping them) would move their ends off a record
  // that is gone.
  // Kept between calls: a merge deletes thousands of junctions in a row.
  static std::vector<wire_typ*> ending_here;
  if (net_wire_end_index && net_wire_end_index->net == net && net_wire_end_index->wires_at(t, &ending_here)) {
    // The same wires, found in the index of the net's wires by their ends.
    for (wire_typ* w : ending_here)
      if (w->state() == WIRE_DELETED) w->setTermsRaw(w->from == t ? nullptr : w->from, w->to == t ? nullptr : w->to);
  } else {
    // Only deleted wires are changed, and only at the end that was here: a wire from t to u
    // becomes null to u. Live wires are not touched, so callers must have moved or deleted them
    // beforehand.
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (w->state() == WIRE_DELETED && (w->from == t || w->to == t))
        w->setTermsRaw(w->from == t ? nullptr : w->from, w->to == t ? nullptr : w->to);
  }
  t->destroy();
}

// target must be a different terminal, because t is deleted at the end. extra_wires covers wires
// that are not in the net's own list and would otherwise keep ending at t.
void merge_terminal_into(term_typ* t, term_typ* target, wire_typ* extra_wires) {
  if (!t || !t->pnet || !target) return;
  net_typ* net = t->pnet;
  // A virtual pin merged into a real via stops being a free chain end: a
  // partner link that held both chain bits keeps only the one that still
  // tells the chain apart from its fixed partners.
  if (t->isVirtualMember() && !t->linksStale() && !(t->linkStorage() == 1 && t->wireLinks()) && target->isVia() &&
      (target->ttype & term_type::kReal)) {
    constexpr uint32_t kBoth = guide_flags::kChainPartner | guide_flags::kFixedPartner;
    int fixed_only = 0, both = 0;
    // Only a wire that has a guide but no shape yet counts; any other link yields 0 and is left
    // alone by both loops.
    auto unrouted_bits = [](const link_typ* l) -> uint32_t {
      const auto* w = static_cast<const wire_typ*>(l->item);
      return w && !w->shape && w->guide ? w->guide->flags & kBoth : 0;
    };
    // Counting is finished before any bit is cleared, since a cleared link would otherwise look
    // like a fixed-only one. With one fixed-only link and two holding both bits, the two keep
    // kFixedPartner; with no fixed-only link they keep kChainPartner.
    for (const link_typ* l = t->wireLinks(); l; l = l->next) {
      const uint32_t bits = unrouted_bits(l);
      if (bits == guide_flags::kFixedPartner) ++fixed_only;
      else if (bits == kBoth) ++both;
    }
    if (both)
      for (const link_typ* l = t->wireLinks(); l; l = l->next)
        if (unrouted_bits(l) == kBoth)
          static_cast<const wire_typ*>(l->item)->guide->flags &=
              ~(fixed_only ? guide_flags::kChainPartner : guide_flags::kFixedPartner);
  }
  // The ends are tested separately, so a wire that starts and ends at t has both moved.
  auto re_end = [&](wire_typ* w) {
    if (w->from == t) irtu_WireSetTermfrom(w, target, true, true);
    if (w->to == t) irtu_WireSetTermto(w, target, true, true);
  };
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) re_end(w);
  for (wire_typ* w = extra_wires; w; w = w->run_link) re_end(w);
  for (guide_typ* list : {net->first_guides, net->second_guides})
    for (guide_typ* g = list; g; g = g->next) {
      if (g->from == t) g->from = target;
      if (g->to == t) g->to = target;
    }
  rekey_region(t, target);
  irtu_delete_terminal(t, 0);
}

// Pins print as component-pin and leave early, for example PWRPIN U1-3; the other named kinds get
// their pname after the type. The PWR prefix needs both a power net and a plane bit on the
// terminal.
void print_term(const term_typ* t) {
  if (!t) return;
  char x[40], y[40];
  format_user_length(t->x, x);
  format_user_length(t->y, y);
  out_printf("0x%08lx at (%s, %s): ", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t)), x, y);
  const bool power = t->pnet && t->pnet->isPower() && (t->flags2 & term_flags2::kPlaneMask);
  switch (t->node()) {
    case METAL:
      out_printf("METAL");
      if (t->flags2 & term_flags2::kPort) out_printf(" Port");
      break;
    case PIN:
    case SMD: {
      if (power) out_printf("PWR");
      out_printf("%s", t->node() == PIN ? "PIN" : "SMD");
      const place_typ* c = t->component();
      if (c) out_printf(" %s-%s", c->name() ? c->name() : "", t->pname ? t->pname : "");
      out_printf("\n");
      return;
    }
    case VIA:
      if (power) out_printf("PWR");
      out_printf("VIA");
      break;
    case XYZ:
      out_printf("XYZ");
      if (t->isVirtualMember()) out_printf(" Virtual Pin");
      break;
    case AREA: out_printf("AREA\n"); return;
    default: out_printf("???\n"); return;
  }
  if (t->pname) out_printf(" %s", t->pname);
  out_printf("\n");
}

// Bit 2 is tested first, so flags = 3 gives the horizontal text.
char* hv_name(int flags) {
  if (flags & 2) return message_text_or_mnemonic("horizHVName");
  if (flags & 1) return message_text_or_mnemonic("vertHVName");
  return message_text_or_mnemonic("noneHVName");
}

// Any code not listed, such as 2 or 3, gives the front side text.
char* side_name(int side) {
  switch (side) {
    case 0: return message_text_or_mnemonic("noSideName");
    case 1: return message_text_or_mnemonic("backSideName");
    case 4: return message_text_or_mnemonic("tieSideName");
    case 5: return message_text_or_mnemonic("diodeSideName");
    default: return message_text_or_mnemonic("frontSideName");
  }
}

// Tells whether the SMD pins all point to the side opposite to c->side. Pins on both sides, or
// none that counts, give false.
bool comp_smd_side_mismatch(const place_typ* c) {
  if (!c) return false;
  const int n = design_layer_count;
  bool first_side = false, last_side = false;
  for (const term_typ* p = c->pins; p; p = p->next_in_list) {
    if (p->node() != SMD) continue;
    // The range starts inverted so that the first usable shape sets it. With n = 4, a pin on layer
    // 1 ends as a = 1, b = 1 and counts for the first side; one on layer 4 ends as 4, 4 and counts
    // for the last. A pin reaching from 1 to 4 says nothing about the side and is skipped.
    int a = n, b = 1;
    for (const shape_typ* s = p->shape; s; s = s->next) {
      // Shapes outside layers 1 to n would distort the range, so they are left out.
      if (s->zlo == 0 || s->zhi > n) continue;
      if (s->zlo < a) a = s->zlo;
      if (s->zhi > b) b = s->zhi;
    }
    if (a == 1 && b == n) continue;
    if (b < n) first_side = true;
    else if (a > 1) last_side = true;
  }
  return (!first_side && last_side && c->side == 0) || (first_side && !last_side && c->side != 0);
}

// Pins cannot be destroyed through del_term, so this detaches the terminal there and then frees it
// itself. Guides and wires go first, while t->pnet still leads to their lists. A terminal without
// a net goes straight to the final release.
void discard_component_terminal(term_typ* t) {
  if (net_typ* net = t->pnet) {
    // Nothing of the net may keep pointing at the terminal that goes.
    for (guide_typ* list : {net->first_guides, net->second_guides})
      for (guide_typ* g = list; g;) {
        // The successor is read first because the guide may be freed in this step; the wire loop
        // below does the same.
        guide_typ* following = g->next;
        if (g->from == t || g->to == t) guide_detach_and_free(g, net);
        g = following;
      }
    for (wire_typ* w = net->first_wire; w;) {
      wire_typ* following = w->next_in_net;
      if (w->from == t || w->to == t) delete_wire(w, true);
      w = following;
    }
    del_term(t, true, true);
  }
  t->clearLinks(false);
  release_owned_shape(t, true);
  t->destroy();
}
