// The handlers of the placement command words, each reading the rest of its
// line.  Only the placement command table calls them: it registers the
// words and runs each handler inside the steps every placement word shares.
#pragma once

// Reads the words of the command that its handler leaves, up to the end of
// its statement: the next command of the line ("a; b") stays.
void plc_pass_over_statement();
// What every move by command leaves behind: the engine builds its model
// again from the components as they now stand, and the view is redrawn.
void plc_after_move();

int plc_initplace_word(const char* word);
int plc_interchange_word(const char* word);
int plc_associate_word(const char* word);
int plc_disassociate_word(const char* word);
int plc_setupplace_word(const char* word);
int plc_unplace_word(const char* word);
int plc_site_word(const char* word);
int plc_room_rule_word(const char* word);
// "place_rule" target [rule text]: the text read into the target's place
// rules as the design file gives them.
int plc_place_rule_word(const char* word);
int plc_snap_place_word(const char* word);
int plc_place_status_file_word(const char* word);
int plc_swap_word(const char* word);
int plc_swap_all_word(const char* word);
int plc_place_word(const char* word);
int plc_flip_word(const char* word);
int plc_pivot_word(const char* word);
int plc_lock_word(const char* word);
int plc_unlock_word(const char* word);
int plc_trade_word(const char* word);
int plc_relocate_word(const char* word);
int plc_rebuild_power_nets_word(const char* word);
int plc_secondary_connection_word(const char* word);
int plc_size_zoom_word(const char* word);
// Switches of interactive placement, each shown in its GUI variable:
// "keep_selected on|off", "move_with_vector on|off", "splash off|on|
// orthogonal|horizontal|vertical", "ripupmode none|alap|seg|wire|net".
int plc_keep_selected_word(const char* word);
int plc_move_with_vector_word(const char* word);
int plc_splash_word(const char* word);
int plc_ripupmode_word(const char* word);
// "skip_io_frame on|off", a cell's switch, shown in its GUI variable.
int plc_skip_io_frame_word(const char* word);
int plc_align_word(const char* word);
int plc_push_word(const char* word);
