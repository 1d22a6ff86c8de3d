/*
 * Keeps one shared list, made on the first call and left alive through program exit.
 */
#include "database/test_point_list.h"

std::vector<test_point_record>& design_test_points() {
  static auto* points = new std::vector<test_point_record>;
  return *points;
}
