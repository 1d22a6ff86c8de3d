/*
 * Wraps system and C library calls in functions that mostly report failure as -1 or null and hand
 * results back in the layer's own records or in static buffers, which a later call overwrites. The
 * user lookups all end in one helper that fills a single shared record, and the system description
 * can come from a stored copy instead of the kernel. The random generator is the main stateful
 * part: its entry points first make sure a default state array exists, then work through shared
 * pointers into the current array. Switching arrays first writes the old position into the old
 * array, so that it can be resumed later. Date parsing builds on the tokenizer, which cuts a
 * private copy of the text.
 */
#include "runtime/kw_posix.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/times.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <ctime>

// ---- Users and the system ---------------------------------------------------------

namespace {
kw_passwd user_record;
char user_name[256];
char user_comment[256];
char user_home[kKwPathMax];
char user_shell[256];
char user_password[] = "*";
// Set once kwGetPwEnt has handed out its record; kwSetPwEnt and kwEndPwEnt both clear it, so
// either one restarts the enumeration.
bool entry_given = false;

kw_utsname library_description;

kw_passwd* fill_user(const passwd* pw, int id) {
  std::snprintf(user_name, sizeof user_name, "%s", pw ? pw->pw_name : "???");
  std::snprintf(user_comment, sizeof user_comment, "%s", pw && pw->pw_gecos && *pw->pw_gecos ? pw->pw_gecos : "User");
  std::snprintf(user_home, sizeof user_home, "%s", pw && pw->pw_dir ? pw->pw_dir : "/");
  std::snprintf(user_shell, sizeof user_shell, "%s", pw && pw->pw_shell ? pw->pw_shell : "/bin/sh");
  user_record.name = user_name;
  user_record.password = user_password;
  user_record.uid = pw ? static_cast<int>(pw->pw_uid) : id;
  user_record.gid = pw ? static_cast<int>(pw->pw_gid) : 0;
  user_record.comment = user_comment;
  user_record.home = user_home;
  user_record.shell = user_shell;
  return &user_record;
}

void copy_field(char* to, size_t size, const char* from) { std::snprintf(to, size, "%s", from ? from : ""); }
}  // namespace

// The account of the effective user id decides; the login name of the terminal session is asked
// for only when that id has no account entry.
const char* kwGetLogin() {
  static char name[40];
  if (const passwd* pw = ::getpwuid(::geteuid())) {
    copy_field(name, sizeof name, pw->pw_name);
    return name;
  }
  if (::getlogin_r(name, sizeof name) == 0 && *name) return name;
  return nullptr;
}

kw_passwd* kwGetPwNam(const char* name) {
  if (!name) return nullptr;
  const passwd* pw = ::getpwnam(name);
  // The id argument counts only when there is no entry, so 0 is never seen here.
  return pw ? fill_user(pw, 0) : nullptr;
}

kw_passwd* kwGetPwUid(int id) { return fill_user(::getpwuid(static_cast<uid_t>(id)), id); }

kw_passwd* kwGetPwEnt() {
  if (entry_given) return nullptr;
  entry_given = true;
  int id = static_cast<int>(::geteuid());
  return fill_user(::getpwuid(static_cast<uid_t>(id)), id);
}

void kwSetPwEnt() { entry_given = false; }
void kwEndPwEnt() { entry_given = false; }

int kwGetUid() { return static_cast<int>(::geteuid()); }
int kwSetUid(int id) { return ::setuid(static_cast<uid_t>(id)); }
// The -1 leaves the effective id as it is.
int kwSetRealUid(int id) { return ::setreuid(static_cast<uid_t>(id), static_cast<uid_t>(-1)); }
int kwSetEffUid(int id) { return ::seteuid(static_cast<uid_t>(id)); }
int kwProcessUserId() { return static_cast<int>(::getuid()); }

