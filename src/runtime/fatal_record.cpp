/*
 * Reports a fatal fault on standard error and in a record file, with static and stack buffers and
 * its own text formatting, so that it does not depend on a heap that may be damaged.
 * fatal_record_prepare has to run at start, because it stores what is risky to find out during a
 * crash: program path, start time, UTC offset, the probe pipe and a loaded unwinder.
 * fatal_error_filter later opens the record, sends header, message and call stack through
 * record_text, and closes it. The open descriptor and its path are statics shared by these steps.
 */
#include "runtime/fatal_record.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// -- text without the heap -----------------------------------------------------------------

// Appends to a fixed buffer, cutting what does not fit.
class fixed_text {
 public:
  // The terminator is written at once, so the buffer must have room for at least one byte.
  fixed_text(char* buffer, size_t size) : buf_(buffer), cap_(size) { buf_[0] = '\0'; }
  // The last byte is kept for the terminator: a buffer of 8 takes 7 characters. A null text adds
  // nothing.
  fixed_text& add(const char* s) {
    while (s && *s && len_ + 1 < cap_) buf_[len_++] = *s++;
    buf_[len_] = '\0';
    return *this;
  }
  // Digits are produced lowest first and copied out backwards: 7 with min_digits 2 is held as '7',
  // '0' and appended as 07. The 24 places are enough for the 20 digits of the largest 64-bit
  // value.
  fixed_text& add_unsigned(unsigned long long v, int min_digits = 1) {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v && n < 24);
    while (n < min_digits && n < 24) digits[n++] = '0';
    while (n > 0 && len_ + 1 < cap_) buf_[len_++] = digits[--n];
    buf_[len_] = '\0';
    return *this;
  }
  fixed_text& add_hex(unsigned long long v, int min_digits, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[20];
    int n = 0;
    do {
      digits[n++] = set[v & 15u];
      v >>= 4;
    } while (v && n < 20);
    while (n < min_digits && n < 20) digits[n++] = '0';
    while (n > 0 && len_ + 1 < cap_) buf_[len_++] = digits[--n];
    buf_[len_] = '\0';
    return *this;
  }
  const char* c_str() const { return buf_; }
  size_t size() const { return len_; }

 private:
  char* buf_;
  size_t cap_;
  size_t len_ = 0;
};

