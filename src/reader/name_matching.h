// Names of the network section's rule holders as patterns: a name with the
// wildcard character or '?' stands for every matching record.
#pragma once

#include <vector>

struct fromto_group_typ;
using group_typ = fromto_group_typ;
struct net_typ;
struct place_typ;
struct image_typ;
struct term_typ;

bool name_has_wildcard(const char* name);
// The nets the name stands for under the design's case rule: every match
// of a pattern, else the one net of that name; empty when none.
std::vector<net_typ*> nets_named(const char* name);
// The special nets the name or pattern stands for, under the same rule.
std::vector<net_typ*> special_nets_named(const char* name);
// The groups the name stands for (exact case).
std::vector<group_typ*> groups_named(const char* name);
// The nets with the selected mark, in net order.
std::vector<net_typ*> selected_nets();
// The components the name stands for under the design's case rule.
std::vector<place_typ*> components_named(const char* name);
// The images the name stands for under the design's case rule.
std::vector<image_typ*> images_named(const char* name);
// The terminals of the chain (linked through next_in_list) the name stands
// for: every match of a pattern, else the terminals of that name.
std::vector<term_typ*> terminals_named(term_typ* first, const char* name);
