/*
 * Manages net records: the ordinary nets in a list and a name table, the special nets in a
 * separate list, and the terminal and wire chains that hang from each net. get_net appends a
 * pooled record and enters it in the table, and unlist_net and relist_net change both together.
 * Special nets are not in the table, so find_net does not see them. addTerm and addWire push onto
 * chains threaded through the records, and rebuildTermLinks later derives the terminals' links
 * from the wire chain. Before a listed net's record returns to the pool, the freed hook and the
 * undo code are told.
 */
#include "database/net.h"

#include <cstring>
#include <new>

#include "database/guide.h"
#include "database/links.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/power_sources.h"
#include "database/rule_holders.h"
#include "database/rules.h"
#include "database/routing/wire_end_index.h"
#include "runtime/hash_table.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/wildcard.h"
#include "database/undo_hooks.h"
#include "database/session/named_tables.h"

int fill_pin_count = 0;

bool net_changed_flag = false;
bool design_modified_flag = false;
net_typ* plc_internal_nets = nullptr;
net_typ* last_selected_net = nullptr;

namespace {

net_freed_fn net_freed_hook = nullptr;
void tell_net_freed(const net_typ* net) {
  if (net_freed_hook) net_freed_hook(net);
}

// The pool is made on first use and never destroyed, so nets can still be freed while other static
// objects are being torn down.
typed_pool& net_pool() {
  static typed_pool* pool = new typed_pool("net_typ", sizeof(net_typ), 256, true);
  return *pool;
}

net_typ* first_net = nullptr;
net_typ* last_net = nullptr;
net_typ* special_nets = nullptr;
net_typ* the_current_net = nullptr;
// Lasts for the whole run: reset_net_list does not clear it, so the wildcard warning comes once.
bool wildcard_warned = false;
// The connection-count warning: armed again by every addition below the limit.
bool wire_count_warned = false;
int wire_count_warnings = 0;

// Lookup and creation both go through this mapping, so the two spellings of the unused-pins name
// reach one record, stored under the "+" form.
const char* net_key(const char* name) {
  return name && std::strcmp(name, "*UNUSED_PINS*") == 0 ? "+UNUSED_PINS+" : name;
}

// The cast relies on next and name being the first two fields of net_typ; moving them would break
// the table and the sort.
name_record* as_record(net_typ* net) { return reinterpret_cast<name_record*>(net); }

// The text of a wire in the link checks.
const char* wire_text(const wire_typ* w) {
  static char buffers[4][64];
  static int next = 0;
  // Four buffers are used in turn, so up to four results can appear in one print call before the
  // first is overwritten.
  char* b = buffers[next++ & 3];
  if (!w) {
    std::snprintf(b, 64, "0x00000000");
  } else {
    std::snprintf(b, 64, "0x%08lx(0x%08lx=>0x%08lx)", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(w)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(w->termFrom())),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(w->termTo())));
  }
  return b;
}

unsigned long addr(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

// verify_link borrows the lowest bit of the item pointer as its mark, which works because wire
// records lie at even addresses. While marks are set, the item must be read through unmarked_wire.
bool marked(const link_typ* l) { return (reinterpret_cast<uintptr_t>(l->item) & 1u) != 0; }
void set_mark(link_typ* l, bool on) {
  auto v = reinterpret_cast<uintptr_t>(l->item);
  l->item = reinterpret_cast<void*>(on ? (v | 1u) : (v & ~static_cast<uintptr_t>(1)));
}
wire_typ* unmarked_wire(const link_typ* l) {
  return reinterpret_cast<wire_typ*>(reinterpret_cast<uintptr_t>(l->item) & ~static_cast<uintptr_t>(1));
}

}  // namespace

// ---------------------------------------------------------------------------
// The list

net_typ* net_typ::firstNet() { return first_net; }
void net_typ::setFirstNet(net_typ* net) { first_net = net; }

// Both flags are required: a special net without kUnassigned stays on the special list, but
// net_iter passes over it.
bool net_typ::isSpecialNet(const net_typ* net) {
  return net && (net->flags & net_flags::kSpecial) && (net->flags & net_flags::kUnassigned);
}

net_typ* net_typ::init() {
  ordering = nullptr;
  flags2 |= net_flags::kConstructed;
  return this;
}

