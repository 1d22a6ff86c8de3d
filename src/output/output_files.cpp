#include "output/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/durable_files.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/event_hooks.h"

namespace {
// Names longer than this are cut, as every writer's name buffer is.
constexpr size_t kMaxGivenName = 255;
char output_name[kOutputNameSize] = "";

void keep_output_name(const char* name, size_t limit) {
  std::strncpy(output_name, name ? name : "", limit);
  output_name[limit] = '\0';
}

// A stream under way: the file it will become.
struct pending_output {
  FILE* stream;
  durable_file file;
  mode_t mode;
  // The stream's buffer: larger than the library's own, so that a large
  // file goes out in fewer writes.
  std::unique_ptr<char[]> buffer;
};
constexpr size_t kStreamBuffer = 1 << 16;
std::vector<pending_output>& pending() {
  static auto* list = new std::vector<pending_output>;
  return *list;
}

// The mode a new file gets from fopen: 0666 less the umask.
mode_t default_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

const char* current_output_file_name() { return output_name; }

namespace {
// The decimal digits of v (with its sign) ending just before end; returns
// where they start.
// Two digits a step: coordinates have six or seven.
char* put_decimal(char* end, int32_t v) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  while (u >= 100) {
    const uint32_t pair = u % 100;
    u /= 100;
    end -= 2;
    std::memcpy(end, kPairs + 2 * pair, 2);
  }
  if (u >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * u, 2);
  } else {
    *--end = static_cast<char>('0' + u);
  }
  if (v < 0) *--end = '-';
  return end;
}

// Puts the bytes into the stream.  A writer's words and numbers are a few
// bytes each: where the stream's buffer has room they go straight into it,
// as the library's own putc does, rather than through a call of fwrite.
bool put_bytes(FILE* f, const char* s, size_t n) {
#if defined(__GLIBC__)
  if (f->_IO_write_ptr && static_cast<size_t>(f->_IO_write_end - f->_IO_write_ptr) >= n) {
    std::memcpy(f->_IO_write_ptr, s, n);
    f->_IO_write_ptr += n;
    return true;
  }
#endif
  return ::fwrite_unlocked(s, 1, n, f) == n;
}

// Expands a format that asks only for "%d", "%s" and "%%" into the buffer,
// in one pass over it; false (nothing written) for any other conversion
// and for a text longer than the buffer, which the library's formatter
// then writes, with the same text.
bool expand_plain(const char* format, va_list args, char* text, size_t room, size_t* used_out) {
  size_t used = 0;
  for (const char* c = format;; ++c) {
    // The words between conversions, found by the library's scan.
    const char* mark = ::strchrnul(c, '%');
    const size_t words = static_cast<size_t>(mark - c);
    if (room - used < words) return false;
    std::memcpy(text + used, c, words);
    used += words;
    c = mark;
    if (*c == '\0') break;
    const char ch = *++c;
    if (ch == 'd') {
      if (room - used < 11) return false;
      char digits[16];
      char* end = digits + sizeof digits;
      const char* at = put_decimal(end, va_arg(args, int));
      const size_t n = static_cast<size_t>(end - at);
      std::memcpy(text + used, at, n);
      used += n;
    } else if (ch == 's') {
      const char* word = va_arg(args, const char*);
      if (!word) word = "(null)";
      const size_t n = std::strlen(word);
      if (room - used < n) return false;
      std::memcpy(text + used, word, n);
      used += n;
    } else if (ch == '%') {
      if (used == room) return false;
      text[used++] = '%';
    } else {
      return false;
    }
  }
  *used_out = used;
  return true;
}
}  // namespace

bool file_writer::put(const char* format, ...) {
  if (failed) return false;
  va_list args;
  va_start(args, format);
  int n = 0;
  if (f == stdout || f == stderr) {
    // The console streams need the care of out_vfprintf (the output window,
    // the order of the two streams).
    n = out_vfprintf(f, format, args);
  } else {
    // Writers put a few words and numbers at a time, millions of times for
    // a large board: those are expanded here rather than by the library's
    // general formatter, with the same text.
    char text[512];
    size_t used = 0;
    va_list again;
    va_copy(again, args);
    if (expand_plain(format, again, text, sizeof text, &used)) {
      if (used && !put_bytes(f, text, used)) n = -1;
    } else {
      n = std::vfprintf(f, format, args);
    }
    va_end(again);
  }
  va_end(args);
  if (n < 0 || ferror_unlocked(f)) failed = true;
  return !failed;
}

