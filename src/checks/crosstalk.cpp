#include "checks/crosstalk.h"

int crosstalk_violation_count = 0;

int check_all_crosstalk(FILE*, bool) { return 0; }
