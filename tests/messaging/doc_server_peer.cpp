// A documentation server for the help command's tests, standing where the
// viewer's own server is installed: it exports the service "WD" in the
// session "LF" and keeps no viewer, so a shown tag or an opened document is
// logged (the function's name and its arguments, tab-separated, a line on
// standard output) and answered with a new handle, and a test sees which
// topic the program asked for.

#include <cstdio>
#include <string>

#include "messaging/event_manager.h"
#include "messaging/mpsc.h"

namespace {

using namespace mpsc;

bool shut_down = false;
int exit_status = 0;
int next_handle = 1;
bool viewer_active = false;
constexpr int kUnknownFileType = 7;

void log_request(const char* function, int argc, mpsValue* argv) {
  std::string line = function;
  for (int i = 0; i < argc; ++i) {
    line += '\t';
    if (mpsIsInt(argv[i]))
      line += std::to_string(mpsIntValue(argv[i]));
    else if (const char* text = mpsStringValue(argv[i]))
      line += text;
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

mpsValue show_tag(int argc, mpsValue* argv) {
  log_request("serv_ShowTag", argc, argv);
  return mpsBuildList("%d %d", next_handle++, 0);
}

mpsValue open_doc(int argc, mpsValue* argv) {
  log_request("serv_OpenDoc", argc, argv);
  return mpsBuildList("%d %d", next_handle++, 0);
}

mpsValue close_doc(int argc, mpsValue* argv) {
  log_request("serv_CloseDoc", argc, argv);
  const int handle = mpsIsInt(argv[0]) ? mpsIntValue(argv[0]) : 0;
  return mpsBuildList("%d", handle > 0 && handle < next_handle ? 0 : 18);
}

mpsValue is_viewer_active(int argc, mpsValue* argv) {
  log_request("serv_IsViewerActive", argc, argv);
  return mpsBuildList("%d %d %d", viewer_active ? 1 : 0, kUnknownFileType, 0);
}

mpsValue start_viewer(int argc, mpsValue* argv) {
  log_request("serv_StartViewer", argc, argv);
  viewer_active = true;
  return mpsBuildList("%d %d %d", 1, kUnknownFileType, 0);
}

mpsValue shutdown_viewer(int argc, mpsValue* argv) {
  log_request("serv_ShutdownViewer", argc, argv);
  viewer_active = false;
  return mpsBuildList("%d", 1);
}

mpsValue shutdown_server(int argc, mpsValue* argv) {
  log_request("serv_ShutdownServer", argc, argv);
  exit_status = argc > 0 && mpsIsInt(argv[0]) ? mpsIntValue(argv[0]) : 0;
  shut_down = true;
  return mpsBuildList("%d", 0);
}

mpsValue shutdown_system(int argc, mpsValue* argv) {
  log_request("serv_ShutdownSystem", argc, argv);
  shut_down = true;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::fprintf(stderr, "usage: lfServer\n");
    return 2;
  }
  mpscInit(&argc, argv);
  mpsDefineProcedure("serv_ShowTag", show_tag, 6, 6, "tttxtt");
  mpsDefineProcedure("serv_OpenDoc", open_doc, 6, 6, "ttxxtt");
  mpsDefineProcedure("serv_CloseDoc", close_doc, 3, 3, "xxt");
  mpsDefineProcedure("serv_IsViewerActive", is_viewer_active, 0, 0, "");
  mpsDefineProcedure("serv_StartViewer", start_viewer, 2, 2, "tx");
  mpsDefineProcedure("serv_ShutdownViewer", shutdown_viewer, 0, 1, "x");
  mpsDefineProcedure("serv_ShutdownServer", shutdown_server, 1, 1, "x");
  mpsDefineProcedure("serv_ShutdownSystem", shutdown_system, 1, 1, "x");
  mpsValue functions = mpsBuildList("%S %S %S %S %S %S %S %S", "serv_ShowTag", "serv_OpenDoc", "serv_CloseDoc",
                                    "serv_IsViewerActive", "serv_StartViewer", "serv_ShutdownViewer",
                                    "serv_ShutdownServer", "serv_ShutdownSystem");
  if (!mpsExport("lfServer", "WD", "v2.0", functions, "LF", nullptr)) {
    std::fprintf(stderr, "lfServer: cannot export the service WD: %s\n", mpscGetErrString());
    return 1;
  }
  std::printf("lfServer ready\n");
  std::fflush(stdout);
  while (!shut_down) emProcessEvents(1);
  mpscExit();
  return exit_status;
}
