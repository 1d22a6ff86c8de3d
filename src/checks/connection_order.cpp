#include "checks/connection_order.h"

void shell_sort_values(bool descending, int count, double* keys, void** items) {
  if (count < 1) return;
  if (descending)
    for (int i = 1; i <= count; ++i) keys[i] = -keys[i];
  int h = 1;
  while (3 * h + 1 <= count) h = 3 * h + 1;
  for (; h >= 1; h /= 3) {
    for (int i = h + 1; i <= count; ++i) {
      const double key = keys[i];
      void* item = items ? items[i] : nullptr;
      int j = i;
      while (j > h && keys[j - h] > key) {
        keys[j] = keys[j - h];
        if (items) items[j] = items[j - h];
        j -= h;
      }
      keys[j] = key;
      if (items) items[j] = item;
    }
  }
}
