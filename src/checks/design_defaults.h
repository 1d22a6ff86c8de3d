// What the design load leaves for the rest of the program: whether a load is
// under way, the fanout words of the design's mode and the default wire
// width and clearance taken from the PCB rule.
#pragma once

#include <cstdint>

// Up while a design is loaded.
extern bool design_loading;

// The words used for fanout in messages and reports ("Fanout", "Padstack",
// "No_Fanout", "via_at_smd"; their pin-escape forms in IC mode).
const char* fanout_word(int which);
void set_fanout_words();
// Checks the PCB rule's wire width and wire-to-wire clearance and keeps them
// as the design's defaults (2147483647 when the rule gives no usable value).
void check_default_rules();
extern int32_t default_wire_width;
extern int32_t default_clearance;
