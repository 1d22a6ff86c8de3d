// Help topics shown to the user: a topic of the program's documentation
// book, opened through the documentation client.
#pragma once

// With graphics, the topic in the program's own book; without, the
// message that online help is not available.
void gui_show_help(const char* topic);
// Asks the documentation for the topic of the book; a failure is reported
// on standard error.
void show_online_help(const char* topic, const char* book);
// Context help: with graphics the next click on a widget shows its topic;
// without, the message that online help is not available.
void gui_point_help();
