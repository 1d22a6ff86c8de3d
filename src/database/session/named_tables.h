// The program-wide tables through which design objects and key bindings are
// found by name; commands are found through the runtime's command registry.
#pragma once

struct hash_table;

hash_table& layerset_table();
hash_table& user_layerset_table();
hash_table& class_table();
hash_table& key_table();
hash_table& image_table();
hash_table& user_layer_table();
hash_table& layer_table();
hash_table& tlayer_table();
hash_table& pads_table();
hash_table& macro_table();
hash_table& net_table();
hash_table& component_table();
