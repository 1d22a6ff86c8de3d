// The commands "direction" (a layer's preferred routing direction or its
// direction to a channel) and "limit" (design-wide routing limits of the
// PCB rule).
#pragma once

int cmd_direction();
int cmd_limit();
