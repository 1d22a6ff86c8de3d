// The real boards the benchmarks read their inputs from.
#pragma once

#include <string>
#include <vector>

// The designs folder: $KV_DESIGNS_DIR, else the one beside the project.
std::string designs_dir();
// The path of a design below the designs folder.
std::string design_file(const char* relative);
// The scratch folder of the process: made fresh under $TMPDIR at the first
// call, removed with its contents when the process ends.
std::string scratch_folder();
// A copy of the design in the scratch folder of the process, to load in its
// place: a load writes its status file into the design's folder, and the
// shared designs are read-only.
std::string design_copy(const std::string& path);
// The tokens of a design file as the program's data-file reader gives them
// ("(" and ")" apart, quoted strings without their quotes); empty when the
// file cannot be opened.
std::vector<std::string> design_tokens(const std::string& path);

// Standard output and error go nowhere while it lives.
class output_silence {
 public:
  output_silence();
  ~output_silence();
  output_silence(const output_silence&) = delete;
  output_silence& operator=(const output_silence&) = delete;

 private:
  int out_, err_;
};
