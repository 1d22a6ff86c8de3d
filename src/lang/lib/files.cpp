// The interpreter's file-system built-ins.
#include "lang/lib/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/lib/system.h"
#include "runtime/kw.h"
#include "runtime/kw_paths.h"
#include "runtime/kw_posix.h"

using namespace il;

namespace {

void (*change_notifier)(const char*) = nullptr;

// The directories of a path value: a list of names, or one text split at
// white space.
std::vector<std::string> path_directories(ilValue path) {
  std::vector<std::string> out;
  if (is_string(path) || is_symbol(path)) {
    std::string text = ilGetString(path), word;
    for (char c : text + " ") {
      if (std::isspace(static_cast<unsigned char>(c))) {
        if (!word.empty()) out.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    return out;
  }
  for (ilValue l = path; ilIsListWord(l); l = cdr_of(l))
    if (is_string(car_of(l)) || is_symbol(car_of(l))) out.push_back(ilGetString(car_of(l)));
  return out;
}

[[noreturn]] void system_error(const char* fn, int error, ilValue value) {
  ilErrorWithValue(fn, ilSysErrorText(error), value);
}

ilValue path_arg(int n, ilValue* a) { return n > 1 ? a[1] : ilNil; }

template <bool (*Test)(const char*)>
ilValue bi_search(int n, ilValue* a) {
  char buffer[ilFileNameMax];
  return t_or_nil(ilSearchPath(buffer, ilGetString(a[0]), Test, path_arg(n, a)));
}

bool never(const char*) { return false; }

ilValue bi_is_file_encrypted(int, ilValue* a) {
  char buffer[ilFileNameMax];
  ilExpandFileName(ilGetString(a[0]), buffer);
  FILE* f = std::fopen(buffer, "rb");
  if (!f) return ilNil;
  int c = std::fgetc(f);
  std::fclose(f);
  return t_or_nil(c == 2);
}

ilValue bi_create_dir(int n, ilValue* a) {
  char buffer[ilFileNameMax];
  if (ilSearchPath(buffer, ilGetString(a[0]), kwStat, path_arg(n, a))) {
    errno = EEXIST;
    return ilNil;
  }
  return t_or_nil(kwMkdir(buffer, 0777) == 0);
}

ilValue bi_delete_dir(int n, ilValue* a) {
  char buffer[ilFileNameMax];
  if (!ilSearchPath(buffer, ilGetString(a[0]), kwIsDir, path_arg(n, a))) return ilNil;
  if (::rmdir(buffer) == 0) return ilSymT();
  if (errno == ENOENT) return ilNil;
  system_error("deleteDir", errno, a[0]);
}

ilValue bi_delete_file(int, ilValue* a) {
  char buffer[ilFileNameMax];
  ilSearchPath(buffer, ilGetString(a[0]), kwStat, ilNil);
  if (::unlink(buffer) == 0) return ilSymT();
  if (errno == ENOENT) return ilNil;
  system_error("deleteFile", errno, a[0]);
}

ilValue bi_rename_file(int, ilValue* a) {
  char buffer[ilFileNameMax];
  if (!ilSearchPath(buffer, ilGetString(a[0]), kwStat, ilNil)) return ilNil;
  if (std::rename(buffer, ilGetString(a[1])) == 0) return ilSymT();
  ilError("renameFile", ilSysErrorText(errno));
}

ilValue bi_get_login(int, ilValue*) { return ilMakeString(kwLoginName()); }

ilValue bi_get_system_name(int, ilValue*) {
  kw_utsname u;
  if (kwUname(&u) < 0) return ilNil;
  return ilMakeList5(ilMakeString(u.sysname), ilMakeString(u.nodename), ilMakeString(u.version),
                     ilMakeString(u.release), ilMakeString(u.machine));
}

ilValue bi_get_working_dir(int, ilValue*) {
  char current[ilFileNameMax], home[ilFileNameMax];
  if (!::getcwd(current, sizeof current)) ilError("getWorkingDir", "unable to access working directory");
  char tilde[ilFileNameMax] = "~";
  ilExpandFileName(tilde, tilde);
  if (::chdir(tilde) != 0 || !::getcwd(home, sizeof home)) {
    if (::chdir(current) != 0) ilError("getWorkingDir", "unable to return to initial directory");
    ilError("getWorkingDir", "unable to access user's home directory");
  }
  if (::chdir(current) != 0) ilError("getWorkingDir", "unable to return to initial directory");
  size_t n = std::strlen(home);
  if (std::strncmp(current, home, n) == 0 && (current[n] == 0 || current[n] == '/' || current[n] == '\\'))
    return ilMakeString((std::string("~") + (current + n)).c_str());
  return ilMakeString(current);
}

ilValue bi_get_temp_dir(int, ilValue*) {
  const char* p = kwGetTempPath();
  return p ? ilMakeString(p) : ilNil;
}

ilValue bi_get_dir_files(int, ilValue* a) {
  const char* name = ilGetString(a[0]);
  char buffer[ilFileNameMax];
  if (!ilSearchPath(buffer, name, kwStat, ilNil) || !kwIsReadable(buffer))
    ilErrorWithValue("getDirFiles", "nonexistent or permission denied", a[0]);
  if (!kwIsDir(buffer)) ilErrorWithValue("getDirFiles", "not a directory", a[0]);
  DIR* d = ::opendir(buffer);
  if (!d) ilErrorWithValue("getDirFiles", "cannot open directory", a[0]);
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  ilValue out = ilNil;
  for (size_t i = names.size(); i-- > 0;) out = ilCons(ilMakeString(names[i].c_str()), out);
  return out;
}

ilValue bi_change_working_dir(int n, ilValue* a) {
  const char* given = n > 0 && ilGetString(a[0])[0] ? ilGetString(a[0]) : "~";
  char buffer[ilFileNameMax];
  ilExpandFileName(given, buffer);
  int status = ::chdir(buffer);
  int error = errno;
  if (change_notifier) change_notifier(given);
  if (status != 0) system_error("changeWorkingDir", error, n > 0 ? a[0] : ilMakeString(given));
  return ilSymT();
}

ilValue bi_file_length(int n, ilValue* a) {
  char buffer[ilFileNameMax];
  struct stat st;
  if (!ilSearchPath(buffer, ilGetString(a[0]), kwStat, path_arg(n, a)) || ::stat(buffer, &st) != 0)
    system_error("fileLength", errno ? errno : ENOENT, a[0]);
  return ilMakeInt(int64_t(st.st_size));
}

FILE* port_file(const char* fn, ilValue port) {
  FILE* f = ilIsPort(port) && ilPortOf(port)->open_state != IL_PORT_CLOSED ? ilPortOf(port)->stream : nullptr;
  if (!f) ilErrorWithValue(fn, "No file is associated with the port", port);
  return f;
}

ilValue bi_file_tell(int n, ilValue* a) {
  ilValue port = n > 0 ? a[0] : ilGetValue(ilIntern("piport"));
  if (!ilIsPort(port)) ilErrorWithValue("fileTell", "No file is associated with the port", port);
  return ilMakeInt(int64_t(std::ftell(port_file("fileTell", port))));
}

ilValue bi_file_seek(int, ilValue* a) {
  FILE* f = port_file("fileSeek", a[0]);
  return t_or_nil(std::fseek(f, long(ilGetInt(a[1])), int(ilGetInt(a[2]))) == 0);
}

ilValue bi_lookup_tag(int, ilValue* a) { return iliLookupTag(ilGetString(a[0]), ilGetString(a[1]), false); }
ilValue bi_lookup_partial_tag(int, ilValue* a) {
  return iliLookupTag(ilGetString(a[0]), ilGetString(a[1]), true);
}

ilValue bi_make_temp_file_name(int, ilValue* a) {
  std::string name = ilGetString(a[0]);
  if (name.empty()) ilError("ilMakeTempFileName", "Empty string not allowed");
  if (name.size() > 1023) ilError("ilMakeTempFileName", "String buffer overflow");
  while (!name.empty() && name.back() == 'X') name.pop_back();
  if (name.size() > 1017) name.resize(1017);
  size_t slash = name.find_last_of("/\\");
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  if (name.size() - start > 8) name.resize(start + 8);
  name += "XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back(0);
  if (!kwMktemp(buffer.data())) system_error("ilMakeTempFileName", errno, a[0]);
  return ilMakeString(buffer.data());
}

ilValue bi_prepend_install_path(int, ilValue* a) {
  const char* p = kwGetInstPath(ilGetString(a[0]));
  return ilMakeString(p ? p : "");
}

ilValue bi_qvd_get_inst_path(int n, ilValue* a) {
  char* p = qvdInstallPath(n > 0 ? ilGetString(a[0]) : nullptr);
  if (!p) {
    ilWarn("ilMakeString", "NULL string pointer passed");
    return ilMakeString("");
  }
  ilValue s = ilMakeString(p);
  std::free(p);
  return s;
}

ilValue bi_system(int, ilValue* a) { return ilMakeInt(ilRunCommandLine(ilGetString(a[0]))); }

ilValue bi_hprof_set_file_name(int, ilValue*) { return ilSymT(); }

ilValue bi_pprof(int, ilValue* a) {
  if (a[0] != ilNil && !is_string(a[0])) ilErrorWithValue("pprof", "arg should be filename or nil", a[0]);
  return ilSymT();
}

ilValue bi_file_time_modified(int, ilValue* a) {
  struct stat st;
  if (::stat(ilGetString(a[0]), &st) != 0) return ilNil;
  return ilMakeInt(int64_t(st.st_mtime));
}

// ---- tag files -------------------------------------------------------------------

// One line without its line feed; false at the end of the file.  *length
// counts the bytes read, line feed included.
bool read_line(FILE* f, std::string* line, long* length) {
  line->clear();
  *length = 0;
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    ++*length;
    if (c == '\n') return true;
    if (line->size() < 4096) *line += char(c);
  }
  return *length > 0;
}

}  // namespace

bool iliFindTagLine(const char* tag, const char* file, bool partial, std::string* text) {
  if (!tag) ilError("iliLookupTag", "1st arg passed NULL string");
  if (!file) ilError("iliLookupTag", "2nd arg passed NULL string");
  FILE* f = std::fopen(file, "r");
  if (!f) {
    if (errno != ENOENT) ilWarn("lookupTag", "Can't open file %s, because %s\n", file, ilSysErrorText(errno));
    return false;
  }
  struct stat st;
  long low = 0, high = ::fstat(fileno(f), &st) == 0 ? long(st.st_size) : 0;
  size_t tag_length = std::strlen(tag);
  std::string line, found;
  bool match = false;
  bool empty = high == 0;
  while (!empty && low <= high && !match) {
    long middle = (low + high) / 2;
    std::fseek(f, middle, SEEK_SET);
    long discarded = 0, length = 0;
    if (middle > 0 && !read_line(f, &line, &discarded)) {
      high = middle - 1;
      continue;
    }
    bool got = false;
    while (read_line(f, &line, &length)) {
      if (!line.empty()) {
        got = true;
        break;
      }
      discarded += length;
    }
    if (!got) {
      high = middle - 1;
      continue;
    }
    size_t i = 0;
    while (i < tag_length && i < line.size() && line[i] == tag[i]) ++i;
    if (i == tag_length) {
      char next = i < line.size() ? line[i] : '\n';
      if (partial || next == ' ' || next == '\t' || next == '\n') {
        match = true;
        found = partial ? line : line.substr(i);
        break;
      }
      high = middle - 1;  // the line continues the tag: it sorts after it
    } else if (i < line.size() && static_cast<unsigned char>(line[i]) < static_cast<unsigned char>(tag[i])) {
      low = middle + discarded + length - 1;
    } else {
      high = middle - 1;
    }
  }
  std::fclose(f);
  if (match && text) *text = found;
  return match;
}

ilValue iliLookupTag(const char* tag, const char* file, bool partial) {
  std::string found;
  if (!iliFindTagLine(tag, file, partial, &found)) return ilNil;
  ilValue echo = ilIntern("_echo");
  bool echo_was = ilGetValue(echo) != ilNil;
  ilSetValue(echo, ilNil);
  bool ok;
  ilValue forms = iliReadLineForms(found.c_str(), &ok);
  if (echo_was) ilSetValue(echo, ilSymT());
  if (!ok) ilErrorWithValue("linereadstring", "can't read string", ilMakeString(found.c_str()));
  return forms;
}

namespace {

// The forms of plain data (lists, strings, numbers and symbols) on one line
// of a table or tag file.  These files are read here rather than through
// linereadstring: writeTable writes dotted pairs, which the reader refuses
// outside the improper-list mode.
struct LineReader {
  const char* p;
  bool ok = true;

