// Association tables: hash tables from any hashable value to any value, a
// user type of the interpreter ("assocTable") that the generic built-ins
// (arrayref, setarray, append, remove, length) and the object system's
// method tables use.
#pragma once

#include "lang/core/il.h"

// The save and restore operations of a user type (method slots 16 and 17):
// save writes its pairs (two words each) into the buffer when it is not
// null and gives the pair count; restore rebuilds the object from them.
typedef long (*ilObjSaveFn)(ilValue obj, ilValue* pairs);
typedef bool (*ilObjRestoreFn)(ilValue obj, long count, const ilValue* pairs);

// The generic built-ins' hand-over: when the built-in's table argument is a
// table, performs the table's operation, stores its answer in *result and
// gives true; otherwise false and the built-in carries on.  Built-ins:
// "arrayref", "setarray", "append", "remove", "length".
bool iliTableDispatch(const char* builtin, int argc, const ilValue* argv, ilValue* result);

// The key hash of the tables (before the bucket mask); raises an error for a
// value that cannot be a key.
long iliAssocHash(ilValue key);

bool ilIsAssocTable(ilValue v);
// A new empty table; default_value ilSymUnbound() for none.
ilValue ilMakeAssocTable(const char* name, ilValue default_value, int buckets = 8);
// The value stored under the key, or the table's default (no constructor call).
ilValue ilAssocGet(ilValue table, ilValue key);
// Present keys only: true and *value set.
bool ilAssocFind(ilValue table, ilValue key, ilValue* value);
void ilAssocPut(ilValue table, ilValue key, ilValue value);
// Entries by walking order: the callback gets key and value.
void ilAssocForEach(ilValue table, void (*fn)(ilValue key, ilValue value, void* data), void* data);
// Drops every entry (no destructor calls).
void ilAssocClear(ilValue table);
// The heap checker's test of one table: false (with a warning) when corrupted.
bool iliCheckAssocTable(ilValue table);

namespace il {
void register_assoc_builtins();
}
