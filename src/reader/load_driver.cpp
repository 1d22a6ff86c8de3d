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
  // Stand-in until the design reader fills the database from here: a design
  // file that opens is taken as loaded.
  std::fclose(f);
  error_log_mode = false;
}
