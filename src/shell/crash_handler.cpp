#include "shell/crash_handler.h"

#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "runtime/fatal_record.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "shell/start.h"

namespace {

bool show_crash_message = true;

void write_text(const char* s) {
  ssize_t r = ::write(STDERR_FILENO, s, std::strlen(s));
  (void)r;
}

// How far below or above the stack pointer a fault counts as an overflow.
constexpr uintptr_t kStackFaultReach = 1u << 16;

fatal_fault fault_of_signal(int sig, const siginfo_t* info, const void* context) {
  fatal_fault f;
  f.context = context;
  f.data_address = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
  switch (sig) {
    case SIGSEGV: f.code = fault_code::kAccessViolation; break;
    case SIGBUS: f.code = fault_code::kInPageError; break;
    case SIGILL: f.code = fault_code::kIllegalInstruction; break;
    case SIGFPE:
      f.code = info && (info->si_code == FPE_INTDIV || info->si_code == FPE_INTOVF) ? fault_code::kIntegerDivideByZero
                                                                                 : fault_code::kFloatDivideByZero;
      break;
    default: f.code = fault_code::kFailFast; break;
  }
  if (sig != SIGSEGV && sig != SIGBUS) f.data_address = 0;
  if (const ucontext_t* uc = static_cast<const ucontext_t*>(context)) {
#if defined(__x86_64__)
    f.address = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    // Bit 1 of the page-fault error code: the access was a write.
    f.write_access = (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;
    // A fault right at the stack pointer is the stack running out.
    const uintptr_t sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
    if (sig == SIGSEGV && f.data_address + kStackFaultReach >= sp && f.data_address <= sp + kStackFaultReach)
      f.code = fault_code::kStackOverflow;
#elif defined(__aarch64__)
    f.address = static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
#endif
  }
  return f;
}

// The run ends here without its exit list: the program's own temporary
// files would stay behind.
void on_fatal_signal(int sig, siginfo_t* info, void* context) {
  fatal_error_filter(fault_of_signal(sig, info, context), show_crash_message);
  remove_error_log_in_signal();
  remove_run_temporary_folder_in_signal();
  ::_exit(11);
}

void on_interrupt(int) {
  write_text("# The program was interrupted.\n");
  remove_error_log_in_signal();
  remove_run_temporary_folder_in_signal();
  ::_exit(9);
}

// The stack the crash handler runs on: after a stack overflow the program's
// own stack has no room left for it.  Room for the unwinder and for the
// larger frames of a sanitised build.
constexpr size_t kAlternateStackSize = 1u << 20;

void install_alternate_stack() {
  void* stack = ::mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stack == MAP_FAILED) return;
  stack_t ss;
  std::memset(&ss, 0, sizeof ss);
  ss.ss_sp = stack;
  ss.ss_size = kAlternateStackSize;
  if (::sigaltstack(&ss, nullptr) != 0) ::munmap(stack, kAlternateStackSize);
}

}  // namespace

void install_crash_handlers(bool show) {
  show_crash_message = show;
  fatal_record_prepare(product_title());
  install_alternate_stack();
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_sigaction = on_fatal_signal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &sa, nullptr);
  struct sigaction si;
  std::memset(&si, 0, sizeof si);
  sigemptyset(&si.sa_mask);
  si.sa_handler = on_interrupt;
  ::sigaction(SIGINT, &si, nullptr);
  ::sigaction(SIGTERM, &si, nullptr);
}
