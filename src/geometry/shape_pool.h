// The shape pool's release of a plain shape, for shape_typ::destroy(), which
// the database defines (database/shapes/shape_records.cpp) since it tells
// undo and push-and-shove and hands polygon parts and marker shapes on.
#pragma once

struct shape_typ;

// Destructs a plain shape (no polygon part, global path nor shape inside a
// marker record) and gives the record back to the shape pool.
void free_plain_shape(shape_typ* s);
