// The files through which component placement leaves and re-enters the
// system: the placement file (also the placement section of designs and
// sessions), the swap history, the was-is and net-pin-change sections of a
// session, the image list and the selected-components list.
#pragma once

#include <cstdio>

#include "database/placement_state.h"

struct image_typ;

namespace plc_write_flags {
constexpr int kChangedOnly = 0x8;      // only components changed since the last write
constexpr int kResetChanged = 0x20;    // clear the changed marks afterwards
constexpr int kBoundary = 0x8000;      // include the floor-plan boundary
}  // namespace plc_write_flags

enum component_file_kind { COMPONENT_FILE_PLACEMENT = 1, COMPONENT_FILE_FLOOR_PLAN = 2, COMPONENT_FILE_IMAGES = 3,
                           COMPONENT_FILE_SWAP = 4 };

// Writers return 0 on success (also when the user declined to replace a
// file: then nothing is written) and 1 on failure.
int write_component_file(int kind, const char* name, int flags);
int write_placement_file(const char* name, int flags);
int write_placement(FILE* stream, bool in_session, int flags);
// " (mirror y)", " (mirror x)", " (mirror xy)" or " (mirror off)" for a
// component's mirror code 1 to 4, else nothing.
const char* placement_mirror_text(int code);
int write_swap_history(FILE* stream);
int write_swap_file(const char* name);
int write_was_is(FILE* stream);
int write_net_pin_changes(FILE* stream);
int write_image_file(const char* name);
int write_selected_components(const char* name);

// The read command's entry: the placement file (read by the design
// reader's placement reader), then the refresh of the design.
int read_placement(const char* path, int flags);