net_typ* new_net() {
  void* raw = net_pool().alloc();
  if (!raw) return nullptr;
  // The record is constructed in place in pool memory, so the pool takes it back and delete must
  // not be used on it.
  return (new (raw) net_typ)->init();
}

// This is a plain member copy. Both records then hold the same name, own_rule, chains and next
// link, so only one of them may free what they point at.
void copy_net_record(net_typ* target, const net_typ* source) {
  if (target && source && target != source) *target = *source;
}

void set_net_freed_hook(net_freed_fn hook) { net_freed_hook = hook; }

// Returns only the record to the pool. The name, the owned rule and the places in list and table
// must be dealt with beforehand.
void free_net(net_typ** net) {
  if (!net || !*net) return;
  tell_net_freed(*net);
  undo_object_freed(*net);
  net_pool().free(*net);
  *net = nullptr;
}

void free_net_name(net_typ* net) {
  if (!net) return;
  free_string(net->name);
  net->name = nullptr;
}

net_typ* current_net() { return the_current_net; }

net_typ* find_net(const char* name) {
  if (!name) return nullptr;
  return static_cast<net_typ*>(net_table().find(net_key(name)));
}

net_typ* get_net(const char* name) {
  if (!name) return nullptr;
  const char* key = net_key(name);
  // A failed lookup leaves no current net, and it stays that way if the pool then gives no record.
  the_current_net = static_cast<net_typ*>(net_table().find(key));
  if (the_current_net) return the_current_net;
  net_typ* net = new_net();
  if (!net) return nullptr;
  net->name = dup_string(key);
  net->next = nullptr;
  if (!wildcard_warned && std::strchr(key, wildcard_char())) {
    char w[2] = {wildcard_char(), 0};
    emit_message("wildcardDisabledNet", w);
    wildcard_warned = true;
  }
  // An empty list has no last net, so first_net decides which link receives the new one. Appending
  // keeps the nets in the order of their creation.
  if (!first_net) first_net = net;
  else last_net->next = net;
  last_net = net;
  the_current_net = net;
  net_table().insert(net);
  return net;
}

// unlink must come first, because it needs the net's next pointer to close the gap. The release
// then only takes the net out of the name table, leaving the record whole for relist_net.
void unlist_net(net_typ* net) {
  if (!net) return;
  net->unlink();
  net->next = nullptr;
  net->release(true, false);
  if (the_current_net == net) the_current_net = nullptr;
}

// The other net must itself be on the list. If it was the last one, the net put back becomes the
// last, otherwise get_net would append at the wrong place.
void relist_net(net_typ* net, net_typ* after) {
  if (!net) return;
  if (after) {
    net->next = after->next;
    after->next = net;
    if (last_net == after) last_net = net;
  } else {
    net->next = first_net;
    first_net = net;
    if (!last_net) last_net = net;
  }
  net_table().insert(net);
}

// Gives false, with nothing freed, when the table does not hold the net. It does not touch the net
// list, so a listed net needs unlink before its record is freed.
bool net_typ::release(bool unhash, bool free_it) {
  if (unhash && !net_table().remove_object(this)) return false;
  if (free_it) {
    remove_net_from_classes(this);
    free_net_name(this);
    destroy_owning_rule(own_rule);
    own_rule = nullptr;
    if (the_current_net == this) the_current_net = nullptr;
    tell_net_freed(this);
    undo_object_freed(this);
    net_pool().free(this);
  }
  return true;
}

// The net keeps its own next pointer, which callers clear if they need to. With A, B and C listed,
// removing C makes B the last net. Only the ordinary list is searched, but last_selected_net is
// forgotten even for a net not found there.
void net_typ::unlink() {
  if (last_selected_net == this) last_selected_net = nullptr;
  if (first_net == this) {
    first_net = next;
    if (last_net == this) last_net = nullptr;
    return;
  }
  for (net_typ* p = first_net; p; p = p->next) {
    if (p->next == this) {
      p->next = next;
      if (last_net == this) last_net = p;
      return;
    }
  }
}

