#include "reader/compressed_input.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>

#include "runtime/messages.h"
#include "runtime/paths.h"

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The gzip magic: only such data is expanded here.
bool is_gzip(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char magic[2] = {0, 0};
  const size_t n = std::fread(magic, 1, 2, f);
  std::fclose(f);
  return n == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

// Writes the expansion of the gzip file into the descriptor; false on any
// error of reading or writing.
bool inflate_into(const std::string& source, int fd) {
  gzFile in = gzopen(source.c_str(), "rb");
  if (!in) return false;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const int n = gzread(in, buffer, sizeof buffer);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    for (int done = 0; done < n;) {
      const ssize_t w = ::write(fd, buffer + done, static_cast<size_t>(n - done));
      if (w <= 0) {
        ok = false;
        break;
      }
      done += static_cast<int>(w);
    }
    if (!ok) break;
  }
  gzclose(in);
  return ok;
}

// The expansion of gzip data in a private temporary file (*temporary
// set), or the plain path when it cannot be made.
std::string expand_gzip(const std::string& compressed, const std::string& path, bool* temporary) {
  emit_message("uncompressFile", "gzip expansion", compressed.c_str());
  std::string expanded;
  const int fd = make_temporary_file("dsn", expanded);
  if (fd < 0) return path;
  const bool ok = inflate_into(compressed, fd);
  ::close(fd);
  if (!ok) {
    ::unlink(expanded.c_str());
    return path;
  }
  *temporary = true;
  return expanded;
}

const char* const kSuffixes[] = {".Z", ".z", ".gz", "-gz"};

bool has_compression_suffix(const std::string& path) {
  for (const char* suffix : kSuffixes) {
    const std::string s = suffix;
    if (path.size() > s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0) return true;
  }
  return false;
}

}  // namespace

std::string decompress_if_needed(const std::string& path, bool* temporary) {
  *temporary = false;
  if (path.empty()) return path;
  if (exists(path)) {
    // A compressed file named with its suffix is read as its expansion.
    if (has_compression_suffix(path) && is_gzip(path)) return expand_gzip(path, path, temporary);
    return path;
  }
  for (const char* suffix : kSuffixes) {
    const std::string compressed = path + suffix;
    if (!exists(compressed)) continue;
    if (!is_gzip(compressed)) return path;
    return expand_gzip(compressed, path, temporary);
  }
  return path;
}
