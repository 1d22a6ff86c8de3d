// Which rule required the clearance of a conflict marker, and the
// explanation of a marker for the measure tool.
#pragma once

#include <cstddef>
#include <cstdint>

struct shape_typ;
struct ConflictSide;
struct ConflictPair;

// Where a rule comes from.
enum rule_source_kind {
  RS_REGION = 1,
  RS_PADSTACK = 2,
  RS_CLASS_CLASS_LAYER = 3,
  RS_CLASS_CLASS = 4,
  RS_FROMTO_LAYER = 5,
  RS_FROMTO = 6,
  RS_GROUP_LAYER = 7,
  RS_GROUP = 8,
  RS_NET_LAYER = 9,
  RS_NET = 10,
  RS_GROUP_SET_LAYER = 11,
  RS_GROUP_SET = 12,
  RS_CLASS_LAYER = 13,
  RS_CLASS = 14,
  RS_LAYER = 15,
  RS_PCB = 16,
};

struct rule_source {
  int kind = 0;
  const void* owner = nullptr;
  const void* other = nullptr;
  int layer = 0;
};

class conflict_marker;
// The rule of a clearance conflict marker; none when a shape is missing.
rule_source* penalty_query(const conflict_marker* marker);
// The rule search of one side: the clearance of the rule found, or -1.
int32_t rule_search_side(rule_source* result, const ConflictPair& pair, const ConflictSide& side, int low, int high,
                         int32_t required);
void explain_clearance(const conflict_marker* marker, const rule_source* source);
// The marker's explanation: the rule found for it, explained.
void explain_conflict_marker(const conflict_marker* marker);
// A word for the kind of object that owns the shape.
const char* object_kind_word(const shape_typ* s, int layer);
void rule_source_text(const rule_source* source, char* buffer, size_t size);