bool file_writer::point(int32_t x, int32_t y) {
  if (f == stdout || f == stderr) return put(" %d %d", static_cast<int>(x), static_cast<int>(y));
  if (failed) return false;
  char text[32];
  char* end = text + sizeof text;
  char* at = put_decimal(end, y);
  *--at = ' ';
  at = put_decimal(at, x);
  *--at = ' ';
  const size_t n = static_cast<size_t>(end - at);
  if (!put_bytes(f, at, n) || ferror_unlocked(f)) failed = true;
  return !failed;
}

int ok_to_overwrite_file(const char* name, bool force) {
  if (!name || !*name) return 3;
  std::string path = expand_file_name(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return 1;
  if (force) return 0;
  // Without a user to ask the answer is yes.
  if (batch_mode) return 0;
  int answer = ask_message(true, "okToOverwriteFile", path.c_str());
  return answer == 0 ? 0 : 2;
}

FILE* open_write_file(const char* name, const char* mode) {
  keep_output_name(name, kMaxGivenName);
  const std::string expanded = expand_file_name(output_name);
  keep_output_name(expanded.c_str(), sizeof output_name - 1);
  const std::string target = file_behind_link(output_name);
  // A file the user may not write, or one marked read-only (which binds the
  // super-user too), stays as it is, even though its folder would let a new
  // file take its place.
  struct stat st;
  mode_t file_mode = default_file_mode();
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR) || ::access(target.c_str(), W_OK) != 0) {
      emit_message("openWriteFail", output_name);
      return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
      // A device or a pipe is written as it is: nothing may take its place.
      FILE* f = std::fopen(target.c_str(), mode);
      if (!f) emit_message("openWriteFail", output_name);
      return f;
    }
    file_mode = st.st_mode & 07777;
  }
  durable_file file;
  if (!open_durable_file(file, target)) {
    emit_message("openWriteFail", output_name);
    return nullptr;
  }
  FILE* f = ::fdopen(file.fd, mode && std::strchr(mode, 'a') ? "a" : "w");
  if (!f) {
    abandon_durable_file(file);
    emit_message("openWriteFail", output_name);
    return nullptr;
  }
  auto stream_buffer = std::make_unique<char[]>(kStreamBuffer);
  std::setvbuf(f, stream_buffer.get(), _IOFBF, kStreamBuffer);
  pending().push_back({f, std::move(file), file_mode, std::move(stream_buffer)});
  return f;
}

int close_write_file(FILE* stream, bool commit) {
  if (!stream) return 1;
  auto& list = pending();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->stream != stream) continue;
    pending_output p = std::move(*it);
    list.erase(it);
    if (!commit) {
      abandon_durable_file(p.file, stream);
      return 1;
    }
    return commit_durable_file(p.file, p.mode, stream) ? 0 : 1;
  }
  // Not one of ours: a plain stream.
  const bool closed = std::fclose(stream) == 0;
  return commit && closed ? 0 : 1;
}

int resolve_output_name(const char* name, const char* default_name, char* out_name, int out_size, bool force) {
  const char* chosen = name && *name ? name : default_name;
  std::snprintf(out_name, static_cast<size_t>(out_size), "%s", chosen);
  int verdict = ok_to_overwrite_file(out_name, force);
  if (verdict == 1) {
    const char* base = default_name;
    if (std::strncmp(base, "$/", 2) == 0) base += 2;
    std::string dir = expand_file_name(out_name);
    std::snprintf(out_name, static_cast<size_t>(out_size), "%s", make_path(dir.c_str(), base));
    verdict = ok_to_overwrite_file(out_name, force);
  }
  return verdict == 0 ? 0 : 1;
}

int begin_output_file(const char* name, const char* default_name, bool force, FILE** out) {
  char path[kOutputNameSize];
  *out = nullptr;
  if (resolve_output_name(name, default_name, path, sizeof path, force) != 0) return -1;
  *out = open_write_file(path, "w");
  return *out ? 0 : 1;
}

void report_output_written(const char* info_key, const char* info_arg) {
  if (info_arg) emit_message(info_key, info_arg, current_output_file_name());
  else emit_message(info_key, current_output_file_name());
}