int kwUname(kw_utsname* record) {
  if (!record) return -1;
  // A filled machine field marks the stored description as present. The address test lets a call
  // on the stored description itself reach the system query, instead of copying the record onto
  // itself.
  if (record != &library_description && library_description.machine[0]) {
    *record = library_description;
    return 0;
  }
  struct utsname u;
  if (::uname(&u) != 0) return -1;
  copy_field(record->sysname, sizeof record->sysname, u.sysname);
  copy_field(record->nodename, sizeof record->nodename, *u.nodename ? u.nodename : "localhost");
  copy_field(record->release, sizeof record->release, u.release);
  copy_field(record->version, sizeof record->version, u.version);
  copy_field(record->machine, sizeof record->machine, u.machine);
  // The host id: the sum of i * c_i over node name and machine together.
  long sum = 0;
  // The index runs on from the node name into the machine name. With node "ab" and machine "c" the
  // sum is 0*97 + 1*98 + 2*99 = 296, written as "128" in hex. Bytes count as signed, so those
  // above 127 lower the sum.
  long i = 0;
  for (const char* text : {record->nodename, record->machine})
    for (const signed char* c = reinterpret_cast<const signed char*>(text); *c; ++c, ++i) sum += i * *c;
  std::snprintf(record->hostid, sizeof record->hostid, "%lx", static_cast<unsigned long>(sum));
  return 0;
}

kw_utsname* kwLibraryUtsname() { return &library_description; }

int kwUname(char* node_name, size_t size) {
  kw_utsname u;
  if (kwUname(&u) != 0) {
    // The buffer gets a text on failure too, so a caller that ignores the result can still print
    // it.
    std::snprintf(node_name, size, "unknown");
    return -1;
  }
  std::snprintf(node_name, size, "%s", u.nodename);
  return 0;
}

// ---- Time and processes ------------------------------------------------------------

long kwTimes(kw_tms* record) {
  struct tms t;
  if (::times(&t) == static_cast<clock_t>(-1)) return -1;
  // The system counts in clock ticks, and the record holds milliseconds: at 100 ticks a second,
  // 250 ticks become 250 * 1000 / 100 = 2500. Multiplying first keeps the fraction of a second.
  long ticks = ::sysconf(_SC_CLK_TCK);
  if (ticks <= 0) ticks = 100;
  if (record) {
    record->user = static_cast<long>(t.tms_utime) * 1000 / ticks;
    record->system = static_cast<long>(t.tms_stime) * 1000 / ticks;
    record->children_user = static_cast<long>(t.tms_cutime) * 1000 / ticks;
    record->children_system = static_cast<long>(t.tms_cstime) * 1000 / ticks;
  }
  // The result is the processor time from clock(), in units of CLOCKS_PER_SEC, not the tick count
  // that times() returned; it is given even when record is null.
  return static_cast<long>(std::clock());
}

int kwGetRusage(int who, kw_rusage* record) {
  if (!record) return -1;
  struct rusage r;
  if (::getrusage(who == 0 ? RUSAGE_SELF : RUSAGE_CHILDREN, &r) != 0) return -1;
  record->user = {static_cast<long>(r.ru_utime.tv_sec), static_cast<long>(r.ru_utime.tv_usec)};
  record->system = {static_cast<long>(r.ru_stime.tv_sec), static_cast<long>(r.ru_stime.tv_usec)};
  // The order is that of the fields after the two times in struct rusage; readers of the record
  // index by it, and the count must match the array in kw_rusage.
  const long other[14] = {r.ru_maxrss, r.ru_ixrss,  r.ru_idrss,  r.ru_isrss,  r.ru_minflt,   r.ru_majflt, r.ru_nswap,
                          r.ru_inblock, r.ru_oublock, r.ru_msgsnd, r.ru_msgrcv, r.ru_nsignals, r.ru_nvcsw,  r.ru_nivcsw};
  std::memcpy(record->other, other, sizeof other);
  return 0;
}

