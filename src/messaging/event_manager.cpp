/*
 * Serves sockets and whole-second time-outs from one poll loop. The add, remove and loop
 * operations use an installed replacement table when there is one and the built-in versions
 * otherwise. A pass of serve_once polls the enabled inputs until one is ready or the first
 * time-out falls due, calls the sockets' callbacks, then runs the due time-outs and notes the next
 * one. The input list, slot table, armed time and quit flag are shared without locks, so all calls
 * belong on one thread. Callbacks may add or remove entries, so records are looked up again after
 * a callback instead of being kept by pointer.
 */
#include "messaging/event_manager.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <vector>

namespace {

// ---- input sources ---------------------------------------------------------

struct em_input {
  em_input* next;
  bool enabled;
  int socket;
  emInputCallback callback;
  void* user_data;
};
em_input* inputs = nullptr;

em_input* find_input(int socket) {
  for (em_input* i = inputs; i; i = i->next)
    if (i->socket == socket) return i;
  return nullptr;
}

// ---- the clock ---------------------------------------------------------------

int64_t em_now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
// Stays -1 until the first emTime call sets it so that this reading is 1; adding it to a due time
// gives monotonic seconds again.
int64_t clock_base = -1;  // whole seconds of the monotonic clock, minus one

// ---- time-outs -------------------------------------------------------------
// A table of slots in two lists: pending (slots 0 and 1 are its ends, kept
// in due order) and free (slots 2 and 3).  A slot's number and the low bits
// of its due time make its id, so that an id of a slot since reused is
// refused.
struct em_slot {
  // Both are -1 while the slot is in neither list, as during its own callback; 16 bits suffice
  // because kMaxSlots is below 32,768.
  int16_t next, prev;
  uint32_t due;
  // Null in a free slot, which is how valid tells it from a pending one.
  emTimeoutCallback callback;
  void* user_data;
};
std::vector<em_slot> slots;
constexpr int kGrowth = 64;
constexpr int kMaxSlots = 32704;
uint32_t armed_due = 0;
bool armed = false;

void unlink(int s) {
  slots[size_t(slots[size_t(s)].prev)].next = slots[size_t(s)].next;
  slots[size_t(slots[size_t(s)].next)].prev = slots[size_t(s)].prev;
  slots[size_t(s)].next = slots[size_t(s)].prev = -1;
}

// The slot named by after must have a successor, so 1 and 3 cannot be passed; to append, callers
// pass the end slot's prev.
void link_after(int s, int after) {
  int16_t n = slots[size_t(after)].next;
  slots[size_t(s)].prev = int16_t(after);
  slots[size_t(s)].next = n;
  slots[size_t(after)].next = int16_t(s);
  slots[size_t(n)].prev = int16_t(s);
}

// Appends 64 slots to the free list; the first growth spends four on the list ends and leaves 60
// to use. Resizing can move the table, so no reference to a slot may be held across this call.
bool grow() {
  size_t old = slots.size();
  if (old + kGrowth > size_t(kMaxSlots)) return false;
  slots.resize(old + kGrowth, em_slot{-1, -1, 0, nullptr, nullptr});
  size_t first = old;
  if (old == 0) {
    slots[0] = {1, -1, 0, nullptr, nullptr};
    slots[1] = {-1, 0, 0xFFFFFFFFu, nullptr, nullptr};
    slots[2] = {3, -1, 0, nullptr, nullptr};
    slots[3] = {-1, 2, 0, nullptr, nullptr};
    first = 4;
  }
  for (size_t s = first; s < slots.size(); ++s) link_after(int(s), slots[3].prev);
  return true;
}

bool valid(emTimeoutId id) {
  int s = int(id >> 16);
  if (s < 4 || size_t(s) >= slots.size()) return false;
  const em_slot& sl = slots[size_t(s)];
  // Slot 5 due at 70,000 has the low bits 4,464 and so the id 332,144; the same slot reused with a
  // due time of 70,003 no longer matches it.
  return sl.next != -1 && sl.prev != -1 && (sl.due & 0xFFFF) == (id & 0xFFFF) && sl.callback;
}

// With graphics the platform timer of the event window fires; here the
// loop's wait ends at the first due time, so arming only notes it.
void arm_timer() {
  if (slots.empty() || slots[0].next == 1) {
    armed = false;
    return;
  }
  armed_due = slots[size_t(slots[0].next)].due;
  armed = true;
}

int run_due_timeouts() {
  if (slots.empty()) return 0;
  uint32_t now = emTime();
  for (;;) {
    int s = slots[0].next;
    if (s == 1) return 0;
    if (slots[size_t(s)].due > now) return int(slots[size_t(s)].due - emTime());
    // Copied and unlinked before the call: the callback may grow the table and move the slots, and
    // a loop nested in it must not find this time-out again.
    em_slot copy = slots[size_t(s)];
    unlink(s);
    emTimeoutId id = (uint32_t(s) << 16) | (copy.due & 0xFFFF);
    if (copy.callback) copy.callback(copy.user_data, id);
    // The callback may have grown the table; the slot goes back only now.
    slots[size_t(s)].callback = nullptr;
    link_after(s, slots[3].prev);
  }
}

// Milliseconds until the first pending time-out is due; -1 with none.
int64_t ms_to_first_due() {
  if (!armed) return -1;
  uint32_t now = emTime();
  if (armed_due <= now) return 0;
  // The moment emTime reaches the due second: with a base of 99 and a due time of 6 it is 105,000
  // ms, so at 102,300 ms the wait is 2,700 ms.
  int64_t due_ms = (int64_t(armed_due) + clock_base) * 1000;
  int64_t left = due_ms - em_now_ms();
  return left < 0 ? 0 : left;
}

// ---- the loop ----------------------------------------------------------------

bool quit_requested = false;

// One wait of at most timeout_ms for the enabled sources; the ready ones
// are served, then the due time-outs.  False when polling failed.
bool serve_once(int64_t timeout_ms) {
  std::vector<pollfd> set;
  for (em_input* i = inputs; i; i = i->next)
    if (i->enabled) set.push_back(pollfd{i->socket, POLLIN, 0});
  int64_t due = ms_to_first_due();
  // A negative timeout_ms sets no limit, so a pending due time replaces it; with none pending,
  // poll waits until a socket is ready.
  if (due >= 0 && (timeout_ms < 0 || due < timeout_ms)) timeout_ms = due;
  if (timeout_ms > 60000) timeout_ms = 60000;
  int n = ::poll(set.data(), set.size(), int(timeout_ms));
  // A wait broken by a signal counts as one with nothing ready, and the due time-outs still run.
  if (n < 0 && errno != EINTR) return false;
  // The set is a snapshot, but emSocketEvent looks each socket up again, so an input removed by an
  // earlier callback of this pass is skipped. Hang-ups and errors also set revents and reach the
  // callback.
  if (n > 0)
    for (const pollfd& p : set)
      if (p.revents) emSocketEvent(p.fd, 0);
  run_due_timeouts();
  arm_timer();
  return true;
}

void set_done(void* flag, uint32_t) { *static_cast<bool*>(flag) = true; }

// Keeps one record per socket: adding a socket again replaces its callback and data and gives back
// the same id.
int builtin_add_input(emInputId* id_out, int socket, emInputCallback callback, void* user_data) {
  if (!id_out || !callback || socket < 0) return 3;
  em_input* in = find_input(socket);
  if (!in) {
    in = static_cast<em_input*>(std::calloc(1, sizeof(em_input)));
    if (!in) return 2;
    in->next = inputs;
    inputs = in;
  }
  in->socket = socket;
  in->callback = callback;
  in->user_data = user_data;
  in->enabled = true;
  *id_out = in;
  return 0;
}

int builtin_remove_input(emInputId id) {
  // Walks the links instead of the records, so the head needs no case of its own.
  em_input** at = &inputs;
  while (*at && *at != id) at = &(*at)->next;
  if (!*at) return 1;
  em_input* gone = *at;
  *at = gone->next;
  std::free(gone);
  return 0;
}

int builtin_add_timeout(emTimeoutId* id_out, unsigned seconds, emTimeoutCallback callback,
                        void* user_data) {
  if (slots.empty() || slots[2].next == 3)
    if (!grow()) return 2;
  int s = slots[2].next;
  unlink(s);
  uint64_t due = uint64_t(emTime()) + seconds;
  // Keeps the due time below that of the end slot 1.
  if (due > 0xFFFFFFFFull) due = 0xFFFFFFFEull;
  em_slot& sl = slots[size_t(s)];
  sl.due = uint32_t(due);
  sl.callback = callback;
  sl.user_data = user_data;
  int after = 0;
  // Stops before the first slot that is not due earlier, so among equal due times the newest comes
  // first: a new 5 in 3, 5, 9 goes before the old 5.
  while (slots[size_t(after)].next != 1 && slots[size_t(slots[size_t(after)].next)].due < sl.due)
    after = slots[size_t(after)].next;
  link_after(s, after);
  if (id_out) *id_out = (uint32_t(s) << 16) | (sl.due & 0xFFFF);
  if (slots[0].next == s) arm_timer();
  return 0;
}

int builtin_remove_timeout(emTimeoutId id) {
  if (!valid(id)) {
    std::fputs("Internal error: invalid timerId\n", stderr);
    return 1;
  }
  int s = int(id >> 16);
  unlink(s);
  slots[size_t(s)].callback = nullptr;
  link_after(s, slots[3].prev);
  arm_timer();
  return 0;
}

int builtin_process_events(int seconds) {
  bool done = false;
  emTimeoutId id = 0;
  // The time limit is an ordinary time-out that sets done. With no positive count, or no slot to
  // be had, one pass without waiting is made instead.
  bool timed = seconds > 0 && builtin_add_timeout(&id, unsigned(seconds), set_done, &done) == 0;
  // This includes an input whose callback is running, so a call from inside a callback can still
  // receive on that socket.
  for (em_input* i = inputs; i; i = i->next) i->enabled = true;
  int result = 0;
  if (!timed) {
    if (!serve_once(0)) result = 1;
  } else {
    // The quit flag is left set here, so a main loop around this call ends too.
    while (!done && !quit_requested)
      if (!serve_once(-1)) {
        result = 1;
        break;
      }
    // The time-out points at done on this stack frame and must not outlive it.
    if (!done) builtin_remove_timeout(id);
  }
  return result;
}

int builtin_main_loop() {
  quit_requested = false;
  while (!quit_requested)
    if (!serve_once(-1)) return 1;
  quit_requested = false;
  return 0;
}

emFunctions* installed = nullptr;

}  // namespace

