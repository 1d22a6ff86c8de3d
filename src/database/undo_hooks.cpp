/*
 * Defines the shared hook table and recording state, initially null, off or zero.
 */
#include "database/undo_hooks.h"

undo_hook_table undo_hooks;

bool ZORUndo_recording_active = false;
bool design_change_recording = false;
int undo_graphics_mode = 0;
