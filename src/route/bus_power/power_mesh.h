// Vias where power metal of one net crosses on two layers, the via-on-mesh
// kind with its failure records, and the protection of trunks.
#pragma once

#include <cstdio>

struct link_typ;
struct shape_typ;
struct term_typ;

// 1 when a via now joins the two shapes (made here or already there), else 0.
int join_shapes_with_via(shape_typ* a, term_typ* ta, shape_typ* b, int direction);
// Joins every new stripe that crosses an earlier one of its net with a via;
// the number of joins made.
int join_stripe_layers(link_typ* earlier, link_typ* made, int direction);
// The failure section of the via-on-mesh report.
void print_connection_failures(FILE* stream);
// The number of failure records of the last via-on-mesh pass.
int connection_failure_count();
// The failures name the last design's nets and places: a new design
// starts without them.
void forget_connection_failures();
