// The index of contexts and their function-name prefixes, read from the
// contexts' tables of contents: the first line lists the prefixes, each
// further line names one function the context defines.
#include "lang/core/context_toc.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/lib/files.h"
#include "lang/lib/regex.h"
#include "runtime/kw.h"
#include "runtime/kw_paths.h"

using namespace il;

namespace {

struct ContextRecord {
  std::string name;  // at most 23 characters
  std::string toc_dir;
  std::string src_dir;
};
struct PrefixEntry {
  std::string prefix;  // at most 9 characters
  int16_t context;
};

std::vector<ContextRecord> contexts;
std::vector<PrefixEntry> prefixes;
std::string default_cxt_path;
std::string default_src_path;
FILE* toc_log = nullptr;

std::string toc_file(const std::string& dir, const std::string& name) { return dir + "/" + name + ".toc"; }

// Tables of contents are sorted line by line when a build writes them, so a
// name is found by the tag files' bisection.
bool file_lists(const std::string& path, const char* fn) { return iliFindTagLine(fn, path.c_str(), false, nullptr); }

bool is_upper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool is_lower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }

std::vector<std::string> toc_files(const std::string& dir) {
  std::vector<std::string> out;
  qvd_dir* d = qvdOpenDirAll(dir.c_str());
  if (!d) return out;
  while (qvd_dir_entry* e = qvdReadDir(d)) {
    std::string n(e->name, e->length);
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".toc") == 0) out.push_back(n.substr(0, n.size() - 4));
  }
  qvdCloseDir(d);
  return out;
}

}  // namespace

void iliSetTocLog(FILE* log) { toc_log = log; }
void iliClearContextIndex() {
  contexts.clear();
  prefixes.clear();
}
const char* iliDefaultCxtPath() { return default_cxt_path.c_str(); }
const char* iliDefaultSrcPath() { return default_src_path.c_str(); }

void iliFunNamePrefix(const char* name, char* out) {
  if (name[0] == '_') ++name;
  if (name[0] == '_') ++name;
  size_t len = std::strlen(name);
  if (len <= 2) {
    std::memcpy(out, name, len + 1);
    return;
  }
  int cls = 0;  // 1 upper, 2 lower
  size_t end = len;
  bool ended = false;
  for (size_t i = 0; i < len; ++i) {
    char c = name[i];
    if (cls == 0) {
      if (is_upper(c)) cls = 1;
      else if (is_lower(c)) cls = 2;
      continue;
    }
    if (c == '_' || (cls == 1 && is_lower(c)) || (cls == 2 && is_upper(c))) {
      end = i;
      ended = true;
      break;
    }
  }
  if (!ended || end == 0) end = 3;
  if (end > 8) end = 9;
  std::memcpy(out, name, end);
  out[end] = 0;
}

int iliFindContext(const char* name) {
  std::string n(name, 0, std::min<size_t>(23, std::strlen(name)));
  for (size_t i = 0; i < contexts.size(); ++i)
    if (contexts[i].name == n) return int(i);
  return -1;
}

std::string iliContextTocDir(const char* name) {
  int i = iliFindContext(name);
  return i < 0 ? std::string() : contexts[size_t(i)].toc_dir;
}

std::string iliContextSrcDir(const char* name) {
  int i = iliFindContext(name);
  return i < 0 ? std::string() : contexts[size_t(i)].src_dir;
}

void iliReadTocFiles(const char* name, const char* dir, const char* src_dir) {
  std::string path = toc_file(dir, name);
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) {
    if (toc_log) std::fprintf(toc_log, "\niliReadTocFiles NO TOC %s (%s %s)", name, dir, src_dir);
    return;
  }
  int c = std::fgetc(f);
  if (c == ' ') {
    int index = iliFindContext(name);
    std::string word;
    auto add = [&](const std::string& w) {
      if (w.empty()) return;
      if (index < 0) {
        std::string n = name;
        n = n.substr(0, 23);
        contexts.push_back(ContextRecord{n, dir, src_dir});
        index = int(contexts.size() - 1);
      }
      prefixes.push_back(PrefixEntry{w.substr(0, 9), int16_t(index)});
    };
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
      if (c == ' ' || c == '\t' || c == '\r') {
        add(word);
        word.clear();
      } else {
        word += char(c);
      }
    }
    add(word);
  } else if (c != EOF) {
    ilWarn("initialization", "autoload file for %s has no prefixes", path.c_str());
  }
  std::fclose(f);
}

bool iliFindFunContext(const char* fn, std::string* cxt_name, std::string* cxt_dir, bool scan) {
  char prefix[10];
  iliFunNamePrefix(fn, prefix);
  for (const PrefixEntry& e : prefixes) {
    if (std::strncmp(e.prefix.c_str(), prefix, 2) != 0) continue;
    if (std::strncmp(prefix, e.prefix.c_str(), e.prefix.size()) != 0) continue;
    const ContextRecord& r = contexts[size_t(e.context)];
    if (file_lists(toc_file(r.toc_dir, r.name), fn)) {
      *cxt_name = r.name;
      *cxt_dir = r.toc_dir;
      return true;
    }
  }
  if (!scan) return false;
  for (const ContextRecord& r : contexts) {
    for (const std::string& n : toc_files(r.toc_dir)) {
      if (file_lists(toc_file(r.toc_dir, n), fn)) {
        *cxt_name = n;
        *cxt_dir = r.toc_dir;
        return true;
      }
    }
  }
  return false;
}

