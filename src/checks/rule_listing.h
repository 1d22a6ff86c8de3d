// The printers that turn a rule record into report lines: every attribute
// in which a rule differs from a reference rule, in the readable report form
// or as rule commands, and the grid lines and inter-layer tables beside them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct inter_layer_typ;
struct rule_typ;

// Set by the rules report body: lines take the command syntax and carry no
// source suffix.
extern bool rule_command_form;

// Lists every attribute of the rule that differs from the reference and is
// set; each line ends with " (source rule)" when the source text is not
// empty.  Sets *printed when a line was printed; true then.
bool print_rule_differences(FILE* f, const rule_typ* rule, const rule_typ* reference, bool* printed, const char* source,
                            bool with_crosstalk);
// "prefix  pin_wire clearance = value" for two object type codes.
void print_clearance_line(FILE* f, int type_a, int type_b, int32_t value, const char* prefix);
void print_rule_length_value(FILE* f, const char* name, int32_t length);
void print_rule_text_value(FILE* f, const char* name, const char* text);
// The name and the grid lines of a grid (negative: no grid); the command
// form writes grid commands with the extra text after the name.
void print_grid_values(FILE* f, const char* name, int32_t x_grid, int32_t y_grid, int32_t x_offset, int32_t y_offset,
                       const char* extra);
// A clearance in the current user unit ("%9.4f"), or -1 ("%6.0f   ") for
// a value that is not set.
std::string format_clearance_cell(int32_t value);
// The staircase table of an inter-layer clearance record.
void print_inter_layer_rule(FILE* f, const char* prefix, const inter_layer_typ* record);
// The inter-layer clearance records of a list as the rule command with the
// head ("rule PCB") that sets them again: a clause per record and value,
// naming the object-kind pairs of that value unless it holds for all.
void print_inter_layer_commands(FILE* f, const char* head, const inter_layer_typ* list);
// Prints, against the base rule (none: the blank rule), the rule made of
// the base rule and the per-layer parts of the rule for each layer, with
// the source word and the layer's name ("class_layer TOP").  In command
// form a layer's part is no clause of the holder's rule command (it would
// set the holder's whole rule): with a definition head ("net A") it is
// written as the definition of that layer rule, else as a note.
void print_layer_parts(FILE* f, const rule_typ* rule, const char* source_word, bool with_crosstalk, bool* printed,
                       const rule_typ* base = nullptr, const char* define_head = nullptr);
// The per-layer parts of the rule beyond those of the reference as the
// layer rule items of a definition (" (layer_rule L (rule ...))"), a layer
// each; empty when there is none.  Command form only.
std::string layer_part_items(const rule_typ* rule, const rule_typ* reference);
// The rule command clauses of what the rule holds beyond the reference,
// joined into one line (" (width 120.0000) ..."), for a definition that
// must stand on one line; empty when there is none.  Command form only.
std::string rule_clauses_on_one_line(const rule_typ* rule, const rule_typ* reference, bool with_crosstalk,
                                     bool* printed = nullptr);