uint32_t emTime() {
  int64_t s = em_now_ms() / 1000;
  if (clock_base < 0) clock_base = s - 1;
  return uint32_t(s - clock_base);
}

int emAddInput(emInputId* id_out, int socket, emInputCallback callback, void* user_data) {
  if (installed) return installed->add_input ? installed->add_input(id_out, socket, callback, user_data) : 4;
  return builtin_add_input(id_out, socket, callback, user_data);
}

int emRemoveInput(emInputId id) {
  if (installed) return installed->remove_input ? installed->remove_input(id) : 4;
  return builtin_remove_input(id);
}

int emAddTimeout(emTimeoutId* id_out, unsigned seconds, emTimeoutCallback callback, void* user_data) {
  if (installed) return installed->add_timeout ? installed->add_timeout(id_out, seconds, callback, user_data) : 4;
  return builtin_add_timeout(id_out, seconds, callback, user_data);
}

int emRemoveTimeout(emTimeoutId id) {
  if (installed) return installed->remove_timeout ? installed->remove_timeout(id) : 4;
  return builtin_remove_timeout(id);
}

int emProcessEvents(int seconds) {
  // Only this operation can be missing from an installed table, since emSetFunctions refuses a
  // null for the other five.
  if (installed) return installed->process_events ? installed->process_events(seconds) : 4;
  return builtin_process_events(seconds);
}

