// The row escape pass: the outer rows and columns of pins of a large
// single-layer component are escaped with a short straight wire to a via
// on a line beside the row, inside the component, after the connections
// whose far ends would cross each other have been sorted out.  Also the
// count of bus-like runs of pins.
#pragma once

#include <cstddef>
#include <vector>

// Escape classes of a connection leaving a row.
namespace row_class {
constexpr int kNone = 0, kBelow = 1, kAbove = 2, kMiddle = 4;
}

// A connection leaving a row: the index of its pin along the row and its
// class.
struct row_connection {
  int pin_index = 0;
  int escape_class = row_class::kNone;
};

// Demotes, one at a time, the connection crossing the most others to the
// middle class, until none crosses another.  Returns how many it demoted.
int reduce_row_crossings(std::vector<row_connection>& connections);
// The crossings of one connection with the others.
int row_crossings(const std::vector<row_connection>& connections, std::size_t i);

struct bus_counts {
  int horizontal = 0, vertical = 0;
};
// Prints "## bus horizontal=%d vertical=%d".
bus_counts bus_statistics();

struct row_escape_result {
  int components = 0;  // components whose rows were escaped
  int escaped = 0;     // connections given an escape
  int refused = 0;     // escapes taken back because they met something
};
// The pass.
row_escape_result escape_rows_pass();
