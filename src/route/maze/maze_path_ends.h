// The ends of the last path the maze found in pair routing.
#pragma once

struct shape_typ;

// While pair routing, keeps copies of the first probe of the path just found
// and of the last probe of its chain; the copies stay until the next path.
void record_maze_path_ends();
const shape_typ* maze_path_first_probe();
const shape_typ* maze_path_last_probe();
