#include "route/fanout/grid_settings.h"

grid_settings route_grids;
