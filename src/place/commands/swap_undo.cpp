/*
 * Captures and puts back the two kinds of state that a swap changes: the nets of two exchanged
 * pins, and the swap report with the earlier pin names. Both are snapshot classes that copy the
 * state when constructed, can capture the present state in the same form, and write their copy
 * back in restore. Pins, nets and wires are held as undo ids and looked up again at restore time,
 * and those that no longer resolve are left out. The two functions at the end must run before the
 * change, since the constructors read the live data.
 */
#include "place/commands/swap_undo.h"

#include <string>
#include <utility>
#include <vector>

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "place/commands/place_ops.h"
#include "runtime/display_hooks.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"

namespace {

// Ids are pinned for the life of a snapshot, so that they keep naming
// their objects across the deletions and re-creations of undo.
uint32_t held_id(const void* object) { return pin_undo_id(object); }

// The terminal order of two pins' nets and the ends of the nets' wires.
class exchange_snapshot : public state_snapshot {
 public:
  exchange_snapshot(term_typ* a, term_typ* b) {
    // A pin is held here as well as in its net's terms, because a pin without a net appears in no
    // net_state and still has to be found by restore.
    pins_ = {held_id(a), held_id(b)};
    for (net_typ* net : {a->pnet, b->pnet}) {
      if (!net) continue;
      const uint32_t id = held_id(net);
      bool known = false;
      for (const auto& entry : nets_) known = known || entry.id == id;
      if (known) continue;
      net_state state{id, {}, {}};
      for (term_typ* t = net->first_term; t; t = t->pterm) state.terms.push_back(held_id(t));
      // A wire lacking either end is not stored, so restore leaves it as it finds it.
      for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
        if (w->from && w->to) state.wires.push_back({held_id(w), held_id(w->from), held_id(w->to)});
      nets_.push_back(std::move(state));
    }
  }
  ~exchange_snapshot() override {
    for (uint32_t id : pins_) unpin_undo_id(id);
    for (const net_state& n : nets_) {
      unpin_undo_id(n.id);
      for (uint32_t t : n.terms) unpin_undo_id(t);
      for (const wire_ends& w : n.wires) {
        unpin_undo_id(w.wire);
        unpin_undo_id(w.from);
        unpin_undo_id(w.to);
      }
    }
  }
  state_snapshot* capture_live() const override {
    auto* a = undo_object<term_typ>(pins_[0]);
    auto* b = undo_object<term_typ>(pins_[1]);
    return new exchange_snapshot(a, b);
  }
  void restore() const override {
    std::vector<term_typ*> touched;
    // Both pins are first taken off the nets they are on now. If a was on net N and b on none, b
    // is on N after the exchange. Rebuilding N's list alone would bring a back but leave b still
    // pointing at N.
    for (uint32_t id : pins_)
      if (auto* t = undo_object<term_typ>(id)) {
        touched.push_back(t);
        if (net_typ* net = t->pnet) {
          // p points at the link that leads to the current terminal, so removing the first
          // terminal of the net needs no separate case.
          for (term_typ** p = &net->first_term; *p; p = &(*p)->pterm)
            if (*p == t) {
              *p = t->pterm;
              break;
            }
          t->pterm = nullptr;
          t->setNet(nullptr);
        }
      }
    for (const net_state& n : nets_) {
      auto* net = undo_object<net_typ>(n.id);
      if (!net) continue;
      std::vector<term_typ*> terms;
      for (uint32_t id : n.terms)
        if (auto* t = undo_object<term_typ>(id)) terms.push_back(t);
      net->first_term = nullptr;
      // Each terminal is put at the head of the list, so going backwards restores the order: from
      // A, B, C the list grows as C, then B C, then A B C.
      for (auto it = terms.rbegin(); it != terms.rend(); ++it) {
        (*it)->pterm = net->first_term;
        net->first_term = *it;
        (*it)->setNet(net);
        touched.push_back(*it);
      }
      for (const wire_ends& e : n.wires) {
        auto* w = undo_object<wire_typ>(e.wire);
        auto* from = undo_object<term_typ>(e.from);
        auto* to = undo_object<term_typ>(e.to);
        if (w && from && to) w->setTermsRaw(from, to);
      }
    }
    // Links are cleared and marked stale only after the terminal lists and wire ends of both nets
    // are back, so nothing is marked against a half-restored net.
    for (term_typ* t : touched) {
      t->clearLinks(true);
      t->setLinksStale(true, true);
    }
    repaint_view(2);
  }
  const char* describe() const override { return "pin exchange"; }

 private:
  struct wire_ends {
    uint32_t wire, from, to;
  };
  struct net_state {
    uint32_t id;
    // Terminal ids in the order of the net's pterm chain, starting at first_term.
    std::vector<uint32_t> terms;
    std::vector<wire_ends> wires;
  };
  std::vector<uint32_t> pins_;
  std::vector<net_state> nets_;
};

// The swap report and the logical pin references.
class swap_lists_snapshot : public state_snapshot {
 public:
  swap_lists_snapshot() : report_(plc_swap_history(0)) {
    // The names are copied into strings, so the snapshot keeps them when the live entries are
    // changed or cleared.
    for (const term_typ* t : plc_pins_named_before_swap()) refs_.emplace_back(held_id(t), plc_pin_name_before_swap(t));
  }
  ~swap_lists_snapshot() override {
    for (const auto& entry : refs_) unpin_undo_id(entry.first);
  }
  state_snapshot* capture_live() const override { return new swap_lists_snapshot; }
  void restore() const override {
    plc_swap_history(0) = report_;
    // All present names are cleared first. A pin that was named only after the snapshot is not in
    // refs_ and would otherwise keep its name.
    for (const term_typ* t : plc_pins_named_before_swap()) plc_set_pin_name_before_swap(t, nullptr);
    for (const auto& [id, name] : refs_)
      if (auto* t = undo_object<term_typ>(id)) plc_set_pin_name_before_swap(t, name.c_str());
  }
  const char* describe() const override { return "swap lists"; }

 private:
  std::vector<plc_swap_record> report_;
  std::vector<std::pair<uint32_t, std::string>> refs_;
};

}  // namespace

void record_swap_exchange(term_typ* a, term_typ* b) { record_state_snapshot(new exchange_snapshot(a, b)); }

void record_swap_lists() { record_state_snapshot(new swap_lists_snapshot); }
