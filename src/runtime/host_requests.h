// Requests to a host design framework that takes part in a messaging
// session: the floors that highlight, write a session or place call these,
// and the messaging link, on a higher floor, fills in how they are sent.
// Without a link (or without a connected host) nothing is sent.
#pragma once

struct host_request_table {
  void (*highlight)(const char* kind, const char* name, const char* colour) = nullptr;
  void (*write)(const char* file) = nullptr;
  void (*move)(const char* component, double x, double y, const char* orientation) = nullptr;
  void (*edit)(const char* component) = nullptr;
  void (*place_status)(const char* text, int percent) = nullptr;
  void (*msg)(const char* message, const char* class_word) = nullptr;
};
extern host_request_table host_requests;

void host_highlight(const char* kind, const char* name, const char* colour);
void host_write(const char* file);
void host_move(const char* component, double x, double y, const char* orientation);
void host_edit(const char* component);
void host_place_status(const char* text, int percent);
void host_msg(const char* message, const char* class_word);