int kwGetTimeOfDay(kw_time_value* time, kw_time_zone* zone) {
  struct timeval tv;
  ::gettimeofday(&tv, nullptr);
  if (time) *time = {static_cast<long>(tv.tv_sec), static_cast<long>(tv.tv_usec)};
  if (zone) {
    time_t now = tv.tv_sec;
    struct tm local;
    ::localtime_r(&now, &local);
    // tm_gmtoff counts seconds east of UTC, hence the sign change: one hour east is 3600 and gives
    // -60.
    zone->minutes_west = static_cast<int>(-local.tm_gmtoff / 60);
    zone->daylight = local.tm_isdst > 0;
  }
  return 0;
}

namespace {
// Written by the signal handler and read by the sleep loop, so it has to be volatile and of a type
// that is written in one piece.
volatile sig_atomic_t interrupted_while_sleeping = 0;
void note_interrupt(int) { interrupted_while_sleeping = 1; }
}  // namespace

// While the sleep lasts the interrupt only ends it; the handler that was
// installed before then gets the signal, unless it was the default or the
// ignore setting (the interrupt then only ends the sleep).
int kwSleep(int seconds) {
  struct sigaction mine{}, before{};
  mine.sa_handler = note_interrupt;
  sigemptyset(&mine.sa_mask);
  ::sigaction(SIGINT, &mine, &before);
  interrupted_while_sleeping = 0;
  while (seconds > 0 && !interrupted_while_sleeping) {
    // Sleeping in steps of one second lets the result tell how many seconds were left. A second
    // that is broken off is not counted as slept: a sleep of 5 interrupted during its third second
    // returns 3.
    struct timespec left = {1, 0};
    // Another signal also breaks off nanosleep, which then stores the rest of the second in left;
    // the loop sleeps that rest, so such signals do not shorten the sleep.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR && !interrupted_while_sleeping) {
    }
    if (interrupted_while_sleeping) break;
    --seconds;
  }
  ::sigaction(SIGINT, &before, nullptr);
  if (interrupted_while_sleeping) {
    interrupted_while_sleeping = 0;
    // The flag tells which of the two handler forms is in force; they may share storage, so only
    // the matching one may be read. The handler is called directly, after its setting was
    // restored, with a siginfo that holds just the signal number and with no context.
    if (before.sa_flags & SA_SIGINFO) {
      if (before.sa_sigaction) {
        siginfo_t info{};
        info.si_signo = SIGINT;
        before.sa_sigaction(SIGINT, &info, nullptr);
      }
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
      before.sa_handler(SIGINT);
    }
  }
  return seconds;
}

int kwPause() {
  ::pause();
  // pause() comes back only after a signal handler has returned, so this is its one normal
  // outcome.
  errno = EINTR;
  return -1;
}

long kwGetPageSize() {
  long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? page : 4096;
}

int kwGetDTableSize() { return 512; }

int kwCountClosedFds() {
  int closed = 0;
  // Looks at the same 512 descriptors that kwGetDTableSize reports; F_GETFD fails on a descriptor
  // that is not open and changes nothing on one that is.
  for (int fd = 0; fd < 512; ++fd)
    if (::fcntl(fd, F_GETFD) == -1) ++closed;
  return closed;
}

long kwMemoryUsed() {
  struct mallinfo2 m = ::mallinfo2();
  // Adds the heap's arena to the blocks that were mapped separately. This is what the allocator
  // holds from the system, including memory freed by the program but not given back.
  return static_cast<long>(m.arena + m.hblkhd);
}

int kwChsize(int fd, long long size) { return ::ftruncate(fd, static_cast<off_t>(size)); }

// ---- Files and directories -------------------------------------------------------

int kwMkdir(const char* path, int mode) {
  // The umask would strip bits from a mode given to mkdir, but does not affect chmod. Until the
  // chmod, only the owner can enter the directory.
  if (!path || ::mkdir(path, 0700) != 0) return -1;
  return ::chmod(path, static_cast<mode_t>(mode));
}

