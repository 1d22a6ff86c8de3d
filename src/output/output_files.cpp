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
char* put_decimal(char* end, int32_t v) {
  uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  do {
    *--end = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *--end = '-';
  return end;
}

// Whether the format asks only for "%d", "%s" and "%%": those the writer
// expands itself.
bool plain_format(const char* format) {
  for (const char* c = format; *c; ++c)
    if (*c == '%') {
      if (c[1] != 'd' && c[1] != 's' && c[1] != '%') return false;
      ++c;
    }
  return true;
}

// Text gathered for one write of the stream.
struct gathered_text {
  explicit gathered_text(FILE* stream) : f(stream) {}
  FILE* f;
  bool ok = true;
  size_t used = 0;
  char text[512];
  void flush() {
    if (used && ::fwrite_unlocked(text, 1, used, f) != used) ok = false;
    used = 0;
  }
  void add(const char* s, size_t n) {
    if (used + n > sizeof text) {
      flush();
      if (n > sizeof text) {
        if (::fwrite_unlocked(s, 1, n, f) != n) ok = false;
        return;
      }
    }
    std::memcpy(text + used, s, n);
    used += n;
  }
};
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
  } else if (!plain_format(format)) {
    n = std::vfprintf(f, format, args);
  } else {
    // Writers put a few words and numbers at a time, millions of times for
    // a large board: these are expanded here rather than by the library's
    // general formatter, with the same text.
    gathered_text out{f};
    for (const char* c = format; *c;) {
      const char* mark = c;
      while (*mark && *mark != '%') ++mark;
      out.add(c, static_cast<size_t>(mark - c));
      if (!*mark) break;
      if (mark[1] == 'd') {
        char digits[16];
        char* end = digits + sizeof digits;
        const char* at = put_decimal(end, va_arg(args, int));
        out.add(at, static_cast<size_t>(end - at));
      } else if (mark[1] == 's') {
        const char* text = va_arg(args, const char*);
        if (!text) text = "(null)";
        out.add(text, std::strlen(text));
      } else {
        out.add("%", 1);
      }
      c = mark + 2;
    }
    out.flush();
    if (!out.ok) n = -1;
  }
  va_end(args);
  if (n < 0 || std::ferror(f)) failed = true;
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
  if (::fwrite_unlocked(at, 1, n, f) != n || std::ferror(f)) failed = true;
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
