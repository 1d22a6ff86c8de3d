// The checks of a design's padstacks and vias after it has been read: each
// padstack is resolved and summarised (extent, layers, whether a shape covers
// its origin), each via of the via list gets its shapes.
#pragma once

struct padstack_typ;
struct term_typ;

// check_padstack over every padstack of the design not yet checked.
void check_all_padstacks();
void check_padstack(padstack_typ* padstack);
// Sets up every via of the list (from its first via); with only_new the
// vias that already have shapes are passed over.
void precheck_via_shapes(term_typ* first_via, bool only_new);
// The IC cut-layer summary of the padstacks of the vias of the list.
void check_all_via_cuts(term_typ* first_via);
void check_via_cut_shapes(padstack_typ* padstack);
