#include "runtime/shell_state.h"

int graphics_level = 0;
int graphics_flag = 0;
int do_file_depth = 0;
int platform_code = 32;
int polygon_decomposition_mode = 1;
int new_polygon_decomposition = 2;
bool search_tapering = true;
bool microvia = false;
bool rotate_via = false;
int zone_rule_notice_silenced = 0;
bool inspect_terms_display = false;
int inspect_level = 1;
bool stop_requested = false;
int rule_compilation_state = 0;
int command_counter = 0;
