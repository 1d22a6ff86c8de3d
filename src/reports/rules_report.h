// The rules report: the design's rules section by section, in the readable
// form or as rule commands.
#pragma once

#include <cstdint>
#include <cstdio>

struct enclosure_typ;
struct net_typ;

// Section bits of the rules report.
namespace rules_section {
constexpr uint32_t kPcb = 0x001, kLayer = 0x002, kClass = 0x004, kNet = 0x008, kGroupSet = 0x010, kGroup = 0x020,
                   kFromTo = 0x040, kClassClass = 0x080, kRegion = 0x100, kPadstack = 0x200, kLayerSet = 0x400;
constexpr uint32_t kAll = 0x7ff;
}  // namespace rules_section

// The argument points at the section bits (none: PCB and layer).
int report_rules(const char* destination, void* sections);
// The chosen sections in their fixed order; none chosen means PCB and layer.
void print_rules_body(FILE* f, uint32_t sections, bool command_form);
// The enclosure and clearance cells of an IC enclosure record between its
// two layers.
void print_device_inter_layer_rule(FILE* f, const char* prefix, const enclosure_typ* rule);
// The design's device-generation rules that were given, one line each.
void print_device_level_rules(FILE* f);
// The rules of the net's from-tos (hard ones first); the number listed.
int print_net_fromto_rules(const net_typ* net, FILE* f, bool with_heading);

// The user properties of the design, of a layer and of a padstack; the
// layer and via reports give 1 without an object, and their by-name entries
// report an unknown name.
int report_design_property(const char* destination, void* argument);
int report_layer(const char* destination, void* layer);
int report_via(const char* destination, void* padstack);
int report_layer_by_name(const char* destination, const char* name);
int report_via_by_name(const char* destination, const char* name);
