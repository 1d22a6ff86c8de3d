// The fatal-error record: when the processor faults, a text file with the
// program, the build, the start and crash times, the fault and the call
// stack, so that the user can forward it.  Everything that runs at crash
// time writes through file descriptors and fixed buffers only: it runs in a
// signal handler, possibly on the alternate stack after a stack overflow.
#pragma once

#include <cstddef>
#include <cstdint>

// Exception codes of the faults (the top four bits 0xC mark error severity).
namespace fault_code {
constexpr uint32_t kAccessViolation = 0xC0000005u;
constexpr uint32_t kInPageError = 0xC0000006u;
constexpr uint32_t kIllegalInstruction = 0xC000001Du;
constexpr uint32_t kFloatDivideByZero = 0xC000008Eu;
constexpr uint32_t kIntegerDivideByZero = 0xC0000094u;
constexpr uint32_t kStackOverflow = 0xC00000FDu;
constexpr uint32_t kFailFast = 0xC0000409u;
}  // namespace fault_code

// What is known of a fault.
struct fatal_fault {
  uint32_t code = 0;
  // The faulting instruction.
  uintptr_t address = 0;
  // For an access violation: 1 a write, 0 a read; the address accessed.
  int write_access = 0;
  uintptr_t data_address = 0;
  // The machine context of the signal (for the raw frame walk), or none.
  const void* context = nullptr;
};

// Takes the facts that cannot be gathered safely at crash time: the
// program's file name and directory, the start time and the time zone, the
// names shown in the header; also loads the unwinder.  Called once at start.
void fatal_record_prepare(const char* product_name);
// The build name of the header ("initializing" until the start-up sets it).
void set_build_name(const char* text);
const char* build_name();

// The filter: writes the record and, with show set, the message for the
// user on standard error; 1 when the fault is handled (the caller then ends
// the run), 0 for a code that is not of error severity.
int fatal_error_filter(const fatal_fault& fault, bool show);
// The path of the last record written ("" when none could be opened).
const char* fatal_record_path();

// "Elapsed:" and the non-zero hours, minutes and seconds of the span.
void format_elapsed(char* buffer, size_t size, unsigned long seconds);
