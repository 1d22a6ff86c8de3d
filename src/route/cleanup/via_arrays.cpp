/*
 * Answers requests for a padstack array with a null pointer, whatever the arguments.
 */
#include "route/cleanup/via_arrays.h"

padstack_typ* get_array_of_template(const char* template_name, int rows, int columns, double rotation) {
  return nullptr;
}
