#include "output/rules_file.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "output/output_files.h"

namespace {

std::string trimmed(const std::string& line) {
  const size_t a = line.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const size_t b = line.find_last_not_of(" \t\r");
  return line.substr(a, b - a + 1);
}

// The report in command form interleaves its rule commands with headings
// and notes for the reader.  Run as a do file, only the commands may
// remain: each "rule" line with the clause lines after it becomes one
// command continued line by line, and every other line a comment.
std::string as_do_file(const std::string& report) {
  std::vector<std::string> lines;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string out;
  std::vector<std::string> command;
  auto flush = [&]() {
    for (size_t i = 0; i < command.size(); ++i) out += command[i] + (i + 1 < command.size() ? " \\\n" : "\n");
    command.clear();
  };
  for (const std::string& line : lines) {
    std::string t = trimmed(line);
    if (!t.empty() && t.back() == '\\') t = trimmed(t.substr(0, t.size() - 1));
    if (t.rfind("rule ", 0) == 0) {
      flush();
      if (t.back() == ':') t.pop_back();
      command.push_back(t);
    } else if (!t.empty() && t[0] == '(' && !command.empty()) {
      command.push_back(t);
    } else {
      flush();
      if (t.empty()) out += "\n";
      else out += (t[0] == '#' ? "" : "# ") + t + "\n";
    }
  }
  flush();
  return out;
}

}  // namespace

int write_rules_file(const char* name, rules_body_fn write_rules_as_commands) {
  return write_named_file(
      name, "$/design.rul", false,
      [write_rules_as_commands](FILE* f) {
        file_writer w{f};
        if (!w.put("## All the objects and rules that specified are written out in command format:\n")) return 1;
        if (!write_rules_as_commands) return 0;
        char* text = nullptr;
        size_t size = 0;
        FILE* report = ::open_memstream(&text, &size);
        if (!report) return 1;
        write_rules_as_commands(report);
        std::fclose(report);
        const std::string body = as_do_file(std::string(text, size));
        std::free(text);
        return std::fputs(body.c_str(), f) < 0 ? 1 : 0;
      },
      "ruleInfoFile");
}