int kwReadlink(const char* path, char* buffer, size_t size) {
  if (!path || !buffer || size == 0) {
    errno = EINVAL;
    return -1;
  }
  // readlink writes no terminating zero, so one byte is held back for it. A longer target is cut
  // to size - 1 characters without an error.
  ssize_t n = ::readlink(path, buffer, size - 1);
  if (n < 0) return -1;
  buffer[n] = 0;
  return static_cast<int>(n);
}

int kwUtimes(const char* path, const kw_time_value times[2]) {
  if (!path || !times) return -1;
  struct timeval tv[2] = {{static_cast<time_t>(times[0].seconds), 0}, {static_cast<time_t>(times[1].seconds), 0}};
  return ::utimes(path, tv);
}

int kwFtruncate(int fd, long long size) { return ::ftruncate(fd, static_cast<off_t>(size)); }

int kwTruncate(const char* path, long long size) {
  // Opened without O_CREAT, so a missing file gives -1 and is not created.
  int fd = path ? ::open(path, O_WRONLY) : -1;
  if (fd < 0) return -1;
  int result = ::ftruncate(fd, static_cast<off_t>(size));
  ::close(fd);
  return result;
}

int kwStatRaw(const char* path, struct stat* buffer) { return path && buffer ? ::stat(path, buffer) : -1; }

char* kwGetCwd(char* buffer, size_t size) {
  char here[kKwPathMax];
  if (!::getcwd(here, sizeof here)) {
    kwWarn("Lost in the filesystem: %s.\n", std::strerror(errno));
    kwFlushWarning();
    return nullptr;
  }
  // The terminating zero counts: "/tmp" needs a size of 5. The buffer is left untouched when the
  // path does not fit.
  if (!buffer || std::strlen(here) + 1 > size) {
    kwWarn("The supplied buffer is too small for %s.\n", here);
    kwFlushWarning();
    return nullptr;
  }
  std::memcpy(buffer, here, std::strlen(here) + 1);
  return buffer;
}

const char* kwGetCwdStatic() {
  static char here[kKwPathMax];
  return kwGetCwd(here, sizeof here);
}

int kwChdir(const char* path) {
  int result = path ? ::chdir(path) : -1;
  if (result == 0) {
    char here[kKwPathMax];
    // Only checks that the new directory can be named. A failure here warns, but the change of
    // directory stands and the result stays 0.
    if (!::getcwd(here, sizeof here)) {
      kwWarn("Lost in the filesystem: %s.\n", std::strerror(errno));
      kwFlushWarning();
    }
  }
  return result;
}

const char* kwGetTempPath() {
  static char path[kKwPathMax];
  const char* dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  std::snprintf(path, sizeof path, "%s", dir);
  // Trailing slashes go one at a time, but the first character stays, so "/" remains "/" while
  // "/var/tmp//" becomes "/var/tmp".
  size_t n = std::strlen(path);
  while (n > 1 && path[n - 1] == '/') path[--n] = 0;
  return path;
}

FILE* kwOpenTempFile(const char* stem, const char* suffix) {
  std::string name = std::string(kwGetTempPath()) + "/" + stem + "XXXXXX" + suffix;
  // mkstemps replaces the six X in place, which needs a writable buffer, and takes the suffix
  // length to find them before the suffix. The caller gets the stream, not the final name, and has
  // to close it.
  const int fd = ::mkstemps(name.data(), static_cast<int>(std::strlen(suffix)));
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "w");
  if (!f) {
    ::close(fd);
    ::unlink(name.c_str());
  }
  return f;
}

// ---- Math and roundings ---------------------------------------------------------------

double kwAsinh(double x) {
  double h = std::hypot(x, 1.0);
  // Both branches add two positive numbers; h + x for a large negative x would subtract nearly
  // equal ones and lose digits. For x = -3, h is about 3.162 and the result is -log(6.162), about
  // -1.818.
  return x > 0 ? std::log(h + x) : -std::log(h - x);
}

double kwAcosh(double x) {
  // Two separate roots instead of the root of x * x - 1, because the square would overflow for
  // very large x. NaN fails the comparison and takes the error path.
  if (x >= 1) return std::log(x + std::sqrt(x - 1) * std::sqrt(x + 1));
  kwPrint("DOMAIN error in the kwAcosh function\n");
  return std::nan("");
}

