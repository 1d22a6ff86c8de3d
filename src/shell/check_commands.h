// The check commands: "check", "check_type", "check_setup" and "setup_check".
#pragma once

void register_check_commands();
