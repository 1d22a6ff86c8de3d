// The board program's link to the extension language and to a messaging
// session: the interpreter and the messaging library started with the
// program, the program's own built-ins (zor_cmd runs a command line,
// drevo_cmd evaluates language text), the export of the command service
// "zor" and the import of the host framework's service, and the console
// read by a second thread while a session is served.
#pragma once

// The start step: session options, the interpreter, the messaging library
// (whose switches leave the arguments).
void skmps_start(int* argc, char** argv);
// Registers the built-ins and runs the interpreter's client start-up once.
void abc_init_clients_xyz(int* argc, char** argv);
bool drevo_link_started();
// True when "-mpssession" or "-mpshost" was given.
bool mps_session_requested();
// The session name given with "-mpssession" ("" without).
const char* mps_session_name();
// 1 when the text may be evaluated.
int check_extension_expression(const char* text);
// Evaluates language text under a trap that prints errors; true when it
// ended without error.
bool drevo_evaluate(const char* text);
// 1 while typed lines are language text, 0 while they are command lines.
extern int drevo_mode_flag;
// Export of "zor" and import of the framework's service, once.
void skmps_connect_services();
// Serves the console through the reader thread and the event loop; returns
// when the loop ends.
int skmps_console_link();
// Serves what is queued; 1 when no console link is active.
int skmps_process_events();
void skmps_exit();
// Fills in the requests to the host framework (runtime/host_requests.h).
void install_host_request_hooks();
