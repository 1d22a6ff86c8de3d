// Record types of nets: the changed mark, selection, names, first terminals,
// special and unassigned nets and the bracket of a terminal's net change.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/net.h"
#include "database/term.h"
#include "database/wire_runs.h"
#include "runtime/display_hooks.h"
#include "runtime/memory_groups.h"
#include "runtime/assertions.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "undo/undo.h"
#include "undo/undo_records.h"

namespace {

// Changes nets in a way that a command can take back and do again. Most functions here reserve a
// record, store the ids and old values the way back needs, then make the change; when undo_reserve
// gives null, the change goes ahead unrecorded. register_net_undo_types ties record types to a
// printer and an undo action, which usually calls the opposite function and so leaves the record
// for redo. Records name nets by undo id, since a restored special net is a new object under its
// old id. The counter on this line numbers nameless special and unassigned nets alike; undo does
// not turn it back.
int sp_net_counter = 0;

// Nets taken out of the special-net list by an undoable delete stay here:
// the undo makes a new net, but a caller may still hold the old record.
std::vector<net_typ*>& deleted_nets() {
  // Allocated on first use and never freed, so the list stays usable even while static objects are
  // destroyed at exit.
  static auto* v = new std::vector<net_typ*>;
  return *v;
}

// The changed mark as it stood before a change, with the flush count of that moment. The undo
// action compares that count with the present one to decide whether the mark may still be taken
// back. With no_op set, the record only holds a place in the undo and redo sequence.
struct rec_routing {
  uint32_t type;
  uint32_t net;
  uint8_t bit;
  uint8_t no_op;
  uint8_t pad[2];
  int32_t flush;
};
// Also used for UT_UnSetNetPterm, where name carries the undo id of a terminal instead of a text.
// The three fields take 12 bytes, but the record is reserved and registered as 16; the two sizes
// have to agree.
struct rec_name {
  uint32_t type;
  uint32_t object;
  uint32_t name;  // the undo id of the interned name text
};
// Holds what irtu_CreateSpecialNet needs to build the net again: name is the id of the interned
// text, net the id that the new object will be bound to.
struct rec_special_delete {
  uint32_t type;
  uint32_t name;
  uint8_t fixed;
  uint8_t unassigned;
  uint8_t pad[2];
  uint32_t net;
};
// Keeps the number rather than the name, because irtu_CreateUnassignedNet builds the name from it:
// 7 gives sp_net7.
struct rec_unassigned_delete {
  uint32_t type;
  uint32_t net;
  int32_t number;
  uint32_t fixed;
};

}  // namespace

// The last number handed out, not the next one: 0 until a name is generated, and the first
// generated name is sp_net1.
int special_net_counter() { return sp_net_counter; }

// Sets or clears the changed mark. Without an active host link the mark is simply written and no
// record is made. With the link, a call that would change nothing leaves no record, and while an
// undo is running only a call with force gets through.
void set_object_flag_undoable(net_typ* net, int value, int force) {
  if (!net) return;
  const bool bit = (net->flags & net_flags::kChanged) != 0;
  if (host_db_link_active) {
    if (static_cast<bool>(value) == bit) return;
    // Changes made as a side effect of a running undo must not touch the mark; its own record
    // restores it, and that action passes force as 1.
    if (!force && undo_is_running()) return;
    // Recorded before the flag is written, because record_routing_modified reads the old mark from
    // the net itself.
    record_routing_modified(net, false);
  }
  if (value) net->flags |= net_flags::kChanged;
  else net->flags &= ~net_flags::kChanged;
}

// Stores the net's present mark and changes nothing, so a caller about to change the mark calls it
// first. A null net is accepted for the bit, as the undo action may no longer find its net and
// still has to leave a record.
void record_routing_modified(net_typ* net, bool no_op) {
  if (auto* r = undo_reserve<rec_routing>(UT_UnSetRoutingModified, 16)) {
    r->net = uid(net);
    r->bit = net && (net->flags & net_flags::kChanged) ? 1 : 0;
    r->no_op = no_op;
    r->flush = host_db_flush_count;
  }
}

// Records the marked nets without clearing them. Their records hold bit 1, so if the marks are
// cleared afterwards, undo sets them again even when the flush count has moved on.
void record_all_routing_modified() {
  if (!host_db_link_active || !ZORUndo_recording_active) return;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->flags & net_flags::kChanged) record_routing_modified(n, false);
}