int emMainLoop() {
  if (installed) return installed->main_loop ? installed->main_loop() : 4;
  return builtin_main_loop();
}

// Only sets the flag; the loop sees it once the current pass, with its remaining callbacks, is
// over.
void emQuit(int) { quit_requested = true; }

int emSocketEvent(int socket, long) {
  em_input* in = find_input(socket);
  if (!in) return 0;
  // No second report while the callback runs; it may remove its own input.
  in->enabled = false;
  void* id = in;
  int s = in->socket;
  in->callback(in->user_data, &s, &id);
  // Looked up by socket because the callback may have freed the record.
  if (em_input* again = find_input(socket)) again->enabled = true;
  return 0;
}

void emDumpTimeouts(FILE* out) {
  std::fprintf(out, "The timeout queue at emTime=%u (time()=%lu) is:\n", emTime(),
               static_cast<unsigned long>(std::time(nullptr)));
  if (slots.empty()) return;
  for (int s = slots[0].next; s != 1; s = slots[size_t(s)].next) {
    const em_slot& sl = slots[size_t(s)];
    std::fprintf(out, "  At %4u Call ufunc=0x%p( udata=0x%p, timeoutId=0x%p )\n", sl.due,
                 reinterpret_cast<void*>(sl.callback), sl.user_data,
                 reinterpret_cast<void*>(uintptr_t((uint32_t(s) << 16) | (sl.due & 0xFFFF))));
  }
}

int emTimeoutSlotCount() { return int(slots.size()); }

// Copies the operations into a table of its own, so the caller keeps its record and may free it
// afterwards; a second call overwrites the first.
int emSetFunctions(emMainLoopFn main_loop, emAddInputFn add_input, emRemoveInputFn remove_input,
                   emAddTimeoutFn add_timeout, emRemoveTimeoutFn remove_timeout, emFunctions** record) {
  if (!main_loop || !add_input || !remove_input || !add_timeout || !remove_timeout) return 3;
  if (!installed) installed = static_cast<emFunctions*>(std::calloc(1, sizeof(emFunctions)));
  if (!installed) return 2;
  *installed = emFunctions{main_loop, add_input, remove_input, add_timeout, remove_timeout,
                           record && *record ? (*record)->process_events : nullptr};
  return 0;
}

int emNewFunctions(emFunctions** record_out) {
  if (!record_out) return 3;
  *record_out = static_cast<emFunctions*>(std::calloc(1, sizeof(emFunctions)));
  return *record_out ? 0 : 2;
}

// Changes the record alone; it takes effect when the record is next passed to emSetFunctions.
int emSetProcessFunction(emFunctions** record, emProcessEventsFn fn) {
  if (!record || !*record) return 3;
  (*record)->process_events = fn;
  return 0;
}

int emFreeFunctions(emFunctions** record) {
  if (!record || !*record) return 3;
  std::free(*record);
  *record = nullptr;
  return 0;
}
