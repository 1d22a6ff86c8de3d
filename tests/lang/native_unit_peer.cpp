// A native code unit's library as the interpreter loads it: one init
// procedure, which hands back the last of the further values it was given
// (nil without any), so that a test sees the values arrive in order.
#include <cstdint>

extern "C" uintptr_t kvPeerInit(int count, const uintptr_t* values, void* state) {
  if (!state || count <= 0) return 0;
  return values[count - 1];
}
