// The router command state of the run: what the router's command words set
// and the passes read.
#pragma once

#include <cstdint>

struct route_command_state {
  // The last count or dimension read by a router word.
  int32_t count_argument = 1;
  int32_t second_argument = 0;
  bool save_groutes = false;
  bool split_bundle = false;
  int32_t auto_bundle_count = -1;
  int32_t groute_output_mode = 1;
  int32_t groute_mode = 1;
  int32_t padstack_reduction = 0;  // 0 off, 1 auto, 2 on
  bool autosave = false;
  char autosave_name[256] = "$/autosave.w";
  bool bestsave = false;
  char bestsave_name[256] = "$/bestsave.w";
};
extern route_command_state route_words;
void reset_route_command_state();
