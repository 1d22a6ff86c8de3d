// The documentation-viewer client: finds the installation and its
// documentation, finds or starts the documentation server `lfServer` and
// asks it, through the messaging library's build without the interpreter,
// to show a tag of a book, open or close a document, start, query or shut
// down the viewer, or shut itself or the whole system down.  Every request
// is a blocking call on the server's service "WD" in the session "LF"; the
// outcome is a status code of the table below.
#pragma once

#include <string>
#include <utility>
#include <vector>

enum qvddoc_status {
  lfcOK = 0,
  lfcViewerNotResponding = 1,
  lfcViewerCantStart = 2,
  lfcTagFileIsMissing = 3,
  lfcTagFileUnreadable = 4,
  lfcTagDefault = 5,
  lfcTagIsMissing = 6,
  lfcUnknownFileType = 7,
  lfcUnsupportedFileType = 8,
  lfcUnknownMsgType = 9,
  lfcUnsupportedMsgType = 10,
  lfcUnknownVariable = 11,
  lfcDocIsUnreadable = 12,
  lfcDocIsMissing = 13,
  lfcMsgIsMissing = 14,
  lfcDocBadSyntax = 15,
  lfcMemoryError = 16,
  lfcBadInstallDir = 17,
  lfcBadHandle = 18,
  lfcServerNotResponding = 19,
  lfcServerCantStart = 20,
  lfcViewerStarting = 21,
};

// Viewer file types the server reports.
enum { QVDDOC_FRAME_VIEWER = 0, QVDDOC_ACROBAT_READER = 6 };

bool qvddocInit(int* argc, char** argv, int* status);
bool qvddocSetBookDir(const char* book, const char* directory, int* status);
// The text of the code, in one buffer the next call overwrites.
const char* qvddocStatusText(int code);
// A new copy (free) of the code's name.
char* qvddocStatusName(int code);
// A new copy (free) of the documentation installation directory; null and
// status 17 when the flag is 0 or the directory is not known.
char* qvddocDocsDir(int flag, int* status);
int qvddocShowTag(const char* book, const char* tag, const char* text, int unused, int handle, int* status);
int qvddocOpenDoc(const char* document, const char* text, int a, int b, int* status);
bool qvddocCloseDoc(int handle, int value, int* status);
bool qvddocIsViewerActive(int* file_type, int* status);
bool qvddocStartViewer(const char* name, unsigned char value, int* file_type, int* status);
bool qvddocShutdownViewer();
bool qvddocShutdownViewerHandle(int handle);
bool qvddocShutdownServer(int exit_status);
bool qvddocShutdownSystem();
void qvddocPrintViewerProperties();

// The client's settings under a key of the application profile (a section
// of its file, named by the key as given).  The value read is at most
// 1,024 bytes; false when the key or the value is not there.
bool qvddocRegGetString(const char* key, const char* name, std::string* value);
// Creates the key when needed and sets the value; false when the names or
// the value cannot be stored (line ends, a "]" in the key, a "=" in the
// name, an empty name) or the profile cannot be written.
bool qvddocRegSetString(const char* key, const char* name, const char* value);
// Deletes the value; true also when it was not there.
bool qvddocRegDeleteValue(const char* key, const char* name);
// The key's values as (name, data), in name order.
std::vector<std::pair<std::string, std::string>> qvddocRegListValues(const char* key);

// Lets the design database's documentation service reach this client.
void install_documentation_client();
