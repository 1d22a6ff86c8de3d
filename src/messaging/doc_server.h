// The documentation server `lfServer`: exports the service "WD" of the
// documentation client's requests in the session "LF" and logs each
// request it serves, one line on standard output: the function's name and
// its arguments, separated by tabs.
#pragma once

// Serves until a shut-down request; the process's exit status.
int doc_server_run(int argc, char** argv);
