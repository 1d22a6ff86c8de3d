// Reports over nets and components: the wired length per layer and the
// vias per padstack of one or more nets, and the placement of the components.
#pragma once

#include <cstdio>
#include <vector>

struct net_typ;

// The nets the name or pattern stands for; unknownObjectType and 1 when
// none.
int report_netlen_by_name(const char* destination, const char* name);
// The argument is the std::vector<net_typ*> of the nets to list.
int report_netlen(const char* destination, void* nets);

// Every component, or only the selected ones when any is selected, with its
// position, side (mirroring in the IC mode), rotation, pins, wire links and
// the lengths of its links.
int report_plcment(const char* destination, void* = nullptr);

// The component of that reference; compNotFound and 1 when there is none.
int report_comp_by_name(const char* destination, const char* reference);
// The argument is the place_typ; 1 without writing when there is none.
int report_comp(const char* destination, void* component);
