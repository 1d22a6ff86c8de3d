#include "runtime/host_requests.h"

host_request_table host_requests;

void host_highlight(const char* kind, const char* name, const char* colour) {
  if (host_requests.highlight) host_requests.highlight(kind, name, colour);
}
void host_write(const char* file) {
  if (host_requests.write) host_requests.write(file);
}
void host_move(const char* component, double x, double y, const char* orientation) {
  if (host_requests.move) host_requests.move(component, x, y, orientation);
}
void host_edit(const char* component) {
  if (host_requests.edit) host_requests.edit(component);
}
void host_place_status(const char* text, int percent) {
  if (host_requests.place_status) host_requests.place_status(text, percent);
}
void host_msg(const char* message, const char* class_word) {
  if (host_requests.msg) host_requests.msg(message, class_word);
}
