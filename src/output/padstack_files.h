// Two library-side listings: the padstack file (the design's padstacks and
// via array templates in the library syntax of the design file) and the
// layer property file (the copper layers with assumed dielectric layers
// between them, for signal-integrity tools).
#pragma once

struct file_writer;
struct padstack_typ;

// One padstack (or via array template) in the library syntax; with the
// options, also its attach, rotate and absolute settings.
void write_padstack_entry(file_writer& w, const padstack_typ* p, bool with_options);

// 0 on success or when declined, 1 on failure.
int write_padstack_file(const char* name);
// The write padstacks command's entry: errWriteFile on failure.
int report_write_error(const char* name);
// 1 on success, 0 on failure (no units set, or a write that failed).
int write_layer_props_file(const char* name);
