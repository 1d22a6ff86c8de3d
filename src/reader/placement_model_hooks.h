// The placement model (floor plan, identical-pin groups, same-name pin
// lists, the image library) lives on a floor above the reader and the
// writers, yet its sections come and go with the design and session files:
// the reader and the session writer reach it through this table, which the
// placement model fills at start-up.
#pragma once

#include <cstdio>

struct image_typ;

struct placement_model_hooks {
  // The body of (floor_plan ...) after its keyword; 0 or 1.
  int (*read_floor_plan)() = nullptr;
  // The body of (same_pin_name_in_net ...) after its keyword; 0 or 1.
  int (*define_same_pin_name_in_net)(bool command_mode) = nullptr;
  // After a session's (library ...) section.
  void (*apply_library_changes)() = nullptr;
  image_typ* (*load_library_image)(const char* name) = nullptr;
  // What a session writes of the model.
  bool (*same_name_nets_changed)() = nullptr;
  int (*write_session_parser)(FILE* f) = nullptr;
  int (*write_session_library)(FILE* f) = nullptr;
  bool (*floor_plan_exists)() = nullptr;
  int (*write_floor_plan)(FILE* f) = nullptr;
};
placement_model_hooks& placement_model();

// The calls of the reader and the writers.  Unset, a section is passed over
// and nothing is written.
namespace placement_hooks {
int define_same_pin_name_in_net(bool command_mode);
void apply_library_changes();
// None when the library has no such image.
image_typ* load_library_image(const char* name);
bool same_name_nets_changed();
int write_session_parser(FILE* f);
int write_session_library(FILE* f);
bool floor_plan_exists();
int write_floor_plan(FILE* f);
}  // namespace placement_hooks
