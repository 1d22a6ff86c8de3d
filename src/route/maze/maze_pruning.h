// The pruning of a search that has made very many probes: probes lagging
// behind the best progress of the other side are dropped.
#pragma once

struct probe_typ;

bool maze_trim_start();
void maze_prune();
void maze_trim_offer(probe_typ* probe);
// 0 drop, 1 drop once a target was reached, 2 keep.
int maze_trim_test(probe_typ* probe);
void maze_trim_print(int pops, int pbatgt);