net_typ* sort_nets_by_name() {
  if (!first_net) return nullptr;
  name_record* last = nullptr;
  if (!first_net->next) return first_net;
  // The sort relinks the records, so both ends are taken from its result; a stale last_net would
  // make the next append cut or cross the chain.
  first_net = reinterpret_cast<net_typ*>(net_table().load_sorted(as_record(first_net), &last));
  last_net = reinterpret_cast<net_typ*>(last);
  return first_net;
}

int count_nets() {
  int n = 0;
  for (net_typ* p = first_net; p; p = p->next) ++n;
  return n;
}

bool nets_use_wildcard_char() {
  const char w = wildcard_char();
  for (net_typ* p = first_net; p; p = p->next)
    if (p->name && std::strchr(p->name, w)) return true;
  return false;
}

// Entries are only ever set, so the caller clears the table first. Reading the name as unsigned
// char keeps bytes above 127 from becoming negative indexes.
bool collect_net_name_chars(bool table[256]) {
  for (net_typ* p = first_net; p; p = p->next)
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(p->name ? p->name : ""); *c; ++c)
      table[*c] = true;
  return has_special_char(table, "wildcardDisabledNet");
}

net_typ* first_special_net() { return special_nets; }
void set_first_special_net(net_typ* net) { special_nets = net; }

void unlink_special_net(net_typ* net) {
  net_typ* previous = nullptr;
  for (net_typ* n = first_special_net(); n; previous = n, n = n->next) {
    if (n != net) continue;
    if (previous) previous->next = n->next;
    else set_first_special_net(n->next);
    net->next = nullptr;
    return;
  }
}

bool special_net_named(const char* name) {
  for (const net_typ* n = first_special_net(); n; n = n->next)
    if (n->name && name && std::strcmp(name, n->name) == 0) return true;
  return false;
}

// The name is not checked for duplicates; special_net_named is there for callers that need a free
// one. A net not added to the list is reachable only through the returned pointer.
net_typ* new_special_net(const char* name, bool add_to_list, bool fixed, bool unassigned) {
  net_typ* net = new_net();
  if (!net) return nullptr;
  net->flags |= net_flags::kSpecial;
  if (fixed) net->flags |= net_flags::kFixed;
  if (unassigned) net->flags |= net_flags::kUnassigned;
  net->name = dup_string(name);
  if (add_to_list) {
    // Following the address of the link handles an empty list without a separate case.
    net_typ** tail = &special_nets;
    while (*tail) tail = &(*tail)->next;
    *tail = net;
  }
  return net;
}

void free_plc_internal_nets() {
  if (plc_internal_nets) net_pool().free_chain(plc_internal_nets);
  plc_internal_nets = nullptr;
}

void reset_net_list() {
  // A null net tells the hook that all nets are going, so the loop below does not call it for each
  // one.
  tell_net_freed(nullptr);
  free_power_records();
  net_table().clear();
  // The braces copy both list heads, so the globals keep their old values during the loop and are
  // cleared together after it.
  for (net_typ* lists : {first_net, special_nets}) {
    while (lists) {
      net_typ* next = lists->next;
      remove_net_from_classes(lists);
      free_net_name(lists);
      destroy_owning_rule(lists->own_rule);
      lists->own_rule = nullptr;
      undo_object_freed(lists);
      net_pool().free(lists);
      lists = next;
    }
  }
  first_net = last_net = special_nets = the_current_net = last_selected_net = nullptr;
}

// ---------------------------------------------------------------------------
// The iterator

net_typ* net_iter::first(bool include) {
  include_special = include;
  in_special = false;
  current = first_net;
  if (!current && include && special_nets) {
    current = special_nets;
    in_special = true;
    // The first special net may not qualify, and next then carries on to one that does.
    if (!net_typ::isSpecialNet(current)) return next();
  }
  return current;
}

// The step reads the current net's next pointer, so that net must not be freed or unlinked before
// the call. After the end, current is null and further calls keep giving null.
net_typ* net_iter::next() {
  if (!current) return nullptr;
  for (;;) {
    current = current->next;
    if (!current) {
      if (include_special && !in_special && special_nets) {
        in_special = true;
        current = special_nets;
      } else {
        return nullptr;
      }
    }
    // Ordinary nets pass unfiltered; the test applies only once the walk has moved to the special
    // list.
    if (!in_special || net_typ::isSpecialNet(current)) return current;
  }
}

