// The command "delete": removes generated objects from the design.
#pragma once

int cmd_delete(const char* word);
