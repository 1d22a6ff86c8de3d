// The built-ins the native-code tools use to describe a context's native
// code: incremental, literal, patch and zip vectors, and function queries.
#pragma once

namespace il {
void register_native_unit_builtins();
}  // namespace il
