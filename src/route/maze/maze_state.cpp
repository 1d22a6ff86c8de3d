#include "route/maze/maze_state.h"

maze_search_state maze;
