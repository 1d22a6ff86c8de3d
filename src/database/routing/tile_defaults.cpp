/*
 * Keeps one shared, unowned pointer; setting it frees nothing it replaces.
 */
#include "database/routing/tile_defaults.h"

namespace {
void* default_record = nullptr;
}

void* space_tile_default_record() { return default_record; }
void set_space_tile_default_record(void* record) { default_record = record; }