namespace {
// The selection of a net changed undoably.  The undo of a selection record
// already holds the net's id: it passes it on, so that the record of the
// inverse costs no second lookup (0: look the id up).
void set_net_selected_undoably(net_typ* net, bool selected, uint32_t id) {
  // A net already in the wanted state gets no record; otherwise undo would flip a selection that
  // this call had not changed.
  if (!net || ((net->flags & net_flags::kSelected) != 0) == selected) return;
  // The record type names what was done, and its undo does the reverse: selecting writes
  // UT_UnSelectNet, whose action unselects.
  if (auto* r = undo_reserve<undo_rec_id>(selected ? UT_UnSelectNet : UT_UnUnselectNet, 8)) r->id = id ? id : uid(net);
  if (selected) net->flags |= net_flags::kSelected;
  else net->flags &= ~net_flags::kSelected;
}
void undo_net_selection_record(void* record, bool selected) {
  const uint32_t id = static_cast<undo_rec_id*>(record)->id;
  set_net_selected_undoably(undo_object<net_typ>(id), selected, id);
}
}  // namespace

void irtu_SelectNet(net_typ* net) { set_net_selected_undoably(net, true, 0); }
void irtu_UnselectNet(net_typ* net) { set_net_selected_undoably(net, false, 0); }

void irtu_SetLastNet(net_typ* net) {
  // Id 0 stands for no last net, and the undo action turns it back into null without a lookup. A
  // record is made even when the same net is set again.
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnSetLastNet, 8)) r->id = last_selected_net ? uid(last_selected_net) : 0;
  last_selected_net = net;
}

// Gives the net its own copy of the name; null leaves it nameless. The old text is released before
// the new one is copied, so name must not point into net->name.
void irtu_SetNetName(net_typ* net, const char* name) {
  if (!net) return;
  if (auto* r = undo_reserve<rec_name>(UT_UnSetNetName, 16)) {
    r->object = uid(net);
    // The net's own text is about to be released, so the record refers to an interned copy, which
    // undo can still read. 0 means the net had no name.
    r->name = net->name ? uid(memInternName(net->name)) : 0;
  }
  free_string(net->name);
  net->name = name ? dup_string(name) : nullptr;
}
void irtu_SetNetPterm(net_typ* net, term_typ* term) {
  if (!net) return;
  // The old first terminal goes into the field called name. Only the head of the net's terminal
  // list changes here; the links between terminals are left to the caller.
  if (auto* r = undo_reserve<rec_name>(UT_UnSetNetPterm, 16)) r->object = uid(net), r->name = uid(net->first_term);
  net->first_term = term;
}

net_typ* irtu_create_net(const char* name) {
  if (!name) return nullptr;
  // A net that already exists is returned without a record, so undoing the command cannot delete a
  // net that was there before it.
  if (net_typ* existing = find_net(name)) return existing;
  net_typ* net = get_net(name);
  if (net) record_id(UT_UnCreateGlobalNet, net);
  return net;
}

// Takes the net off the global list but keeps the object, so that undo can put the same object
// back in its old place.
void irtu_delete_net(net_typ* net) {
  if (!net) return;
  net_typ* before = nullptr;
  // The predecessor has to be found while the net is still listed. It stays null for the first
  // net: in the list A, B, C, deleting B records A, and deleting A records null.
  for (net_typ* p = net_typ::firstNet(); p && p != net; p = p->next) before = p;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnDeleteGlobalNet, 16)) r->id = uid(net), r->value = uid(before);
  unlist_net(net);
  if (std::find(deleted_nets().begin(), deleted_nets().end(), net) == deleted_nets().end())
    deleted_nets().push_back(net);
}

namespace {
// Puts back the very object that irtu_delete_net removed, behind its former predecessor, and drops
// it from the kept nets. Its record is that of a creation, so redo runs irtu_delete_net again and
// finds the predecessor afresh.
void undelete_net(net_typ* net, net_typ* after) {
  if (!net) return;
  std::erase(deleted_nets(), net);
  relist_net(net, after);
  record_id(UT_UnCreateGlobalNet, net);
}
}  // namespace

