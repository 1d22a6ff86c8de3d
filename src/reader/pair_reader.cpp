// Differential pairs, wire pairs and bundles of the network section and of
// the define and forget commands.
#include "reader/network_rules.h"
#include "reader/reader_services.h"

int read_pair_section(int) { return skip_unread_list("Network entry", "pair"); }
int read_bundle(int) { return skip_unread_list("Network entry", "bundle"); }
int read_unpair() { return 1; }
