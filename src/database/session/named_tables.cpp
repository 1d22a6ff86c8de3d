#include "database/session/named_tables.h"

#include "runtime/hash_table.h"

// Each table is made on first use and kept for the whole run.  The case flag
// 1 tables compare exactly only while the design's names are case-sensitive.
#define KV_NAMED_TABLE(fn, name, buckets, case_flag)                  \
  hash_table& fn() {                                                  \
    static hash_table* table = new hash_table(name, buckets, case_flag); \
    return *table;                                                    \
  }

KV_NAMED_TABLE(layerset_table, "layerset", 127, false)
KV_NAMED_TABLE(user_layerset_table, "user layerset", 257, true)
KV_NAMED_TABLE(class_table, "class", 127, false)
KV_NAMED_TABLE(key_table, "key", 257, false)
KV_NAMED_TABLE(image_table, "image", 509, true)
KV_NAMED_TABLE(user_layer_table, "user layer", 257, true)
KV_NAMED_TABLE(layer_table, "layer", 257, false)
KV_NAMED_TABLE(tlayer_table, "tlayer", 257, true)
KV_NAMED_TABLE(pads_table, "pads", 509, true)
KV_NAMED_TABLE(macro_table, "macro", 127, false)
KV_NAMED_TABLE(net_table, "net", 1021, true)
// "component" holds component records with callbacks of its own: it lives
// with the component records (database/component.cpp).
