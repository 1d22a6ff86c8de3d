// The readers of the rule holders that the network section and the define
// command carry: classes and class pairs, layer sets and layer noise
// weights, groups and group sets, differential pairs and bundles.  Each is
// entered with its keyword read and consumes its list up to and including
// the ")"; each returns 0, or 1 after its report.
#pragma once

struct group_set_typ;
struct fromto_group_typ;
using group_typ = fromto_group_typ;
struct link_typ;
struct net_class_typ;
struct rule_typ;

// (class <name> {<net>} {(element)}); with a backup rule (the define
// command) a failed redefinition gets its rule back from it.  The class
// read goes to out when given (none after a failure that forgot it).
int read_class(rule_typ* backup, net_class_typ** out = nullptr);
// Forgets the reader's report counts (a new load).
void reset_class_reader();
// After class_class or class_pair; region names the region in region mode.
int read_class_pair(const char* region);
int read_layer_set();
// {(layer_pair <layer> <layer> <weight>)} ")": each weight goes into the
// layer coupling table that the router and the crosstalk check read.
int read_layer_noise_weights();
// The layer noise weights as they are now, for undo.
class state_snapshot;
state_snapshot* capture_layer_noise_weights();

// (group ...); break_up (the define command) re-derives the nets of the
// group's from-tos afterwards.  The group read goes to out when given.
int read_group(int break_up, group_typ** out = nullptr);
int read_group_set(group_set_typ** out);
// [<prefix>] <first> <last> <step> [<suffix>] ")": one name per value.
int read_name_range(link_typ** names);
// Names up to ")".
int read_name_list(link_typ** names);

// (pair ...); verbose (the define command) reports each pair formed.
int read_pair_section(int verbose);
// 0 on success, else the failure state.
int read_bundle(int verbose);
// The pair form of the forget command.
int read_unpair();
