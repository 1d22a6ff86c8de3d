// A shape's owner (the wire or terminal that carries its net) and the
// freeing of a shape (which undo, push-and-shove and the zones must hear
// of) are kept by the database a floor above; the shape kernel reaches them
// through this table, which the database fills in at start.
#pragma once

struct net_typ;
struct shape_typ;

struct shape_owner_hook_table {
  net_typ* (*net)(const shape_typ* shape) = nullptr;
  void (*destroy)(shape_typ* shape) = nullptr;
  void (*delete_chain)(shape_typ* head, bool unzone_all) = nullptr;
};
extern shape_owner_hook_table shape_owner_hooks;

// The net of the shape's owner (none while nothing is installed).
inline net_typ* shape_owner_net(const shape_typ* shape) {
  return shape_owner_hooks.net ? shape_owner_hooks.net(shape) : nullptr;
}
// Frees the shape, or the chain from its head (a polygon part takes its
// whole polygon); nothing is freed while nothing is installed.
inline void release_shape(shape_typ* shape) {
  if (shape_owner_hooks.destroy) shape_owner_hooks.destroy(shape);
}
inline void release_shape_chain(shape_typ* head, bool unzone_all) {
  if (shape_owner_hooks.delete_chain) shape_owner_hooks.delete_chain(head, unzone_all);
}
