// The documentation-viewer client: finds the installation and its
// documentation, finds or starts the documentation server `lfServer` and
// asks it, through the messaging library's build without the interpreter,
// to show a tag of a book, open or close a document, start, query or shut
// down the viewer, or shut itself or the whole system down.  Every request
// is a blocking call on the server's service "WD" in the session "LF"; the
// outcome is a status code of the table below.
#pragma once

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

// Lets the design database's documentation service reach this client.
void install_documentation_client();