double kwAtanh(double x) {
  if (std::fabs(x) < 1) return 0.5 * std::log((1 + x) / (1 - x));
  kwPrint("DOMAIN error in the kwAtanh function\n");
  // The ends of the domain give infinity with the sign of x, after the same message as values
  // outside it.
  if (std::fabs(x) == 1) return x > 0 ? HUGE_VAL : -HUGE_VAL;
  return std::nan("");
}

namespace {
// Halves away from zero, saturated; NaN gives 0.
long long round_saturated(double x, long long low, long long high) {
  if (std::isnan(x)) return 0;
  // The limit is tested before the conversion, since converting a double that the integer type
  // cannot hold is undefined. The cast drops the fraction, so 2.5 becomes 3 and, below, -2.5
  // becomes -3.
  if (x >= 0) return x > static_cast<double>(high) ? high : static_cast<long long>(x + 0.5);
  return x < static_cast<double>(low) ? low : static_cast<long long>(x - 0.5);
}
}  // namespace

int kwRound(double v) {
  long long r = round_saturated(v, -2147483647LL - 1, 2147483647LL);
  if (r > 2147483647LL) r = 2147483647LL;
  if (r < -2147483648LL) r = -2147483648LL;
  return static_cast<int>(r);
}

int16_t kwRoundShort(double x) {
  long long r = round_saturated(x, -32768, 32767);
  if (r > 32767) r = 32767;
  if (r < -32768) r = -32768;
  return static_cast<int16_t>(r);
}

uint16_t kwRoundUShort(double x) {
  // Negative values and NaN give 0, so -0.7 becomes 0 and does not wrap round to a large number.
  if (std::isnan(x) || x < 0) return 0;
  if (x > 65535) return 65535;
  long long r = static_cast<long long>(x + 0.5);
  return static_cast<uint16_t>(r > 65535 ? 65535 : r);
}

// ---- random(3) ------------------------------------------------------------------------------

namespace {
constexpr int kTypes = 5;
// The tables are indexed by generator type: the number of state words, the distance between the
// two pointers, and the smallest array in bytes. The bytes cover the type word as well: type 3
// needs (31 + 1) * 4 = 128. Type 0 uses a single state word and no pointers.
constexpr int kDegree[kTypes] = {0, 7, 15, 31, 63};
constexpr int kSeparation[kTypes] = {0, 3, 1, 3, 1};
constexpr size_t kBreak[kTypes] = {8, 32, 64, 128, 256};

// The default state: type 3, the table that seeding with 1 leaves.
uint32_t default_table[32];
bool default_ready = false;

uint32_t* state = nullptr;  // the word after the type word
uint32_t* front = nullptr;
uint32_t* rear = nullptr;
uint32_t* end_of_state = nullptr;
int rand_type = 3;
int rand_degree = 31;
int rand_separation = 3;

uint32_t next_value() {
  if (rand_type == 0) {
    state[0] = (state[0] * 1103515245u + 12345u) & 0x7fffffffu;
    return state[0];
  }
  *front += *rear;
  // The lowest bit is dropped, which leaves results from 0 to 2147483647.
  uint32_t result = (*front >> 1) & 0x7fffffffu;
  // The two pointers keep a fixed distance round the array, so at most one wraps in a step. When
  // front wraps, rear is still short of the end and needs no test.
  if (++front >= end_of_state) {
    front = state;
    ++rear;
  } else if (++rear >= end_of_state) {
    rear = state;
  }
  return result;
}

void seed_state(unsigned seed) {
  state[0] = seed;
  if (rand_type == 0) return;
  // A linear congruential sequence fills the words, then ten full turns are thrown away so that
  // the first results do not show that simple pattern. After whole turns rear is back at the first
  // word.
  for (int i = 1; i < rand_degree; ++i) state[i] = 1103515245u * state[i - 1] + 12345u;
  front = &state[rand_separation];
  rear = &state[0];
  for (int i = 0; i < 10 * rand_degree; ++i) next_value();
}

// Where the position of the current array is kept: its type word.
void save_position() {
  // Position and type share one word: type 3 with rear at word 4 is stored as 5 * 4 + 3 = 23, and
  // kwSetstate splits it again by remainder and quotient.
  state[-1] = rand_type == 0 ? 0u : static_cast<uint32_t>(kTypes * (rear - state) + rand_type);
}

void ensure_state() {
  if (default_ready) return;
  default_ready = true;
  state = &default_table[1];
  rand_type = 3;
  rand_degree = kDegree[3];
  rand_separation = kSeparation[3];
  // Has to be set before seeding, because the warm-up steps wrap at this pointer.
  end_of_state = &state[rand_degree];
  seed_state(1);
  save_position();
}
}  // namespace

