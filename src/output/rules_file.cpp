#include "output/rules_file.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/rule_holders.h"
#include "output/output_files.h"
#include "output/wires_writer.h"

namespace {

std::string trimmed(const std::string& line) {
  const size_t a = line.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const size_t b = line.find_last_not_of(" \t\r");
  return line.substr(a, b - a + 1);
}

// The shield line "shield = PARALLEL, use_net = G1[, use_net = G2]" (or
// "shield = OFF") as the circuit item; empty when it names no shield net,
// which the circuit command would refuse.
std::string shield_clause(const std::string& line) {
  std::string text = line;
  for (char& c : text)
    if (c == ',') c = ' ';
  std::istringstream in(text);
  std::string name, equals, kind;
  if (!(in >> name >> equals >> kind) || name != "shield" || equals != "=") return "";
  if (kind == "OFF") return "(shield off)";
  std::string type;
  if (kind == "PARALLEL") type = "parallel";
  else if (kind == "TANDEM") type = "tandem";
  else if (kind == "COAX") type = "coax";
  else return "";
  std::string nets;
  for (std::string word, eq, net; in >> word >> eq >> net;) {
    if (word != "use_net" || eq != "=") return "";
    nets += " " + net;
  }
  if (nets.empty()) return "";
  return "(shield on (type " + type + ") (use_net" + nets + "))";
}

// A report line "name = value" of a circuit item that the rule command does
// not take but the circuit command does; empty when the line is no such item.
std::string circuit_clause(const std::string& line) {
  if (line.rfind("shield ", 0) == 0) return shield_clause(line);
  // The vias a net or class may use are a list; the others one value.
  static const struct {
    const char* name;
    bool list;
  } kItems[] = {{"priority", false}, {"timing_severity", false}, {"use_via", true}, {"use_layerset", true}, {"use_layer", true}};
  for (const auto& item : kItems) {
    const std::string name = item.name;
    if (line.compare(0, name.size(), name) != 0) continue;
    std::istringstream rest(line.substr(name.size()));
    std::string equals, value, more;
    if (!(rest >> equals >> value) || equals != "=") continue;
    while (rest >> more) {
      if (!item.list) return "";
      value += " " + more;
    }
    return "(" + name + " " + value + ")";
  }
  return "";
}

// The objects whose circuit items the circuit command sets as the rule
// command sets their rules.
bool circuit_scope(const std::string& head) {
  for (const char* kind : {"rule net ", "rule class ", "rule group "})
    if (head.rfind(kind, 0) == 0) return true;
  return false;
}

// The report names the object of a rule head bare ("rule class Critical
// Analog"), which the rule command would read as two words and refuse, so
// that the rest of the file never runs.  A head whose rest is the name of
// an object of its kind gets that name as the design file writes it; for a
// class pair the rest is split where both halves are classes.  Any other
// head (one with clauses on its line) stays as it is.
std::string quoted_rule_head(const std::string& head) {
  static const struct {
    const char* kind;
    bool (*names)(const char* name);
  } kKinds[] = {
      {"rule net ", [](const char* n) { return find_net(n) != nullptr; }},
      {"rule class ", [](const char* n) { return find_class(n) != nullptr; }},
      {"rule group ", [](const char* n) { return find_group(n) != nullptr; }},
      {"rule group_set ", [](const char* n) { return find_group_set(n) != nullptr; }},
      {"rule layer ", [](const char* n) { return find_layer(n) != nullptr; }},
      {"rule padstack ", [](const char* n) { return find_padstack(n) != nullptr; }},
  };
  for (const auto& k : kKinds) {
    const std::string kind = k.kind;
    if (head.rfind(kind, 0) != 0) continue;
    const std::string name = head.substr(kind.size());
    if (name.empty() || !k.names(name.c_str())) return head;
    return kind + design_name_text(name.c_str());
  }
  const std::string pair = "rule class_class ";
  if (head.rfind(pair, 0) != 0) return head;
  std::string rest = head.substr(pair.size()), tail;
  const std::string directional = " (directional)";
  if (rest.size() > directional.size() && rest.compare(rest.size() - directional.size(), directional.size(), directional) == 0) {
    tail = directional;
    rest.resize(rest.size() - directional.size());
  }
  for (size_t at = rest.find(' '); at != std::string::npos; at = rest.find(' ', at + 1)) {
    const std::string a = rest.substr(0, at), b = rest.substr(at + 1);
    if (find_class(a.c_str()) && find_class(b.c_str()))
      return pair + design_name_text(a.c_str()) + " " + design_name_text(b.c_str()) + tail;
  }
  return head;
}

// The report in command form interleaves its rule commands with headings
// and notes for the reader.  Run as a do file, only the commands may
// remain: each "rule" line with the clause lines after it becomes one
// command continued line by line (notes among its clauses follow it), and
// every other line a comment (a definition line stays a command).  A rule
// head with no clause sets nothing and is left as a comment too (the rule
// command refuses it), and the circuit items listed under it become a
// circuit command of the same object, so that they are set again as well.
std::string as_do_file(const std::string& report) {
  std::vector<std::string> lines;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string out;
  std::vector<std::string> command;
  std::vector<std::string> circuit;
  std::vector<std::string> notes;
  auto flush = [&]() {
    if (command.size() == 1) out += "# " + command[0] + "\n";
    else
      for (size_t i = 0; i < command.size(); ++i) out += command[i] + (i + 1 < command.size() ? " \\\n" : "\n");
    if (!command.empty() && !circuit.empty()) {
      out += "circuit" + command[0].substr(4);
      for (const std::string& clause : circuit) out += " " + clause;
      out += "\n";
    }
    for (const std::string& note : notes) out += note;
    command.clear();
    circuit.clear();
    notes.clear();
  };
  for (const std::string& line : lines) {
    std::string t = trimmed(line);
    if (!t.empty() && t.back() == '\\') t = trimmed(t.substr(0, t.size() - 1));
    if (t.rfind("define (", 0) == 0) {
      // A definition (a from-to's rule) is a command on one line.
      flush();
      out += t + "\n";
    } else if (t.rfind("rule ", 0) == 0) {
      flush();
      if (t.back() == ':') t.pop_back();
      command.push_back(quoted_rule_head(t));
    } else if (!t.empty() && t[0] == '(' && !command.empty()) {
      command.push_back(t);
    } else if (!command.empty() && circuit_scope(command[0]) && !circuit_clause(t).empty()) {
      circuit.push_back(circuit_clause(t));
    } else if (!command.empty() && !t.empty()) {
      // A note among the clauses does not end the command.
      notes.push_back((t[0] == '#' ? "" : "# ") + t + "\n");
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
