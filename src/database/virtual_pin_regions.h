// Virtual pin regions: diamonds (the points within a Manhattan distance of a
// centre) kept for each virtual pin, the neighbours of a virtual pin with the
// length limits of the connections through it, the cached length matrix of a
// net, and the diamond arithmetic that placement uses.
#pragma once

#include <cstdint>
#include <vector>

struct guide_typ;
struct link_typ;
struct net_typ;
struct padstack_typ;
struct term_typ;

// Bounds in rotated coordinates u = x + y, v = x - y.
struct diamond {
  int32_t ulo = 0, uhi = 0, vlo = 0, vhi = 0;
  bool operator==(const diamond&) const = default;
};

namespace region_flags {
constexpr uint32_t kValid = 1u << 0;
constexpr uint32_t kLimitFlag = 1u << 1;  // a neighbour's limit came from a from-to rule
constexpr uint32_t kFrozen = 1u << 2;     // bounds replaced without clearing the rest
}  // namespace region_flags

struct diamond_typ {
  term_typ* terminal = nullptr;
  term_typ* anchor = nullptr;
  int32_t nearest_x = 0, nearest_y = 0;
  int32_t second_x = 0, second_y = 0;
  diamond bounds;
  int32_t slack = 0;
  int32_t slack2 = 0;
  int32_t via_assignment = 0;
  int32_t via_radius = 0;
  padstack_typ* via_padstack = nullptr;
  term_typ* via_source = nullptr;
  int32_t grid_x = 0, grid_y = 0;
  int32_t budget = 0;
  uint32_t flags = 0;
  diamond saved;
};

diamond diamond_of_point(int32_t x, int32_t y, int32_t c);
diamond diamond_grow(const diamond& d, int32_t a);
diamond diamond_intersect(const diamond& d1, const diamond& d2);
void diamond_centre(const diamond& d, int32_t* x, int32_t* y);
bool diamond_contains(const diamond& d, int32_t x, int32_t y);

diamond_typ* region_of(const term_typ* t);
diamond_typ* new_region(term_typ* t, const diamond& bounds);
void set_region(diamond_typ* region, const diamond& bounds, bool valid);
void rekey_region(term_typ* t, term_typ* target);
void drop_or_centre_region(term_typ* t);
// Forgets the region of a terminal that goes away.
void forget_region(const term_typ* t);
// Every region dropped (a new design).
void clear_regions();
int region_count();
int32_t region_neighbours(const term_typ* t, int32_t* nearest_x, int32_t* nearest_y, int32_t* second_x,
                          int32_t* second_y, int32_t* second_slack);
void region_set_via_assignment(term_typ* t, int32_t value);
int32_t region_via_assignment(const term_typ* t);
void region_set_anchor(term_typ* t, term_typ* anchor, int32_t length);
int32_t region_anchor(const term_typ* t, term_typ** anchor);
bool region_accepts_point(const term_typ* t, int32_t x, int32_t y);
// With centre_x/centre_y, also the centre of the region.
int32_t region_radius(const term_typ* t, int32_t* centre_x = nullptr, int32_t* centre_y = nullptr);
int32_t virtual_pin_detour(const term_typ* a, const term_typ* b);
// The terminals of a chain of connections joining the two ends of a direct
// guide, from its to end to its from end.
link_typ* find_fromto_path(const guide_typ* direct_guide);

// Rule values A (the design's wire-to-wire clearance, scaled) and B (its
// wire width); INT32_MAX when the rules give none.
int32_t virtual_pin_rule_a();
int32_t virtual_pin_rule_b();

// -- neighbours --------------------------------------------------------------------------

struct vp_neighbour {
  term_typ* term = nullptr;
  term_typ* partner = nullptr;
  int32_t min_length = 0, max_length = 0;
  int kind = 0;  // 0 none, 1 minimum only, 2 maximum only, 3 both
  bool path_flag = false;
  bool limit_flag = false;
};

struct vp_neighbours {
  std::vector<vp_neighbour> list;
  int counted = 0;
  int max_count = 0;
  int min_count = 0;
};

// One path per direct guide of the net's second list (free_guide_paths).
std::vector<link_typ*> make_guide_paths(net_typ* net);
void free_guide_paths(std::vector<link_typ*>& paths);
// False (nothing counted) when t has no neighbour; paths may be null.
bool collect_virtual_pin_neighbours(term_typ* t, const link_typ* exclude, const std::vector<link_typ*>* paths,
                                    vp_neighbours& out);
// Frees what a neighbour collection left: the cached length matrix.
void free_virtual_pin_neighbours(vp_neighbours& n);
void build_length_matrix(term_typ* t, const std::vector<link_typ*>& paths);
// The cached matrix entry between two terminals of the cached net (0 when none).
int64_t length_matrix_entry(const term_typ* a, const term_typ* b);
bool length_matrix_exists();
// False when no neighbour took part (d then unchanged).
bool intersect_neighbour_diamonds(const vp_neighbours& n, diamond_typ* region, diamond* d);
