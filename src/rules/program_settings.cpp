/*
 * Holds the one settings record and resets it by assigning a freshly built one, which restores the
 * starting values.
 */
#include "rules/program_settings.h"

program_settings settings;

void reset_program_settings() { settings = program_settings(); }