// ---------------------------------------------------------------------------
// Terminals and wires of a net

void net_typ::addTerm(term_typ* term) {
  term->setNet(this);
  term->pterm = first_term;
  first_term = term;
  if (net_wire_end_index && net_wire_end_index->net == this) net_wire_end_index->term_listed(term);
  if (term->node() == PIN || term->node() == SMD)
    if (pin_count < kNetCountLimit) ++pin_count;
  // The field has two bits, so 3 stands for three or more; counting on would wrap to 0 and make
  // rebuildTermLinks return at once.
  if (staleTerms() < 3) {
    setStaleTerms(staleTerms() + 1);
    clearVisitMark();
  }
}

void net_typ::addWire(wire_typ* wire) {
  wire->next_in_net = first_wire;
  first_wire = wire;
  if (net_wire_end_index && net_wire_end_index->net == this) net_wire_end_index->listed(wire);
  // The wire is already on the chain here. From an empty net, the 32768th wire is therefore listed
  // but not counted.
  if (connection_count >= kNetCountLimit) {
    if (!wire_count_warned) {
      wire_count_warned = true;
      // The flag above limits the warning to one for each run of additions over the limit, and the
      // counter stops the printing after 40.
      if (trace_output_on && wire_count_warnings < 40) {
        ++wire_count_warnings;
        out_printf("## Warning: Exceeded max number of wires for net %s\n", name ? name : "");
      }
    }
  } else {
    ++connection_count;
    wire_count_warned = false;
  }
  // Wires added to a fixed net take over its protection.
  if (fixed()) wire->setProtectedMark(true);
  flags &= ~net_flags::kSuperValid;
  set_object_flag_undoable(this, 1, 0);
  design_modified_flag = true;
  net_changed_flag = true;
}

// A power net keeps whatever box it had. A net without terminals ends with the low sides above the
// high sides. Terminals at (10, 50) and (30, 20) give the box from (10, 20) to (30, 50).
void net_typ::updateTermBox() {
  if (isPower()) return;
  box_xlo = box_ylo = 2147483647;
  box_xhi = box_yhi = -2147483647;
  for (term_typ* t = first_term; t; t = t->pterm) {
    if (t->x < box_xlo) box_xlo = t->x;
    if (t->y < box_ylo) box_ylo = t->y;
    if (t->x > box_xhi) box_xhi = t->x;
    if (t->y > box_yhi) box_yhi = t->y;
  }
}

// Only terminals marked stale have their links cleared and rebuilt, in one pass over the wires;
// the others keep theirs. The net's count only tells whether there may be work, and the terminals'
// own flags decide which ones.
void net_typ::rebuildTermLinks() {
  if (staleTerms() == 0) return;
  link_typ* noted = nullptr;
  int count = 0;
  for (term_typ* t = first_term; t; t = t->pterm) {
    if (!t->linksStale()) continue;
    t->clearLinks(false);
    push_link(&noted, t);
    ++count;
  }
  if (count == 0) {
    setStaleTerms(0);
    return;
  }
  for (wire_typ* w = first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || w->isNoLink()) continue;
    term_typ* a = w->termFrom();
    term_typ* b = w->termTo();
    if (a && a->linksStale()) a->addLink(w);
    // A wire with both ends on one terminal gets a single link there, which is also what
    // verify_link expects.
    if (b && b != a && b->linksStale()) b->addLink(w);
  }
  // The stale flags must last until all wires have been seen, because the loop above uses them to
  // choose which terminals take links.
  for (link_typ* l = noted; l; l = l->next) static_cast<term_typ*>(l->item)->setLinksStale(false, false);
  setStaleTerms(0);
  free_links(noted);
}

// ---------------------------------------------------------------------------
// Names under the design's case rule

const char* net_name(const net_typ* net) { return net && net->name ? net->name : ""; }

