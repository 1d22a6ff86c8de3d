// Global routing state that other subsystems read.  The global router grows here.
#pragma once

// Set while global routing partitions the design: wires being replaced
// (state 1) are then not walked by the path searches.
extern bool global_partition_active;