  void blanks() {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  }
  ilValue append(ilValue* head, ilValue tail, ilValue v) {
    ilValue cell = ilCons(v, ilNil);
    if (tail)
      ilRplacd(tail, cell);
    else
      *head = cell;
    return cell;
  }
  ilValue form() {
    blanks();
    if (*p == '(') {
      ++p;
      ilValue head = ilNil, tail = ilNil;
      for (;;) {
        blanks();
        if (*p == ')') {
          ++p;
          return head;
        }
        if (!*p) {
          ok = false;
          return head;
        }
        tail = append(&head, tail, form());
      }
    }
    if (*p == ')') {
      ok = false;
      ++p;
      return ilNil;
    }
    if (*p == '"') {
      std::string s;
      for (++p; *p && *p != '"'; ++p) {
        if (*p == '\\' && p[1]) {
          ++p;
          s += *p == 'n' ? '\n' : *p == 't' ? '\t' : *p;
        } else {
          s += *p;
        }
      }
      if (*p == '"')
        ++p;
      else
        ok = false;
      return ilMakeStringN(s.data(), s.size());
    }
    const char* start = p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p)) && *p != '(' && *p != ')' && *p != '"') ++p;
    std::string word(start, p);
    char* end = nullptr;
    long long n = std::strtoll(word.c_str(), &end, 10);
    if (*end == 0 && end != word.c_str()) return ilMakeInt(n);
    double d = std::strtod(word.c_str(), &end);
    if (*end == 0 && end != word.c_str() && word.find_first_of("0123456789") != std::string::npos)
      return ilMakeFloat(d);
    if (word == "nil") return ilNil;
    return ilIntern(word.c_str());
  }
  ilValue all() {
    ilValue head = ilNil, tail = ilNil;
    for (blanks(); *p && ok; blanks()) tail = append(&head, tail, form());
    return head;
  }
};