// Puts the terminal at the head of the net's list: with A, B on the net, adding T gives T, A, B. A
// terminal that already belongs to a net is left alone. The steps go through recording setters, so
// undo takes them back one by one.
void irtu_add_term_to_net(term_typ* t, net_typ* net) {
  if (!t || !net || t->pnet) return;
  // Has to come before the increment below, so that the count is saved with its old value.
  irtu_SaveObjectWord(net, &net->pin_count, sizeof net->pin_count);
  irtu_SetTermPnet(t, net);
  // The terminal must take over the old head before irtu_SetNetPterm replaces it; the other way
  // round it would be linked to itself and the rest of the list lost.
  irtu_SetTermPterm(t, net->first_term);
  irtu_SetNetPterm(net, t);
  // Only pins and SMD pads count, and the count stops at kNetCountLimit instead of running past
  // it.
  if (t->isPinOrSmd() && net->pin_count < kNetCountLimit) ++net->pin_count;
  net->clearVisitMark();
}

// Makes a special net, with a generated name if name is null. A fresh call and an undo differ in
// id: the undo of a deletion passes the old net's id.
net_typ* irtu_CreateSpecialNet(const char* name, bool fixed, bool unassigned, uint32_t id) {
  char buffer[32];
  std::string text;
  if (name) {
    text = name;
  } else {
    std::snprintf(buffer, sizeof buffer, "sp_net%d", ++sp_net_counter);
    text = buffer;
  }
  net_typ* net = new_special_net(text.c_str(), true, fixed, unassigned);
  if (!net) return nullptr;
  // Binding the new object to the given id lets older records that name the deleted net find its
  // replacement.
  const uint32_t bound = ptr_to_undo_id(net, id, nullptr);
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnCreateSpecialNet, 8)) r->id = bound;
  return net;
}

// Unlinks a special net and keeps the object in deleted_nets. The id is the one the undo action
// already holds for the net. Other nets are refused, with a report and no record.
void irtu_DeleteSpecialNet(net_typ* net, uint32_t id) {
  if (!net) return;
  if (!(net->flags & net_flags::kSpecial)) {
    report_expected_not_true("zor_undo", __LINE__, "can't delete a non-special net here");
    return;
  }
  if (auto* r = undo_reserve<rec_special_delete>(UT_UnDeleteSpecialNet, 16)) {
    // Name and flags are read while the net is still linked and intact; undo has nothing else to
    // rebuild it from.
    r->name = uid(memInternName(net->name ? net->name : ""));
    r->fixed = net->fixed();
    r->unassigned = (net->flags & net_flags::kUnassigned) != 0;
    r->net = retire_undo_id(net, id);
  } else {
    // With no record to refer to the net later, its id is dropped instead of retired for reuse by
    // undo.
    forget_undo_id(id);
    undo_object_freed(net);
  }
  unlink_special_net(net);
  deleted_nets().push_back(net);
}

net_typ* irtu_CreateUnassignedNet(int number, bool fixed, uint32_t id) {
  char buffer[32];
  // Number 0 asks for the next free count. Any other number comes back as given and leaves the
  // counter alone, so undoing the deletion of sp_net7 gives sp_net7 again.
  if (number == 0) number = ++sp_net_counter;
  std::snprintf(buffer, sizeof buffer, "sp_net%d", number);
  net_typ* net = new_special_net(buffer, true, fixed, true);
  if (!net) return nullptr;
  const uint32_t bound = ptr_to_undo_id(net, id, nullptr);
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnCreateUnassignedNet, 8)) r->id = bound;
  return net;
}

void irtu_DeleteUnassignedNet(net_typ* net, uint32_t id) {
  if (!net) return;
  if (!(net->flags & net_flags::kSpecial)) {
    report_expected_not_true("zor_undo", __LINE__, "can't delete a non-special net here");
    return;
  }
  if (auto* r = undo_reserve<rec_unassigned_delete>(UT_UnDeleteUnassignedNet, 16)) {
    r->net = retire_undo_id(net, id);
    int n = 0;
    // Recovers the number from the generated name: sp_net12 gives 12. A name of another form
    // leaves n at 0, and the undo then takes a new number from the counter.
    if (net->name) std::sscanf(net->name, "sp_net%d", &n);
    r->number = n;
    r->fixed = net->fixed();
  } else {
    forget_undo_id(id);
    undo_object_freed(net);
  }
  unlink_special_net(net);
  deleted_nets().push_back(net);
}