bool iliFunContextPath(const char* fn, std::string* path, bool scan) {
  std::string name, dir;
  if (!iliFindFunContext(fn, &name, &dir, scan)) return false;
  *path = dir + "/" + name;
  return true;
}

ilValue ilGetContextFns(const char* name, ilValue list, bool all) {
  int index = iliFindContext(name);
  std::string path = index >= 0 ? toc_file(contexts[size_t(index)].toc_dir, contexts[size_t(index)].name) : name;
  FILE* f = index >= 0 ? std::fopen(path.c_str(), "r") : nullptr;
  if (!f) {
    if (all) kwWarn("ilGetContextFns: couldn't open file for reading - %s\n", path.c_str());
    return list;
  }
  char line[1026];
  if (!std::fgets(line, sizeof line, f)) {
    std::fclose(f);
    return list;
  }
  while (std::fgets(line, sizeof line, f)) {
    size_t n = std::strlen(line);
    if (n > 0) line[n - 1] = 0;
    if (all) {
      list = ilCons(ilIntern(line), list);
    } else if (iliRexExecute(line)) {
      ilValue name = ilIntern(line);
      if (ilMemq(name, list) == ilNil) list = ilCons(name, list);
    }
  }
  std::fclose(f);
  return list;
}

// ---- built-ins ------------------------------------------------------------------------

namespace {

ilValue bi_lookup_aux_data(int, ilValue* a) {
  std::string name, dir;
  const char* fn = ilGetString(a[0]);
  if (!iliFindFunContext(fn, &name, &dir, false)) return ilNil;
  return iliLookupTag(fn, (dir + "/" + name + ".aux").c_str(), false);
}

ilValue bi_lookup_func(int, ilValue* a) {
  std::string name, dir;
  if (!iliFindFunContext(ilGetString(a[0]), &name, &dir, false)) return ilNil;
  return ilIntern(name.c_str());
}

ilValue bi_lookup_prefix(int n, ilValue* a) {
  const char* fn = ilGetString(a[0]);
  bool want_all = n > 1 && a[1] != ilNil;
  ilValue found = ilNil;
  std::string previous;
  for (size_t i = 0; i < contexts.size(); ++i) {
    const std::string& dir = contexts[i].toc_dir;
    if (i > 0 && dir == previous) continue;
    previous = dir;
    for (const std::string& cxt : toc_files(dir)) {
      if (!file_lists(toc_file(dir, cxt), fn)) continue;
      ilValue s = ilIntern(cxt.c_str());
      if (!want_all) return s;
      if (ilMemq(s, found) == ilNil) found = ilAppendValue(found, s);
    }
  }
  return found;
}

ilValue bi_get_context_fns(int, ilValue* a) { return ilGetContextFns(ilGetString(a[0]), ilNil, true); }

ilValue bi_list_functions(int, ilValue* a) {
  ilValue list = a[0];
  for (const ContextRecord& r : contexts) list = ilGetContextFns(r.name.c_str(), list, false);
  return list;
}

ilValue lookup_dir(ilValue name, bool src) {
  int i = iliFindContext(ilGetString(name));
  if (i < 0) return ilNil;
  return ilMakeString((src ? contexts[size_t(i)].src_dir : contexts[size_t(i)].toc_dir).c_str());
}
ilValue bi_lookup_src_path(int, ilValue* a) { return lookup_dir(a[0], true); }
ilValue bi_lookup_cxt_path(int, ilValue* a) { return lookup_dir(a[0], false); }
ilValue bi_set_default_cxt_path(int, ilValue* a) {
  default_cxt_path = ilGetString(a[0]);
  return a[0];
}
ilValue bi_set_default_src_path(int, ilValue* a) {
  default_src_path = ilGetString(a[0]);
  return a[0];
}

const ilBuiltinRow kTocRows[] = {
    {"_ilLookupAuxData", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "S", (void*)bi_lookup_aux_data, 0},
    {"_ilLookupFunc", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "S", (void*)bi_lookup_func, 0},
    {"_ilLookupPrefix", 1, nullptr, IL_LAMBDA_VEC, 1, 2, "Sg", (void*)bi_lookup_prefix, 0},
    {"_iliGetContextFns", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_get_context_fns, 0},
    {"_iliListFunctions", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "l", (void*)bi_list_functions, 0},
    {"_ilLookupSrcPath", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "S", (void*)bi_lookup_src_path, 0},
    {"_ilLookupCxtPath", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "S", (void*)bi_lookup_cxt_path, 0},
    {"setDefaultCxtPath", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_set_default_cxt_path, 0},
    {"setDefaultSrcPath", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_set_default_src_path, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

namespace il {
void register_context_toc_builtins() { ilAddFuncArray(kTocRows); }
}  // namespace il
