// The kestrove program.
#include "shell/app.h"

int main(int argc, char** argv) { return app_main(argc, argv); }

#if defined(__SANITIZE_ADDRESS__)
// An allocation the heap cannot serve must reach the program's own failure
// path, and a crash must end the run the program's own way, as without the
// checker.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:handle_segv=0:handle_abort=0"; }
#endif