const ilBuiltinRow kFileRows[] = {
    {"isFileName", 0, nullptr, IL_LAMBDA_VEC, 1, 2, "Sg", (void*)bi_search<kwStat>, 0},
    {"isFileEncrypted", 0, nullptr, IL_LAMBDA_VEC, 1, 2, "Sg", (void*)bi_is_file_encrypted, 0},
    {"isFile", 0, nullptr, IL_LAMBDA_VEC, 1, 2, "Sg", (void*)bi_search<kwIsFile>, 0},
    {"isDir", 0, nullptr, IL_LAMBDA_VEC, 1, 2, "Sg", (void*)bi_search<kwIsDir>, 0},
    {"isLink", 0, nullptr, IL_LAMBDA_VEC, 1, 2, "Sg", (void*)bi_search<never>, 0},
    {"isReadable", 0, nullptr, IL_LAMBDA_VEC, 1, 2, "Sg", (void*)bi_search<kwIsReadable>, 0},
    {"isWritable", 0, nullptr, IL_LAMBDA_VEC, 1, 2, "Sg", (void*)bi_search<kwIsWritable>, 0},
    {"isExecutable", 0, nullptr, IL_LAMBDA_VEC, 1, 2, "Sg", (void*)bi_search<kwIsExecutable>, 0},
    {"createDir", 0, nullptr, IL_LAMBDA_VEC, 1, 2, "Sg", (void*)bi_create_dir, 0},
    {"deleteDir", 0, nullptr, IL_LAMBDA_VEC, 1, 2, "Sg", (void*)bi_delete_dir, 0},
    {"deleteFile", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "S", (void*)bi_delete_file, 0},
    {"renameFile", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "SS", (void*)bi_rename_file, 0},
    {"getLogin", 0, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_get_login, 0},
    {"getSystemName", 0, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_get_system_name, 0},
    {"getWorkingDir", 0, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_get_working_dir, 0},
    {"getTempDir", 0, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_get_temp_dir, 0},
    {"getDirFiles", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "S", (void*)bi_get_dir_files, 0},
    {"changeWorkingDir", 0, nullptr, IL_LAMBDA_VEC, 0, 1, "S", (void*)bi_change_working_dir, 0},
    {"fileLength", 0, nullptr, IL_LAMBDA_VEC, 1, 2, "Sg", (void*)bi_file_length, 0},
    {"fileTell", 0, nullptr, IL_LAMBDA_VEC, 0, 1, "p", (void*)bi_file_tell, 0},
    {"fileSeek", 0, nullptr, IL_LAMBDA_VEC, 3, 3, "pxx", (void*)bi_file_seek, 0},
    {"lookupTag", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "S", (void*)bi_lookup_tag, 0},
    {"lookupPartialTag", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "S", (void*)bi_lookup_partial_tag, 0},
    {"makeTempFileName", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "S", (void*)bi_make_temp_file_name, 0},
    {"prependInstallPath", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "S", (void*)bi_prepend_install_path, 0},
    {"qvdGetInstPath", 0, nullptr, IL_LAMBDA_VEC, 0, 1, "t", (void*)bi_qvd_get_inst_path, 0},
    {"system", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_system, 0},
    {"hprofSetFileName", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_hprof_set_file_name, 0},
    {"pprof", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_pprof, 0},
    {"fileTimeModified", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_file_time_modified, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

bool ilSearchPath(char* buffer, const char* name, bool (*test)(const char*), ilValue path) {
  std::vector<std::string> dirs =
      path_directories(path != ilNil ? path : ilGetValue(ilIntern("_ILPath")));
  if (kwIsExplicitPath(name) || dirs.empty()) {
    ilExpandFileName(name, buffer);
    return test(buffer);
  }
  for (const std::string& d : dirs) {
    if (d.size() + std::strlen(name) > ilFileNameMax - 64)
      ilErrorWithValue("ilSearchPath", "Filename longer than buffer length",
                       ilList2(ilMakeString(d.c_str()), ilMakeString(name)));
    // The separator of this platform: a directory joined by any other one
    // would name a different file.
    std::string joined = d;
    if (joined.back() != '/' && joined.back() != '\\') joined += '/';
    joined += name;
    ilExpandFileName(joined.c_str(), buffer);
    if (test(buffer)) return true;
  }
  std::string first = dirs.front();
  if (first.back() != '/' && first.back() != '\\') first += '/';
  first += name;
  ilExpandFileName(first.c_str(), buffer);
  return false;
}

void ilExpandFileName(const char* name, char* buffer) {
  // The foundation expands in a buffer of its own size; the result must
  // still fit the caller's.  Built-ins run inside the interpreter, so the
  // failure is an interpreter error rather than the end of the run.
  char expanded[kKwPathMax];
  std::snprintf(expanded, sizeof expanded, "%s", name);
  if ((expanded[0] == '~' && kwExpandTilde(expanded) != 0) || std::strlen(expanded) >= ilFileNameMax)
    ilErrorf("ilExpandFileName", "illegal filename - %s", name);
  std::memmove(buffer, expanded, std::strlen(expanded) + 1);
}

const char* ilSysErrorText(int error) {
  static char text[256];
  std::snprintf(text, sizeof text, "%s", std::strerror(error));
  if (std::isupper(static_cast<unsigned char>(text[0])))
    text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

ilValue iliReadLineForms(const char* text, bool* ok) {
  LineReader r{text};
  ilValue forms = r.all();
  *ok = r.ok;
  return forms;
}

void ilSetChangeDirNotifier(void (*notify)(const char*)) {
  if (!change_notifier) change_notifier = notify;
}

namespace il {
void register_file_builtins() { ilAddFuncArray(kFileRows); }
}  // namespace il