long kwRandom() {
  ensure_state();
  return static_cast<long>(next_value());
}

void kwSrandom(unsigned seed) {
  ensure_state();
  // Reseeds whichever array is current and keeps its type.
  seed_state(seed);
}

char* initState(unsigned seed, char* array, size_t size) {
  ensure_state();
  if (!array || size < kBreak[0]) {
    kwWarn("initState needs at least %d bytes of state info.\n", static_cast<int>(kBreak[0]));
    kwFlushWarning();
    return nullptr;
  }
  // Must come before the switch: it stores the position of the old array in its type word, so that
  // kwSetstate can later resume the array returned here.
  save_position();
  char* previous = reinterpret_cast<char*>(&state[-1]);
  // The largest type whose array fits is taken: 100 bytes is at least 64 but less than 128, so it
  // gives type 2. From 256 bytes on it stays at type 4.
  int type = 4;
  for (int t = 1; t < kTypes; ++t)
    if (size < kBreak[t]) {
      type = t - 1;
      break;
    }
  rand_type = type;
  rand_degree = kDegree[type];
  rand_separation = kSeparation[type];
  // The array is used in place and not copied, so it has to outlive its use as the current state
  // and be aligned for 32-bit words.
  state = reinterpret_cast<uint32_t*>(array) + 1;
  end_of_state = &state[rand_degree];
  seed_state(seed);
  save_position();
  return previous;
}

char* kwSetstate(char* array) {
  ensure_state();
  if (!array) return nullptr;
  uint32_t* words = reinterpret_cast<uint32_t*>(array);
  uint32_t type = words[0] % kTypes;
  uint32_t position = words[0] / kTypes;
  // The position must lie inside the array. For type 3 the limit is 5 * 31 = 155, so 153 (position
  // 30) passes and 158 (position 31) is refused; for type 0 only the word 0 passes. The test
  // precedes the switch, so a refused array leaves the generator as it was.
  if (words[0] >= static_cast<uint32_t>(kTypes * (kDegree[type] > 0 ? kDegree[type] : 1))) {
    kwWarn("setstate: state info has been munged; not changed.\n");
    kwFlushWarning();
    return nullptr;
  }
  save_position();
  char* previous = reinterpret_cast<char*>(&state[-1]);
  rand_type = static_cast<int>(type);
  rand_degree = kDegree[type];
  rand_separation = kSeparation[type];
  state = words + 1;
  if (rand_type != 0) {
    rear = &state[position];
    // Only rear is stored; front follows from the fixed distance, wrapped round: type 3 at
    // position 30 puts it at (30 + 3) % 31 = 2. Type 0 has degree 0 and must not reach the
    // remainder.
    front = &state[(position + rand_separation) % rand_degree];
  }
  end_of_state = &state[rand_degree];
  return previous;
}

// ---- Dates and tokens ---------------------------------------------------------------------

