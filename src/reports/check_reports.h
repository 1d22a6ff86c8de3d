// Reports that run a check of the design and print what it finds: net
// order, ECL chains, pins without fanout vias, power fanout order,
// elongation and power-routing failures.
#pragma once

// The argument points at the stub flag: 0 leaves out the stub section that
// otherwise follows the order section.
int report_order_viols(const char* destination, void* with_stubs = nullptr);
int report_netecl(const char* destination, void* = nullptr);
int report_nofanout(const char* destination, void* = nullptr);
int report_pwr_fan_order_viol(const char* destination, void* = nullptr);
int report_elongation_viols(const char* destination, void* = nullptr);
// The argument is the kind text of the title ("proute via_on_mesh").
int report_via_on_mesh(const char* destination, void* kind_text);
