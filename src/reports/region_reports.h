// The region report: the design's rule regions, each with its kind (plain,
// net, class or class-to-class), the class pairs of a class-to-class
// region, and its shapes with their routing direction.  The keepout report:
// every keepout area of the design with its type, shape, layers and
// coordinates.
#pragma once

#include <cstdio>

struct rule_region;

int report_regions(const char* destination, void* = nullptr);
int report_keepouts(const char* destination, void* = nullptr);
// The region section of the rules report: each region's rule and per-layer
// rules, then the class pairs of the class-to-class regions.
void print_region_rules_section(FILE* f);
// The groups of classes of a class-to-class region that share one
// class-pair rule.
void print_region_class_pairs(FILE* stream, const rule_region* region);
