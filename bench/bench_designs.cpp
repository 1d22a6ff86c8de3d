/*
 * Finds the benchmarks' design files, copies them into a per-process scratch folder, splits them
 * into tokens and mutes the standard streams. Paths start at the designs folder; a copy keeps only
 * the bare file name, so equally named designs from different folders take turns at one path.
 */
#include "bench_designs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "support/temp_folder.h"

std::string designs_dir() {
  const char* dir = std::getenv("KV_DESIGNS_DIR");
  // An empty variable counts as unset and gives way to the compiled-in folder.
  return dir && *dir ? dir : KV_DESIGNS_DIR;
}

std::string design_file(const char* relative) { return designs_dir() + "/" + relative; }

std::string scratch_folder() {
  static const temp_folder scratch("kv_bench_");
  return scratch.str();
}

std::string design_copy(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path copy = fs::path(scratch_folder()) / fs::path(path).filename();
  // A board the benchmark wrote itself already lies there: copying a file
  // onto itself fails.
  if (fs::exists(copy) && fs::equivalent(path, copy)) return copy.string();
  fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
  return copy.string();
}

std::vector<std::string> design_tokens(const std::string& path) {
  std::vector<std::string> out;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return out;
  push_data_descriptor(path.c_str(), fd, "# ();");
  char buf[kTokenBuffer];
  int code;
  while (read_token(&code, buf, 0) == 0) out.emplace_back(buf);
  pop_work_file();
  return out;
}

output_silence::output_silence() {
  // Buffered text must leave before descriptors 1 and 2 are redirected, or it would be lost.
  std::fflush(stdout);
  std::fflush(stderr);
  out_ = ::dup(1);
  err_ = ::dup(2);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  ::dup2(null, 2);
  ::close(null);
}

output_silence::~output_silence() {
  // Flushed while still redirected, so that muted text does not surface afterwards.
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(out_, 1);
  ::dup2(err_, 2);
  ::close(out_);
  ::close(err_);
}
