/*
 * Keeps the candidate via sites as a singly linked list that is used like a stack: new sites go on
 * at the head and only the head can be taken off. Both steps write a record with the complete
 * site, and the undo action of each calls the other. This works because undo runs backwards, so
 * the site to remove is at the head again when its record is reached. Clearing the list at the end
 * bypasses the records.
 */
#include "undo/irt_via_sites.h"

#include <cinttypes>

#include "database/layers.h"
#include "database/library.h"
#include "undo/undo_records.h"

namespace {

via_site_typ* sites = nullptr;

struct rec_via_site {
  uint32_t type;
  int32_t via_x, via_y, bend_x, bend_y;
  padstack_typ* via_type;  // a direct reference: padstacks live for the run
  int32_t rotation;
  int32_t layer;
  uint32_t flags;  // bit 0 legal, bit 1 reachable
};

void record_site(int code, const via_site_typ& s) {
  if (auto* r = undo_reserve<rec_via_site>(code, 40)) {
    r->via_x = s.via_x, r->via_y = s.via_y, r->bend_x = s.bend_x, r->bend_y = s.bend_y;
    r->via_type = s.type;
    r->rotation = s.rotation;
    r->layer = s.layer;
    // A site that is legal but not reachable is stored as 1, one that is both as 3.
    r->flags = (s.legal ? 1u : 0u) | (s.reachable ? 2u : 0u);
  }
}

void print_site(FILE* f, const void* record) {
  auto* x = static_cast<const rec_via_site*>(record);
  const layer_typ* layer = layer_record(x->layer);
  // The padstack address is cut to its low 32 bits for the dump; a missing padstack, layer or name
  // prints as an empty string.
  out_fprintf(f, "via=(%d,%d), bend=(%d,%d), %slegal, %sreachable type=0x%08x(%s) rot=%d layer=%u(%s)\n", x->via_x,
              x->via_y, x->bend_x, x->bend_y, (x->flags & 1u) ? "" : "not ", (x->flags & 2u) ? "" : "not ",
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(x->via_type)),
              x->via_type && x->via_type->name ? x->via_type->name : "", x->rotation, static_cast<unsigned>(x->layer),
              layer && layer->name ? layer->name : "");
}

}  // namespace

via_site_typ* first_via_site() { return sites; }

via_site_typ* create_via_site(int32_t via_x, int32_t via_y, int32_t bend_x, int32_t bend_y, padstack_typ* type,
                              int rotation, int layer, bool legal, bool reachable) {
  // Type, rotation and layer are not compared, so a second site that differs only in these is
  // refused, without a record. Sites at the same points with different flags can stand side by
  // side.
  for (via_site_typ* s = sites; s; s = s->next)
    if (s->via_x == via_x && s->via_y == via_y && s->bend_x == bend_x && s->bend_y == bend_y && s->legal == legal &&
        s->reachable == reachable)
      return nullptr;
  auto* s = new via_site_typ;
  s->via_x = via_x, s->via_y = via_y, s->bend_x = bend_x, s->bend_y = bend_y;
  s->type = type, s->rotation = rotation, s->layer = layer;
  s->legal = legal, s->reachable = reachable;
  s->next = sites;
  sites = s;
  record_site(UT_UnCreateViaSite, *s);
  return s;
}

bool delete_via_site(int32_t via_x, int32_t via_y, int32_t bend_x, int32_t bend_y, padstack_typ* type, int rotation,
                     int layer, bool legal, bool reachable) {
  (void)legal, (void)reachable;
  via_site_typ* s = sites;
  // After creating A and then B, A cannot be removed until B is gone. An empty list or a head that
  // does not match changes nothing and records nothing.
  if (!s || s->via_x != via_x || s->via_y != via_y || s->bend_x != bend_x || s->bend_y != bend_y || s->type != type ||
      s->rotation != rotation || s->layer != layer)
    return false;
  // The record copies the fields out of the site, so it has to be written before the site is
  // freed.
  record_site(UT_UnDeleteViaSite, *s);
  sites = s->next;
  delete s;
  return true;
}

// Create records may outlive the sites: undoing one on the empty list simply gets false from
// delete_via_site.
void clear_via_sites() {
  while (via_site_typ* s = sites) {
    sites = s->next;
    delete s;
  }
}

void register_via_site_undo_types() {
  KV_UNDO_REGISTER(UT_UnCreateViaSite, 40, rec_via_site, print_site, [](void* r) {
    auto* x = static_cast<rec_via_site*>(r);
    delete_via_site(x->via_x, x->via_y, x->bend_x, x->bend_y, x->via_type, x->rotation, x->layer, x->flags & 1u,
                    (x->flags & 2u) != 0);
  });
  KV_UNDO_REGISTER(UT_UnDeleteViaSite, 40, rec_via_site, print_site, [](void* r) {
    auto* x = static_cast<rec_via_site*>(r);
    create_via_site(x->via_x, x->via_y, x->bend_x, x->bend_y, x->via_type, x->rotation, x->layer, x->flags & 1u,
                    (x->flags & 2u) != 0);
  });
}
