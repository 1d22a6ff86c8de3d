#include "support/command_line.h"

#include "shell/command_step.h"
#include "shell/command_table.h"
#include "support/capture.h"

std::string run_command_line(const char* line, int* result) {
  // A test program may have built the table already.
  if (!first_command_entry()) register_all_commands();
  output_capture cap;
  const int r = execute_command_string(line);
  std::string all = cap.out() + cap.err();
  const std::string echo = std::string(line) + "\n";
  if (all.compare(0, echo.size(), echo) == 0) all.erase(0, echo.size());
  if (result) *result = r;
  return all;
}
