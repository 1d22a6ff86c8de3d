// File names for every library: the install utility (the installation root
// found from the running executable, paths joined to it, the temporary
// directory, directory listings), file-name simplification and tilde
// expansion, file tests, the install-path routines and temporary files.
// Paths are "/"-separated; the utility's results are new texts the caller
// frees with kwFree unless said otherwise.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <ctime>

#include "runtime/kw.h"

// ---- Install utility -----------------------------------------------------------------

// Records the first argument as the program name (once); 0.
int qvdInit(int* argc, char** argv);
int qvdInitName(const char* name);
bool qvdIsInitialised();
// The root joined with the relative path (the root alone for null or "");
// null with a message on standard error when there is no root.
char* qvdInstallPath(const char* relative);
char* qvdGetInstallRoot();
bool qvdHasInstallRoot();
// The root another program name would have; the recorded name and root stay.
char* qvdFindRootFor(const char* program);
// The first of $QVD_TMP_DIR, $TMPDIR, $TMP, $TEMP, /tmp and "." that is
// set and writable, into the buffer (kKwPathMax bytes) or a new one.
char* qvdGetTmpDir(char* buffer);
// Creates a new empty file (mode 0600) with a unique name in the directory.
char* qvdGetTmpFileName(const char* directory, const char* prefix, char* buffer);
bool qvdIsWritable(const char* path);
// 2 case-sensitive, 3 case-insensitive, 1 undecided.
int qvdFsCaseSensitivity(const char* path);
char* qvdFullPath(const char* path, char* buffer);
bool qvdIsRooted(const char* path);
bool qvdIsRootDir(const char* path);
char* qvdToBackslashes(char* path);
void qvdDropDotComponents(char* path);
// A line; a final carriage return and line feed become one line feed.
char* qvdReadLine(char* buffer, int size, FILE* file);

struct qvd_dir_entry {
  long number;  // position + 1
  const char* name;
  size_t length;
};
struct qvd_dir;
// Null (errno ENOTDIR) when the path is not a directory.
qvd_dir* qvdOpenDir(const char* path, const char* pattern);
qvd_dir* qvdOpenDirAll(const char* path);
// The next entry (one static record) or null.
qvd_dir_entry* qvdReadDir(qvd_dir* dir);
void qvdSeekDir(qvd_dir* dir, long position);
long qvdTellDir(qvd_dir* dir);
void qvdCloseDir(qvd_dir* dir);

// The documentation client's start-up, once it registers itself.
using qvd_doc_init_function = bool (*)(int* argc, char** argv, int* status);
void qvdSetDocInit(qvd_doc_init_function function);
bool qvdDocInit(int argc, char** argv, int* status);

// ---- Foundation path services ----------------------------------------------------------

// Rooted, "."/".." resolved, separators collapsed, no trailing "/", in one
// static buffer (overwritten by the next call); null on failure.
const char* kwSimplifyFileName(const char* name, const char* directory);
// The name completed from the directory (or the current directory), with a
// leading "~" expanded; in the same static buffer.
const char* kwFullPath(const char* name, const char* directory);
// In place in a buffer of kKwPathMax bytes; 0 or -1.
int kwExpandTilde(char* text);
int kwReplaceString(char* buffer, int old_length, const char* new_text, int new_length);
bool kwIsRooted(const char* path);
bool kwIsExplicitPath(const char* path);
void kwToSlashes(char* path);
void kwToBackslashes(char* path);
const char* kwLastSeparator(const char* text);
const char* kwFirstSeparator(const char* text);
const char* kwResolvePath(const char* path);
bool kwStat(const char* path);
bool kwIsFile(const char* path);
bool kwIsLink(const char* path);
bool kwIsReadable(const char* path);
bool kwIsWritable(const char* path);
bool kwIsExecutable(const char* path);
bool kwIsEmptyFile(const char* path);
long long kwFileSize(const char* path);
time_t kwFileMtime(const char* path);
// Ends the run for a null or empty name or when the executable cannot be
// found; records the executable's path.
void kwHierInit(const char* program);
const char* kwExecutablePath();
// root/tools/yarb joined with the path; replaced by the next call.
const char* kwGetInstPath(const char* relative);
// The name itself, ~/name, or the install tree's local/ and etc/ copies.
const char* kwFindConfigFile(const char* name);

// ---- Temporary names and files ---------------------------------------------------------------

// The last run of at least six "X" is replaced and the file is created
// (empty, mode 0600), so that the name stays ours; null on failure.
char* kwMktemp(char* name_template);
// The same, opened for update.
FILE* kwMkstemp(char* name_template);
// A null template gives "<temporary directory>/<counter>XXXXXX" in a static
// buffer; the three-letter counter advances on every call.
char* kwTempTemplate(char* name_template);
// A file removed when closed, or one made from the template; failure ends
// the run.
FILE* kwTmpFile(char* name_template, bool use_template);