// A write may take only part of the text or be interrupted by a signal, so the loop goes on with
// the rest. Any other error drops what is left. A negative fd writes nothing, which lets
// record_text run when no record is open.
void write_all(int fd, const char* s, size_t n) {
  while (fd >= 0 && n > 0) {
    ssize_t w = ::write(fd, s, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}

// -- what was prepared at start ----------------------------------------------------------------

char program_path[1024] = "kestrove";
char program_tag[3] = "ke";
char product[64] = "Kestrove";
char program_file[256] = "kestrove";
char build[128] = "initializing";
char record_path[1100] = "";
time_t start_time = 0;
long utc_offset = 0;  // seconds east of UTC at start
bool start_known = false;
// A pipe through which the raw frame walk asks whether memory is readable
// (a write from an unreadable address fails with EFAULT instead of faulting).
int probe_pipe[2] = {-1, -1};

int record_fd = -1;

void copy_text(char* to, size_t size, const char* from) {
  fixed_text t(to, size);
  t.add(from);
}

// The text of one line goes to standard error (the program's debugging
// output) and to the record.
void record_text(const char* s) {
  const size_t n = std::strlen(s);
  write_all(STDERR_FILENO, s, n);
  write_all(record_fd, s, n);
}

// -- dates without the C library's time zone code ----------------------------------------------

struct civil_time {
  int year, month, day, hour, minute, second;
};

civil_time civil_from_seconds(long long t) {
  long long days = t / 86400;
  // Division truncates towards zero, so a time before 1970 leaves a negative rest, which is moved
  // into the day before: -1 becomes day -1 at 23:59:59.
  long long rem = t % 86400;
  if (rem < 0) rem += 86400, --days;
  // Days since 1970-01-01 to a proleptic Gregorian date.
  days += 719468;
  // Days now count from 1 March of year 0, which puts the leap day at the end of a year. For t =
  // 951782400 days was 11016 and is now 730484; that gives era 4, doe 146096, yoe 399, doy 365 and
  // mp 11, which is 29 February 2000.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  civil_time c;
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February end the year that began in March, so they belong to the next calendar
  // year.
  c.year = static_cast<int>(yoe + era * 400 + (c.month <= 2 ? 1 : 0));
  c.hour = static_cast<int>(rem / 3600);
  c.minute = static_cast<int>(rem / 60 % 60);
  c.second = static_cast<int>(rem % 60);
  return c;
}

void add_date(fixed_text& t, long long local_seconds) {
  const civil_time c = civil_from_seconds(local_seconds);
  t.add_unsigned(static_cast<unsigned>(c.year % 100), 2).add("/").add_unsigned(static_cast<unsigned>(c.month), 2);
  t.add("/").add_unsigned(static_cast<unsigned>(c.day), 2).add(" ").add_unsigned(static_cast<unsigned>(c.hour), 2);
  t.add(":").add_unsigned(static_cast<unsigned>(c.minute), 2).add(":").add_unsigned(static_cast<unsigned>(c.second), 2);
}

// Parts that are zero are left out: 7205 gives "Elapsed: 2 hrs 5 secs", and 0 gives just
// "Elapsed:".
void add_elapsed(fixed_text& t, unsigned long seconds) {
  t.add("Elapsed:");
  const unsigned long parts[3] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
  const char* names[3] = {" hr", " min", " sec"};
  for (int i = 0; i < 3; ++i) {
    if (parts[i] == 0) continue;
    t.add(" ").add_unsigned(parts[i]).add(names[i]).add(parts[i] == 1 ? "" : "s");
  }
}

// -- the record file ---------------------------------------------------------------------------

// The record goes to the file the user named, else to a new private file in
// the temporary folder; a file that another user owns is never written.
void open_record() {
  record_path[0] = '\0';
  record_fd = -1;
  const char* named = std::getenv("ZOR_DUMP_TO_FILE");
  if (named && *named) {
    // The file is opened without truncation and emptied only after fstat has shown a regular file
    // of this user. O_NOFOLLOW makes the open fail when the last part of the path is a symbolic
    // link.
    int fd = ::open(named, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
                    ::ftruncate(fd, 0) != 0)) {
      ::close(fd);
      fd = -1;
    }
    if (fd >= 0) {
      record_fd = fd;
      copy_text(record_path, sizeof record_path, named);
    }
    // A named file that was refused is not replaced by a temporary one; the report then goes to
    // standard error alone.
    return;
  }
  const char* dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  char name[sizeof record_path];
  fixed_text t(name, sizeof name);
  t.add(dir);
  if (name[t.size() - 1] != '/') t.add("/");
  t.add(program_tag).add_unsigned(static_cast<unsigned long>(::getpid())).add("-XXXXXX.err");
  // The 4 is the length of ".err", which must follow the six X that mkstemps replaces. If a very
  // long folder name has cut the pattern, the call fails and no record is opened.
  int fd = ::mkstemps(name, 4);
  if (fd < 0) return;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  record_fd = fd;
  copy_text(record_path, sizeof record_path, name);
}

void write_record_header() {
  char line[1024];
  fixed_text t(line, sizeof line);
  t.add("Fatal-error record for ").add(program_path).add("\n(").add(build).add(")\n");
  t.add(product).add(" ").add(program_file).add("\n");
  record_text(t.c_str());
  if (!start_known) return;
  struct timespec now;
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return;
  fixed_text s(line, sizeof line);
  s.add("\nStarted: ");
  // Both dates use the offset taken at start, so a change to or from summer time during the run
  // does not move them against each other.
  add_date(s, static_cast<long long>(start_time) + utc_offset);
  s.add("\nCurrent: ");
  add_date(s, static_cast<long long>(now.tv_sec) + utc_offset);
  s.add("\n");
  const long long span = static_cast<long long>(now.tv_sec) - static_cast<long long>(start_time);
  // The clock may have been set back since the start; a negative span is shown as zero.
  add_elapsed(s, span > 0 ? static_cast<unsigned long>(span) : 0ul);
  s.add("\n");
  record_text(s.c_str());
}

// -- the call stack ----------------------------------------------------------------------------

bool readable(uintptr_t address, size_t n) {
  if (probe_pipe[1] < 0) return false;
  ssize_t w = ::write(probe_pipe[1], reinterpret_cast<const void*>(address), n);
  if (w <= 0) return false;
  char sink[16];
  // Draining keeps repeated probes from filling the pipe. Its ends are non-blocking, so the read
  // fails once the pipe is empty instead of hanging the report.
  while (::read(probe_pipe[0], sink, sizeof sink) > 0) {
  }
  return static_cast<size_t>(w) == n;
}

bool context_registers(const void* context, uintptr_t& ip, uintptr_t& fp) {
  if (!context) return false;
  const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  ip = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
  fp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RBP]);
  return true;
