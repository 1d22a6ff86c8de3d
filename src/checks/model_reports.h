// Small reports of the report command: the pin models, the pin models that
// components and their pins are given, the emissions and a GUI list.
#pragma once

// Each (destination, argument): "window" is the report window, an empty
// destination the kind's default file.  0, or 1 when the file cannot be
// opened.
int report_models(const char* destination, void* argument);
int report_cpmodels(const char* destination, void* argument);
int report_emissions(const char* destination, void* argument);
// The argument is the list's name; 1 when it is missing or empty.
int report_uilist(const char* destination, void* list_name);
