// The event manager: sockets to be called back when they can be read (data,
// a connection to accept, or the peer's close) and time-outs of whole
// seconds, served from one loop on the main thread.  Every operation goes
// through a replaceable table so that a host with an event loop of its own
// can put its own operations in; the built-in ones serve otherwise.
// Status codes: 0 success, 1 not found or failed, 2 platform or allocation
// failure, 3 bad argument, 4 operation missing.
#pragma once

#include <cstdint>
#include <cstdio>

typedef void (*emInputCallback)(void* user_data, int* socket, void** input_id);
typedef void (*emTimeoutCallback)(void* user_data, uint32_t timeout_id);
typedef void* emInputId;
typedef uint32_t emTimeoutId;

int emAddInput(emInputId* id_out, int socket, emInputCallback callback, void* user_data);
int emRemoveInput(emInputId id);
int emAddTimeout(emTimeoutId* id_out, unsigned seconds, emTimeoutCallback callback, void* user_data);
int emRemoveTimeout(emTimeoutId id);
// A positive count runs the loop for that many seconds; zero or less only
// serves what is ready now.
int emProcessEvents(int seconds);
// Serves events until emQuit.
int emMainLoop();
// Ends the innermost emMainLoop (the quit message of the loop).
void emQuit(int exit_code);
// Calls the callback of the socket's input, as a readiness report does.
int emSocketEvent(int socket, long parameter);
// The clock of the time-outs: whole seconds, the first reading is 1.
uint32_t emTime();
void emDumpTimeouts(FILE* out);

// Replacement operations.
typedef int (*emMainLoopFn)();
typedef int (*emAddInputFn)(emInputId*, int, emInputCallback, void*);
typedef int (*emRemoveInputFn)(emInputId);
typedef int (*emAddTimeoutFn)(emTimeoutId*, unsigned, emTimeoutCallback, void*);
typedef int (*emRemoveTimeoutFn)(emTimeoutId);
typedef int (*emProcessEventsFn)(int);
struct emFunctions {
  emMainLoopFn main_loop;
  emAddInputFn add_input;
  emRemoveInputFn remove_input;
  emAddTimeoutFn add_timeout;
  emRemoveTimeoutFn remove_timeout;
  emProcessEventsFn process_events;
};
int emSetFunctions(emMainLoopFn, emAddInputFn, emRemoveInputFn, emAddTimeoutFn, emRemoveTimeoutFn,
                   emFunctions** record);
int emNewFunctions(emFunctions** record_out);
int emSetProcessFunction(emFunctions** record, emProcessEventsFn fn);
int emFreeFunctions(emFunctions** record);
// The number of timeout slots the table holds (for checks of its growth).
int emTimeoutSlotCount();