char* kwStrTok(char** cursor, const char* delimiters) {
  if (!cursor || !*cursor || !delimiters) return nullptr;
  // Leading delimiters are skipped as a run, so there are no empty tokens.
  char* s = *cursor + std::strspn(*cursor, delimiters);
  if (!*s) {
    *cursor = s;
    return nullptr;
  }
  char* end = s + std::strcspn(s, delimiters);
  // The delimiter after the token is overwritten with a zero, so the text must be writable. At the
  // end of the text the cursor stays on the final zero, and the next call returns null.
  if (*end) *end++ = 0;
  *cursor = end;
  return s;
}

time_t kwParseTime(const char* text) {
  static const char* const months[] = {"JAN", "Jan", "jan", "FEB", "Feb", "feb", "MAR", "Mar", "mar",
                                       "APR", "Apr", "apr", "MAY", "May", "may", "JUN", "Jun", "jun",
                                       "JUL", "Jul", "jul", "AUG", "Aug", "aug", "SEP", "Sep", "sep",
                                       "OCT", "Oct", "oct", "NOV", "Nov", "nov", "DEC", "Dec", "dec"};
  const char* source = text ? text : "null";
  char copy[48];
  // The tokenizer writes into its text, so it works on a copy, cut to 47 characters; the warnings
  // show the source itself.
  std::snprintf(copy, sizeof copy, "%s", source);
  char* tokens[8];
  int count = 0;
  char* cursor = copy;
  while (char* t = kwStrTok(&cursor, " \t")) {
    if (count == 8) break;
    tokens[count++] = t;
  }
  kwReportLocation.unit = ".\\fwUtils\\kwParseTime";
  auto fail = [&](const char* format) -> time_t {
    kwWarn(format, source);
    kwFlushWarning();
    return -1;
  };
  if (count >= 8) return fail("Date string (%s) contains too many tokens to be legal.\n");
  int at = 0, month = -1;
  for (; at < count && month < 0; ++at)
    for (int m = 0; m < 36; ++m)
      if (std::strcmp(tokens[at], months[m]) == 0) {
        // Three spellings stand in a row for a month, so "Mar" at index 7 gives 7 / 3 = 2, the
        // zero-based month that struct tm wants.
        month = m / 3;
        break;
      }
  if (month < 0) return fail("Unable to find the Month component of the string (%s).\n");
  auto digit = [](const char* t) { return t[0] >= '0' && t[0] <= '9'; };
  // The search loop has stepped past the month, so at is now the day and at + 1 the clock time. In
  // "Tue Mar 4 10:20:30 CET 2025" these are tokens 2 and 3; words before the month are ignored.
  if (at + 1 >= count || !digit(tokens[at]) || !digit(tokens[at + 1]))
    return fail("Unable to find the Day and Hour component of the string (%s).\n");
  int day = std::atoi(tokens[at]);
  const char* clock = tokens[at + 1];
  int hour = std::atoi(clock);
  const char* first_colon = std::strchr(clock, ':');
  const char* last_colon = std::strrchr(clock, ':');
  int minutes = first_colon ? std::atoi(first_colon + 1) : 0;
  int seconds = last_colon ? std::atoi(last_colon + 1) : 0;
  if (day > 31 || hour > 24 || !first_colon || minutes > 60 || seconds > 60)
    return fail("Unable to find the Day and Hour component of the string (%s).\n");
  at += 2;
  // One word that starts with a letter, such as a time zone name, may stand before the year. It is
  // skipped and does not affect the result.
  if (at < count && ((tokens[at][0] >= 'a' && tokens[at][0] <= 'z') || (tokens[at][0] >= 'A' && tokens[at][0] <= 'Z')))
    ++at;
  if (at >= count || !digit(tokens[at]) || std::atoi(tokens[at]) < 1969)
    return fail("Invalid Year component in date string (%s).\n");
  struct tm when{};
  when.tm_year = std::atoi(tokens[at]) - 1900;
  when.tm_mon = month;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minutes;
  when.tm_sec = seconds;
  // Leaves it to mktime to find out whether daylight saving time applies on that date. mktime also
  // carries values over, so hour 24 becomes hour 0 of the next day.
  when.tm_isdst = -1;
  return std::mktime(&when);
}
