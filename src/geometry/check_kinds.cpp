/*
 * Defines the working and the configured check sets, both starting with every bit clear.
 */
#include "geometry/check_kinds.h"

check_type_set check_types;
check_type_set configured_check_types;
