/*
 * Fills in the book and topic of a help request, passes them to the client's hook and turns the
 * returned status into a message and a result.
 */
#include "database/documentation.h"

#include <cstdlib>
#include <string>

#include "runtime/messages.h"

namespace {
constexpr int kServerCantStart = 20;
constexpr int kViewerNotResponding = 1;
constexpr int kServerNotResponding = 19;
constexpr int kStillStarting = 21;
}  // namespace

int open_documentation(const char* book, const char* topic) {
  const char* env = std::getenv("qvddoc");
  // An empty string counts as not given, both for the argument and for the environment's value.
  const std::string the_book = book && *book ? book : env && *env ? env : "kestrove";
  const std::string the_topic = topic && *topic ? topic : "DEFAULT";
  const documentation_hooks& hooks = documentation_hook_table();
  const int code = hooks.show_tag ? hooks.show_tag(the_book.c_str(), the_topic.c_str()) : kServerCantStart;
  switch (code) {
    case 0:
      return 0;
    // A client that is still starting counts as success: the user is told to wait and the caller
    // gets 0, not 21.
    case kStillStarting:
      emit_message("waitingForQvddocInit");
      return 0;
    case kViewerNotResponding:
      emit_message("helpViewerNotResponding");
      break;
    case kServerNotResponding:
      emit_message("helpServerNotResponding");
      break;
    // A missing hook ends here too, reported with code 20.
    default:
      emit_message("cantFindHelpQvddoc", std::to_string(code).c_str());
      break;
  }
  return code;
}
