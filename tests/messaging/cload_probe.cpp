// A client library the program loads by name: its start function leaves a
// file in the program's folder, so a test sees that it ran.
#include <cstdio>

extern "C" void libkv_cload_probe_init() {
  if (std::FILE* f = std::fopen("cload_started", "w")) {
    std::fputs("started\n", f);
    std::fclose(f);
  }
}
