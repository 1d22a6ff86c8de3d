// Records that a higher floor keeps about shapes, such as the conflict
// markers that name the two shapes in conflict, must go before an owner's
// shapes are freed, so that none is left naming a freed shape.
#pragma once

struct shape_typ;

using shape_release_fn = void (*)(const shape_typ* chain);
// The function is called with every owner's chain of shapes freed from now
// on; adding the same one again changes nothing.
void add_shape_release_hook(shape_release_fn fn);