// Undraws the terminal's shape before its net changes; irtu_FinishChangeTermNet draws it
// afterwards. Undo runs backwards, so the finish record undraws first, the changes are taken back,
// and the start record draws the shape last. A terminal without a shape needs neither step nor
// record.
void irtu_StartChangeTermNet(term_typ* t) {
  if (!t || !t->shape) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnStartChangeTermNet, 8)) r->id = uid(t);
  undraw_shape_in_mode(t->shape);
}
void irtu_FinishChangeTermNet(term_typ* t) {
  if (!t || !t->shape) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnFinishChangeTermNet, 8)) r->id = uid(t);
  draw_shape_in_mode(t->shape);
}

void irtu_SetNetKeepoutAdded(net_typ* net, bool flag) {
  if (!net) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnSetNetKeepoutAdded, 16))
    r->id = uid(net), r->value = (net->flags2 & net_flags::kKeepoutAdded) ? 1u : 0u;
  if (flag) net->flags2 |= net_flags::kKeepoutAdded;
  else net->flags2 &= ~net_flags::kKeepoutAdded;
  // Refreshed here rather than by the caller, so that undo and redo, which come through this
  // function too, also update the list.
  gui_update_listvar("keepout");
}

// Builds nothing now: it only leaves a record whose undo calls build_super_now. Placed before a
// group of changes, it is undone after them, so the build sees the restored net. Redo comes back
// here and builds nothing.
void irtu_BuildSuperOnUndo(net_typ* net) {
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnBuildSuperOnUndo, 8)) r->id = uid(net);
}

void build_super_now(net_typ* net) {
  if (!net) {
    report_expected_not_true("zor_undo", __LINE__, "pnet == NULL");
    return;
  }
  // The valid bit is dropped first, so that build_super does not meet a net still marked as up to
  // date.
  net->flags &= ~net_flags::kSuperValid;
  build_super(net);
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnBuildSuperNow, 8)) r->id = uid(net);
}

// Asks for a list refresh on undo only, in the same way as irtu_BuildSuperOnUndo does for the
// build.
void irtu_UpdGUIListvarOnUndo(int list) {
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnUpdGUIListvarOnUndo, 8)) r->id = static_cast<uint32_t>(list);
}

// List 0 refreshes ioport_in_net and list 1 keepout; another number refreshes nothing but is still
// recorded, which keeps the pair of records in step.
void irtu_UpdGUIListvarNow(int list) {
  if (list == 0) gui_update_listvar("ioport_in_net");
  else if (list == 1) gui_update_listvar("keepout");
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnUpdGUIListvarNow, 8)) r->id = static_cast<uint32_t>(list);
}

void irtu_draw_net(net_typ* net) {
  // Recorded ahead of the null test, so a record is made even when there is nothing to draw.
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnDrawNetOnRedo, 8)) r->id = uid(net);
  if (!net) return;
  net->rebuildTermLinks();
  draw_net_guides(net, true);
}

