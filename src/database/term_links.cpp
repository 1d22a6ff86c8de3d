// The wire links of terminals, kept lazily: edits mark a terminal's links
// stale and count it on its net; readers rebuild before they walk.
#include <vector>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/routing/wire_end_index.h"
#include "runtime/assertions.h"

namespace {
// The link block of storage kind 2: its second word is an array of its own.
struct term_link_block {
  void* first;
  void* array;
};

// The count stops at 15, which from then on means fifteen or more links.
void count_up(term_typ* t) {
  if (t->linkCount() < 15) t->kind_word += 1u << term_kind::kLinkCountShift;
}
void count_down(term_typ* t) {
  // A count of 15 stays as it is, because the true number is no longer known: after 16 adds and
  // one removal it still reads 15, until clearLinks sets it to 0.
  const int n = t->linkCount();
  if (n > 0 && n < 15) t->kind_word -= 1u << term_kind::kLinkCountShift;
}
}  // namespace

// Passing false clears kStale but leaves kWasStale, and rebuildLinks acts on either flag. The
// net's count moves only while it is below 3; at 3 no call here lowers it again.
bool term_typ::setLinksStale(bool stale, bool count_on_net) {
  if (stale) flags2 |= term_flags2::kStale | term_flags2::kWasStale;
  else flags2 &= ~term_flags2::kStale;
  if (count_on_net && pnet && pnet->staleTerms() < 3) {
    int n = pnet->staleTerms() + (stale ? 1 : -1);
    pnet->setStaleTerms(n < 0 ? 0 : n);
    pnet->clearVisitMark();
  }
  return stale;
}

link_typ* term_typ::addLink(wire_typ* wire) {
  if (!wire || wire->isNoLink()) return nullptr;
  // Wire links are kept in storage kind 0 only. Guide links or a block of another kind are dropped
  // first, and clearLinks puts the kind back to 0.
  if (linkStorage() != 0) clearLinks(true);
  if (plinks && plinks->item == wire)
    report_unexpected_condition("zor_terminal", __LINE__, "attempt to add a second link for the same wire");
  link_typ* cell = new_link();
  cell->item = wire;
  cell->next = plinks;
  plinks = cell;
  count_up(this);
  return cell;
}

void term_typ::removeLink(wire_typ* wire) {
  if (!wire || wire->isNoLink() || linkStorage() != 0) return;
  for (link_typ** l = &plinks; *l; l = &(*l)->next) {
    if ((*l)->item != wire) continue;
    link_typ* cell = *l;
    *l = cell->next;
    // free_links takes a whole chain, as clearLinks uses it, so the cell is cut off first;
    // otherwise the links after it would be freed too.
    cell->next = nullptr;
    free_links(cell);
    count_down(this);
    return;
  }
}

// A cell that is not on this terminal's list is left alone and not freed.
void term_typ::removeLinkCell(link_typ* target) {
  if (!target || linkStorage() != 0) return;
  for (link_typ** l = &plinks; *l; l = &(*l)->next) {
    if (*l != target) continue;
    *l = target->next;
    target->next = nullptr;
    free_links(target);
    count_down(this);
    return;
  }
}

void term_typ::clearLinks(bool count_on_net) {
  switch (linkStorage()) {
    case 2:
      if (auto* block = reinterpret_cast<term_link_block*>(plinks)) {
        ::operator delete(block->array);
        ::operator delete(block);
      }
      break;
    default:
      free_links(plinks);
      break;
  }
  setLinksStale(true, count_on_net);
  plinks = nullptr;
  kind_word &= ~term_kind::kLinkCountMask;
  // This must follow setLinksStale, which raises both flags: kStale stays for the next
  // rebuildLinks, while kWasStale goes.
  flags2 &= ~(term_flags2::kWasStale | term_flags2::kStorageMask);
}

void term_typ::addGuideLink(guide_typ* guide) {
  // Guides take the place of the wire links only until the next rebuildLinks, which finds kStale
  // set, drops them and collects the wires.
  setLinksStale(true, true);
  if (linkStorage() != 1) {
    // The net was already told above, so it is not counted a second time.
    clearLinks(false);
    flags2 = (flags2 & ~term_flags2::kStorageMask) | (1u << term_flags2::kStorageShift);
  }
  link_typ* cell = new_link();
  cell->item = guide;
  cell->next = plinks;
  plinks = cell;
  count_up(this);
}

link_typ* term_typ::rebuildLinks() {
  if (!pnet) return nullptr;
  if (flags2 & (term_flags2::kStale | term_flags2::kWasStale)) {
    clearLinks(true);
    flags2 &= ~term_flags2::kWasStale;
    static std::vector<wire_typ*> ending_here;
    if (net_wire_end_index && net_wire_end_index->net == pnet && net_wire_end_index->wires_at(this, &ending_here)) {
      // The same wires in the same order, from the index of the net's wires
      // by their ends.
      for (wire_typ* w : ending_here)
        if (w->state() != WIRE_DELETED && !w->isNoLink()) addLink(w);
    } else {
      for (wire_typ* w = pnet->first_wire; w; w = w->next_in_net) {
        if (w->state() == WIRE_DELETED || w->isNoLink()) continue;
        // A wire with both ends on this terminal still gets one link.
        if (w->termFrom() == this || w->termTo() == this) addLink(w);
      }
    }
    setLinksStale(false, true);
  }
  return plinks;
}
