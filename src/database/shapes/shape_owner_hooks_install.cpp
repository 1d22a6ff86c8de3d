// The shape kernel asks the database for a shape's net and has it free
// shapes, so that undo, push-and-shove and the zones hear of each one.
#include "geometry/shape.h"

void install_shape_owner_hooks() {
  shape_owner_hooks.net = [](const shape_typ* s) { return s->getNet(); };
  shape_owner_hooks.destroy = [](shape_typ* s) { s->destroy(); };
  shape_owner_hooks.delete_chain = &delete_shape_chain;
}