#elif defined(__aarch64__)
  ip = static_cast<uintptr_t>(uc->uc_mcontext.pc);
  fp = static_cast<uintptr_t>(uc->uc_mcontext.regs[29]);
  return true;
#else
  (void)uc;
  return false;
#endif
}

// The saved frame pointers, followed while each next frame lies above the
// current one, is aligned and readable.
bool raw_frame_walk(const fatal_fault& fault) {
  uintptr_t ip = 0, fp = 0;
  if (!context_registers(fault.context, ip, fp)) return false;
  char line[64];
  record_text("\nRaw Call Stack:\n");
  fixed_text t(line, sizeof line);
  t.add_hex(ip, 8, false).add("\n");
  record_text(t.c_str());
  for (int depth = 0; depth < 256 && fp; ++depth) {
    // Both words of the frame are probed before they are read, since a damaged stack can leave any
    // value in fp.
    if (fp % sizeof(void*) != 0 || !readable(fp, 2 * sizeof(void*))) break;
    const uintptr_t* frame = reinterpret_cast<const uintptr_t*>(fp);
    // The word at fp is the caller's saved frame pointer, and the word above it is the return
    // address.
    const uintptr_t next = frame[0];
    const uintptr_t ret = frame[1];
    fixed_text r(line, sizeof line);
    r.add_hex(ret, 8, false).add("\n");
    record_text(r.c_str());
    // The stack grows downwards, so a caller's frame lies higher. Insisting on that keeps a
    // corrupt chain from going in circles.
    if (next <= fp) break;
    fp = next;
  }
  return true;
}

// One frame: its address and, where the loader knows it, the function and
// the offset into it, else the module and the offset into that (which
// addr2line turns into a source line on the user's own build).
void record_frame(uintptr_t address) {
  char line[640];
  fixed_text t(line, sizeof line);
  t.add_hex(address, 8, false).add("  ");
  Dl_info info;
  if (::dladdr(reinterpret_cast<void*>(address), &info) != 0) {
    if (info.dli_sname && info.dli_saddr) {
      // For an address 0x401136 in a function main that starts at 0x401130, the line reads
      // "00401136  main() + 6 bytes".
      const uintptr_t offset = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
      t.add(info.dli_sname).add("()");
      if (offset != 0) t.add(" + ").add_unsigned(offset).add(offset == 1 ? " byte" : " bytes");
    } else if (info.dli_fname && info.dli_fbase) {
      const char* base = info.dli_fname;
      for (const char* p = info.dli_fname; *p; ++p)
        if (*p == '/') base = p + 1;
      t.add("[").add(base).add(" + 0x").add_hex(address - reinterpret_cast<uintptr_t>(info.dli_fbase), 1, false);
      t.add("]");
    }
  }
  t.add("\n");
  record_text(t.c_str());
}

