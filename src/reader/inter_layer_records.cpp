#include "reader/inter_layer_records.h"

#include "rules/rule_record.h"

void add_inter_layer_rules(rule_typ*, const rule_typ*) {}