// The order functions give a sort order, while the compare functions give 1 for equal and 0 for
// different, the reverse of strcmp. The net variants read the name directly, so the net must not
// be null.
int order_names_by_rule(const char* a, const char* b) { return compare_natural(a, b, names_case_sensitive); }
int compare_names_by_rule(const char* a, const char* b) { return strings_equal(a, b, names_case_sensitive) ? 1 : 0; }
int order_key_net_name(const char* key, const net_typ* net) { return order_names_by_rule(key, net->name); }
int compare_key_net_name(const char* key, const net_typ* net) { return compare_names_by_rule(key, net->name); }
int order_net_key_name(const net_typ* net, const char* key) { return order_names_by_rule(net->name, key); }
int compare_net_name(const net_typ* net, const char* key) { return compare_names_by_rule(net->name, key); }
int order_nets_by_name(const net_typ* a, const net_typ* b) { return order_names_by_rule(a->name, b->name); }
int compare_nets_by_name(const net_typ* a, const net_typ* b) { return compare_names_by_rule(a->name, b->name); }

// ---------------------------------------------------------------------------
// Link checks

void verify_link(net_typ* net) {
  if (!trace_output_on || !net) return;
  // Marks left over from before are reported and cleared, since the passes below take a mark to
  // mean that this run has matched the link.
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    for (link_typ* l = t->wireLinks(); l; l = l->next) {
      if (!marked(l)) continue;
      out_printf("### Bad link on term 0x%08lx prior to call to verify_link\n", addr(t));
      set_mark(l, false);
    }
  }
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED) continue;
    // The second end is left null when both are the same terminal, so that its one link is not
    // looked for twice.
    term_typ* ends[2] = {w->termFrom(), w->termTo() != w->termFrom() ? w->termTo() : nullptr};
    for (term_typ* t : ends) {
      if (!t) continue;
      bool found = false;
      for (link_typ* l = t->wireLinks(); l; l = l->next) {
        if (unmarked_wire(l) != w) continue;
        // A matching link that is already marked was claimed by an earlier visit to the same wire,
        // so the wire occurs twice in the net's chain. A second, unmarked match within one visit
        // means a duplicate link instead.
        if (marked(l)) {
          out_printf("### Wire %s already marked for term 0x%08lx -- wire appears twice in net list?\n", wire_text(w),
                     addr(t));
          found = true;
          break;
        }
        if (found) {
          out_printf("### Wire %s appears twice in link list for terminal 0x%08lx\n", wire_text(w), addr(t));
          continue;
        }
        set_mark(l, true);
        found = true;
      }
      if (!found) out_printf("### Didn't find wire %s in links for terminal 0x%08lx\n", wire_text(w), addr(t));
    }
  }
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    for (link_typ* l = t->wireLinks(); l; l = l->next) {
      // Marked links were matched and get their plain pointer back. An unmarked one has no live
      // wire in the net's chain, which includes links to deleted wires.
      if (marked(l)) {
        set_mark(l, false);
        continue;
      }
      const wire_typ* w = unmarked_wire(l);
      if (w && (w->termFrom() == t || w->termTo() == t))
        out_printf("### Terminal 0x%08lx has link for wire %s which was not found in net\n", addr(t), wire_text(w));
      else
        out_printf("### Terminal 0x%08lx has link for wire %s which doesn't point at terminal\n", addr(t),
                   wire_text(w));
    }
  }
}

void term_link_check_all(net_typ* net, bool keep_all) {
  if (!net) return;
  for (term_typ* t = net->first_term; t; t = t->pterm) t->clearLinks(true);
  for (guide_typ* g = net->first_guides; g; g = g->next) {
    // A guide needs at least one of the three kinds to be linked, and a pending one is left out
    // unless keep_all is set.
    if (!(g->flags & (guide_flags::kComponentOrder | guide_flags::kFromTo | guide_flags::kOrderLink))) continue;
    if (!keep_all && (g->flags & guide_flags::kPending)) continue;
    if (g->from) g->from->addGuideLink(g);
    if (g->to && g->to != g->from) g->to->addGuideLink(g);
  }
}

// The comparison is exact, whatever names_case_sensitive says.
bool is_unused_pins_net_name(const char* name) {
  return name && (std::strcmp(name, "*UNUSED_PINS*") == 0 || std::strcmp(name, "+UNUSED_PINS+") == 0);
}

bool is_single_pin_nets_name(const char* name) { return name && std::strcmp(name, "Single_Pin_Nets") == 0; }
