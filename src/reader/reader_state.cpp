/*
 * Gives the reader's shared state its start values, in force before any read.
 */
#include "reader/reader_state.h"

bool tandem_pair_flag = false;
bool quick_read_active = false;
box_typ quick_read_box;
const char* host_cad_name = nullptr;
bool ic_interlayer_rules_byte = false;
int pins_in_two_nets = 0;

rule_kind_marks_typ rule_kind_marks;
