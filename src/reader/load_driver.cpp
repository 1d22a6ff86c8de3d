#include "reader/load_driver.h"

#include <cstdio>

#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/termination.h"

void load_design(const char* path) {
  error_log_mode = true;
  FILE* f = path ? std::fopen(path, "r") : nullptr;
  if (!f) {
    error_log_mode = false;
    out_printf("# Program could not open the design file.\n");
    std::fflush(stdout);
    throw ZORTerminationReason(3);
  }
  // The design reader fills the database from here once it exists; until
  // then a design file that opens is taken as loaded.
  std::fclose(f);
  error_log_mode = false;
}