void dump_call_stack(const fatal_fault& fault) {
  void* frames[64];
  const int n = ::backtrace(frames, 64);
  // The walk starts in the signal handler: the stack the user forwards
  // starts at the faulting instruction.
  int first = 0;
  // When no frame equals the faulting address, first stays 0 and the whole walk is written, the
  // handler's own frames included.
  for (int i = 0; i < n; ++i)
    if (reinterpret_cast<uintptr_t>(frames[i]) == fault.address) {
      first = i;
      break;
    }
  // This fails only when backtrace returned no frames at all; the raw walk from the saved
  // registers is then the fallback.
  if (n > first) {
    record_text("\nCall Stack:\n");
    for (int i = first; i < n; ++i) record_frame(reinterpret_cast<uintptr_t>(frames[i]));
    return;
  }
  record_text("** Tried to walk call-tree w/ symbols and failed **\n");
  if (!raw_frame_walk(fault)) record_text("** Tried to walk call-tree w/o symbols and failed **\n");
}

}  // namespace

void fatal_record_prepare(const char* product_name) {
  if (product_name) copy_text(product, sizeof product, product_name);
  char path[sizeof program_path];
  // readlink does not terminate its result, so one byte is held back for that. On failure the
  // default program_path stays.
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    path[n] = '\0';
    copy_text(program_path, sizeof program_path, path);
  }
  const char* base = program_path;
  for (const char* p = program_path; *p; ++p)
    if (*p == '/') base = p + 1;
  copy_text(program_file, sizeof program_file, base);
  // The tag begins the names of temporary records: "kestrove" gives "ke", and a one-letter name
  // such as "k" gives "k_".
  program_tag[0] = base[0] ? base[0] : '_';
  program_tag[1] = base[0] && base[1] ? base[1] : '_';
  program_tag[2] = '\0';
  start_time = std::time(nullptr);
  struct tm local;
  start_known = start_time != static_cast<time_t>(-1) && ::localtime_r(&start_time, &local) != nullptr;
  if (start_known) utc_offset = local.tm_gmtoff;
  // An existing pipe is kept when this runs again. Without a pipe readable answers false, and the
  // raw walk stops after the first address.
  if (probe_pipe[0] < 0 && ::pipe2(probe_pipe, O_NONBLOCK | O_CLOEXEC) != 0) probe_pipe[0] = probe_pipe[1] = -1;
  // The first call of the unwinder loads it; at crash time nothing may load.
  void* frames[2];
  ::backtrace(frames, 2);
}

void set_build_name(const char* text) { copy_text(build, sizeof build, text ? text : ""); }
const char* build_name() { return build; }
const char* fatal_record_path() { return record_path; }

void format_elapsed(char* buffer, size_t size, unsigned long seconds) {
  // fixed_text stores a terminator straight away, so a null or empty buffer must not reach it.
  if (!buffer || size == 0) return;
  fixed_text t(buffer, size);
  add_elapsed(t, seconds);
}

int fatal_error_filter(const fatal_fault& fault, bool show) {
  // Only codes whose top four bits are 0xC are reported: 0xC0000000 passes, while 0x80000000
  // returns 0 with nothing opened or written.
  if ((fault.code >> 28) != 0xCu) return 0;
  open_record();
  write_record_header();
  char message[1600];
  fixed_text m(message, sizeof message);
  m.add("An Internal or System error was encountered. The session must be aborted.\n\nCode: 0x");
  m.add_hex(fault.code, 8, true).add("    Address: 0x").add_hex(fault.address, 8, true);
  if (fault.code == fault_code::kAccessViolation) {
    m.add("\nTrying to ").add(fault.write_access ? "write" : "read").add(" memory at 0x");
    m.add_hex(fault.data_address, 8, false).add(".");
  }
  char line[1700];
  fixed_text l(line, sizeof line);
  // The message is copied as it stands now. The file notice and the closing request are added to
  // it later and appear only in the text shown at the end.
  l.add("\n").add(message).add("\n");
  record_text(line);
  if (record_fd >= 0 && record_path[0]) m.add("\n\nAn error logfile has been to the file '").add(record_path).add("'.");
  dump_call_stack(fault);
  if (record_fd >= 0) {
    ::fsync(record_fd);
    ::close(record_fd);
    // From here record_text reaches standard error alone, so the message shown below is not
    // repeated in the record. record_path keeps its value for fatal_record_path.
    record_fd = -1;
  }
  m.add("\n\nPlease forward this information to the manufacturer.");
  if (show) {
    record_text("\n");
    record_text(message);
    record_text("\n");
  }
  return 1;
}
