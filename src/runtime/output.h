// The program-wide formatted output and the small value formatters.  The
// formatters return one of ten rotating buffers: a value stays valid until ten
// further values have been formatted.
#pragma once

#include <cstdarg>
#include <cstdio>

#define KV_PRINTF(f, a) __attribute__((format(printf, f, a)))

int out_printf(const char* format, ...) KV_PRINTF(1, 2);
// Number of characters formatted, or -1 when writing to a real file failed.
int out_fprintf(FILE* stream, const char* format, ...) KV_PRINTF(2, 3);
int out_vfprintf(FILE* stream, const char* format, va_list args);

const char* fdbl(const char* format, double value);
const char* format_int(int value);
const char* format_long(long long value);
const char* format_real2(double value);
const char* format_real4(double value);
const char* format_two_digits(int value);
// A length in database units written in the current user unit.
const char* format_dbu(int length);
const char* format_address(const void* p);
const char* shield_kind_name(int kind);

// The text centred in n characters into the caller's buffer (n + 1 bytes).
void center_text(char* buffer, const char* text, int n);
// The same into one shared buffer, valid until the next call.
const char* center_text_shared(const char* text, int n);

// Rounds half away from zero; 1 when the value saturated at +-2147483647.
int round_to_int(double x, int* out);

// A new copy (delete[]) of the platform's ctime text of now; with the flag it
// also emits showCurrTime.
char* current_time_text(bool emit);

int msgPrint(const char* text);
int msgComment(const char* text);
int msgWarning(const char* text);
void msgError(const char* text);
int msgFatal(const char* text);
