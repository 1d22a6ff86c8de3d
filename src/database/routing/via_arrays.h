// Via arrays: a padstack with a via array template stands for rows by
// columns of cuts with landing pads around them.  Each distinct array is
// made once as an instance padstack hung on its template, with a via
// definition of its own, and reused afterwards.
#pragma once

#include <cstdint>
#include <vector>

struct padstack_typ;
struct term_typ;

// One cut descriptor as an instance cut it: the connect layers, the cut
// size, the clearance between cuts and the overhangs (x, y) on each layer.
struct via_array_cut_dims {
  int connect1 = 0, connect2 = 0;
  int32_t size_x = 0, size_y = 0, clear_x = 0, clear_y = 0;
  int32_t overhang[2][2] = {};
  bool size_changed = false;
};

// One row (or, with staggered columns, one column) of cuts: its first cut's
// box, the clearance and how many cuts repeat along x or along y.
struct via_array_cut_row {
  int cut = 0;  // the descriptor's place among the template's cuts
  int zlo = 0, zhi = 0;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int32_t clear_x = 0, clear_y = 0;
  int count_x = 0, count_y = 0;
};

struct via_array_instance_typ {
  int rows = 0, columns = 0;
  int stagger = 0;  // 0 none, 1 columns staggered, 2 rows staggered
  std::vector<via_array_cut_dims> cuts;
  std::vector<via_array_cut_row> cut_rows;
  int32_t extent = 0;  // the largest pad width or height
  padstack_typ* next = nullptr;  // the next instance of the same template
};

// Frees an instance chain (with its via definitions) when its template goes.
void free_via_array_instances(padstack_typ* first);

// The number of cuts along one axis of available width; never below 1.
// With single_cut the one cut is stretched to the room inside the
// overhangs (stretched: its size).
int via_array_cut_count(int32_t width, int32_t overhang, int32_t cut, int32_t clear, bool oversize,
                        int32_t oversize_max, bool single_cut, int32_t* stretched);

// The template an array padstack belongs to (itself for a template), or
// none when it is no via array.
padstack_typ* via_array_template_of(padstack_typ* p);

// Overhangs are given as first layer x, y, second layer x, y; -1 takes the
// template's.  The via definition of the instance with these dimensions,
// made when make is set and none matches; none when it cannot be made.
term_typ* find_or_make_via_array(padstack_typ* tmpl, int rows, int columns, int stagger, bool make, int32_t cut_w,
                                 int32_t cut_h, const int32_t overhang[4]);

// The same instance dimensions with other overhangs (-1: the instance's);
// pairs swap when second is below first.  Only for one-cut templates.
term_typ* via_array_with_overhangs(const term_typ* via, int first, int second, const int32_t overhang[4]);

// The two connect layers of a one-cut array via.
bool single_cut_layers(const term_typ* via, int* first, int* second);

// The array padstack of rows x columns of the named template, or none when it
// cannot be made.
padstack_typ* get_array_of_template(const char* template_name, int rows, int columns, double rotation);

// A METAL terminal of a component whose via mark is set (it counts as a via).
bool via_marked_term(const term_typ* term);
