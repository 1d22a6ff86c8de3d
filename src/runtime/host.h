// The machine the program runs on, for reports and the start-up lines.
#pragma once

// Each output may be null; every text given back is a new copy (free_string).
void host_identification(char** host_name, char** system, char** processor);
