// Interpreter start-up inside the host program: the install-tree check, the
// foundation library, the interpreter's memory, symbols and standard
// variables, its command-line options, the core contexts, and the host's
// clients with the site configuration.
#pragma once

#include <cstdio>

#include <string>

#include "lang/core/il.h"

// The whole start-up, once; every call returns the version text.
const char* ilInit(int* argc, char** argv);
const char* ilInitAsClient(int* argc, char** argv);
// Builds the interpreter and removes its own options from the vector.
bool ilInitLisp(int* argc, char** argv);

struct ilClient {
  const char* name;
  const char* (*init)(int* argc, char** argv);
};
void ilInitClients(int* argc, char** argv, const ilClient* table, int n);
void ilInitContext(const char* name, const char* cxt_dir, const char* src_dir);

typedef long (*ilGCCallback)(long argument);
void ilRegGCCallback(ilGCCallback fn);
long iliCallGCCallback(long argument);
void iliSuspendGCCallback();
bool iliLoadILAfterInit();
bool iliSourceMode();
// A folder as the install tree places it: a rooted path stands as it is, a
// relative one lies under the install root (as given when there is none).
std::string iliInstallFolder(const char* dir);
// The context folders of the install tree: the default one and the private
// one, where capability contexts are looked for and built.
const char* iliDefaultContextDir();
const char* iliPrivateContextDir();
// The context-initialisation log (QVD_DEBUG_CXTINIT), or null.
FILE* iliContextInitLog();
const char* iliVersionString();
// The process arguments as a list of strings (nil before start-up).
ilValue iliShellArgs();

// The options start-up read.
struct ilStartOptions {
  bool stress = false;
  bool batch = false;
  bool test = false;
  bool debug = false;
  bool replay = false;
  int source_mode = 2;
  std::string load_il;
  std::string tcov;
  std::string tcov_list;
  bool tcov_reports_only = false;
  std::string tcov_dir;
  std::string prof_mode;
  bool prof_file_given = false;
  std::string prof_file;
};
// Reads the interpreter's options from the second argument on, removing
// each one recognised (except -replay and -test) and the value it took.
void iliScanOptions(int* argc, char** argv, ilStartOptions& options);
const ilStartOptions& iliStartOptions();