// For a type, the size and struct must match those used on reserving it. The first lambda prints
// the record, the second undoes it; most undo actions go through the recording functions above,
// which gives redo its record.
void register_net_undo_types() {
  KV_UNDO_REGISTER(UT_UnCreateGlobalNet, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "_undoId=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_delete_net(undo_object<net_typ>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnDeleteGlobalNet, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "_undoId=%d, _afterId=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     undelete_net(undo_object<net_typ>(x->id), undo_object<net_typ>(x->value));
                   });
  KV_UNDO_REGISTER(UT_UnSetNetKeepoutAdded, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "_net_id=%d, _keepoutAdded=%s\n", x->id, tf(x->value != 0));
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     irtu_SetNetKeepoutAdded(undo_object<net_typ>(x->id), x->value != 0);
                   });
  KV_UNDO_REGISTER(UT_UnBuildSuperOnUndo, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "pnet_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { build_super_now(undo_object<net_typ>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnBuildSuperNow, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "pnet_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_BuildSuperOnUndo(undo_object<net_typ>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnUpdGUIListvarOnUndo, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "_listvarId=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_UpdGUIListvarNow(static_cast<int>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnUpdGUIListvarNow, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "_listvarId=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_UpdGUIListvarOnUndo(static_cast<int>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnSetRoutingModified, 16, rec_routing,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_routing*>(r);
                     out_fprintf(f, "netId=%d, routingModified=%d, flushMasterFlag=%d, NOP=%d\n", x->net, x->bit, x->flush,
                                 x->no_op);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_routing*>(r);
                     net_typ* n = undo_object<net_typ>(x->net);
                     // True when the net is unmarked now but was marked at the time of the record.
                     const bool clear_now = n && !(n->flags & net_flags::kChanged) && x->bit;
                     // After a flush the mark may be set again but not cleared. With a record of
                     // bit 0 from count 3 and a marked net at count 4, the mark stays and a no_op
                     // record is left, so redo skips this step too. With bit 1 and an unmarked
                     // net, the mark is set whatever the count.
                     if (!x->no_op && n && (x->flush == host_db_flush_count || clear_now))
                       set_object_flag_undoable(n, x->bit, 1);
                     else
                       record_routing_modified(n, true);
                   });
  KV_UNDO_REGISTER(UT_UnSelectNet, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "net_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { undo_net_selection_record(r, false); });
  KV_UNDO_REGISTER(UT_UnUnselectNet, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "net_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { undo_net_selection_record(r, true); });
  KV_UNDO_REGISTER(UT_UnSetLastNet, 8, undo_rec_id,
                   [](FILE* f, const void* r) {
                     const uint32_t id = static_cast<const undo_rec_id*>(r)->id;
                     const net_typ* n = id ? undo_object<net_typ>(id) : nullptr;
                     out_fprintf(f, "old_net_id = %d (%s)\n", id, n && n->name ? n->name : "");
                   },
                   [](void* r) {
                     const uint32_t id = static_cast<undo_rec_id*>(r)->id;
                     irtu_SetLastNet(id ? undo_object<net_typ>(id) : nullptr);
                   });
  KV_UNDO_REGISTER(UT_UnSetNetName, 16, rec_name,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_name*>(r);
                     const char* name = static_cast<const char*>(undo_id_to_ptr(x->name));
                     out_fprintf(f, "_net_id=%d, _name_id=%d (%s)\n", x->object, x->name, name ? name : "");
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_name*>(r);
                     // The text belongs to the interned names; irtu_SetNetName copies it, so the
                     // net never owns the interned one.
                     irtu_SetNetName(undo_object<net_typ>(x->object), static_cast<const char*>(undo_id_to_ptr(x->name)));
                   });
  KV_UNDO_REGISTER(UT_UnSetNetPterm, 16, rec_name,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_name*>(r);
                     out_fprintf(f, "pnet_id=%d, pterm_id=%d\n", x->object, x->name);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_name*>(r);
                     irtu_SetNetPterm(undo_object<net_typ>(x->object), undo_object<term_typ>(x->name));
                   });
  KV_UNDO_REGISTER(UT_UnCreateSpecialNet, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "_undoId=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) {
                     const uint32_t id = static_cast<undo_rec_id*>(r)->id;
                     // The id is handed on so that it is retired with the deletion; a redo then
                     // makes the net again under the same id.
                     irtu_DeleteSpecialNet(undo_object<net_typ>(id), id);
                   });
  KV_UNDO_REGISTER(UT_UnDeleteSpecialNet, 16, rec_special_delete,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_special_delete*>(r);
                     // In this printout _netId is the id of the interned name, while _undoId is
                     // that of the net.
                     out_fprintf(f, "_netId=%d,_fixed=%s,_unassigned=%s,_undoId=%d\n", x->name, tf(x->fixed),
                                 tf(x->unassigned), x->net);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_special_delete*>(r);
                     const char* name = static_cast<const char*>(undo_id_to_ptr(x->name));
                     irtu_CreateSpecialNet(name ? name : "", x->fixed, x->unassigned, x->net);
                   });
  KV_UNDO_REGISTER(UT_UnCreateUnassignedNet, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "undoId=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) {
                     const uint32_t id = static_cast<undo_rec_id*>(r)->id;
                     irtu_DeleteUnassignedNet(undo_object<net_typ>(id), id);
                   });
  KV_UNDO_REGISTER(UT_UnDeleteUnassignedNet, 16, rec_unassigned_delete,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_unassigned_delete*>(r);
                     out_fprintf(f, "oldUndoId=%d,oldSpecialNetId=%d,fixed=%s\n", x->net, x->number,
                                 x->fixed ? "TRUE" : "FALSE");
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_unassigned_delete*>(r);
                     irtu_CreateUnassignedNet(x->number, x->fixed != 0, x->net);
                   });
  KV_UNDO_REGISTER(UT_UnStartChangeTermNet, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "_termId=0x%08x\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_FinishChangeTermNet(undo_object<term_typ>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnFinishChangeTermNet, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "_termId=0x%08x\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_StartChangeTermNet(undo_object<term_typ>(static_cast<undo_rec_id*>(r)->id)); });
}
