// The platform layer every library calls instead of the system: users and
// the system description, times and sleeping, files and directories, a few
// math functions and roundings, the random(3) generator with its state
// arrays, date parsing and tokens.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "runtime/kw.h"

// The longest path text the layer handles.
constexpr int kKwPathMax = 4096;

// ---- Users and the system -------------------------------------------------------

// One static record, overwritten by every lookup.
struct kw_passwd {
  char* name;
  char* password;
  int uid;
  int gid;
  char* comment;
  char* home;
  char* shell;
};

// The user's name in a static buffer, or null.
const char* kwGetLogin();
kw_passwd* kwGetPwNam(const char* name);
// Never null: an unknown id gives a record named "???".
kw_passwd* kwGetPwUid(int id);
// The current user's record once after a reset, then null.
kw_passwd* kwGetPwEnt();
void kwSetPwEnt();
void kwEndPwEnt();
int kwGetUid();
int kwSetUid(int id);
int kwSetRealUid(int id);
int kwSetEffUid(int id);
int kwProcessUserId();

struct kw_utsname {
  char sysname[65];
  char nodename[65];
  char release[65];
  char version[65];
  char machine[65];
  char hostid[17];
};
using kwUtsname = kw_utsname;
// -1 for null; the library's description when kwInit filled it, else the
// system's.
int kwUname(kw_utsname* record);
// The description kwInit fills.
kw_utsname* kwLibraryUtsname();

// ---- Time and processes ------------------------------------------------------------

struct kw_tms {
  long user;  // milliseconds
  long system;
  long children_user;
  long children_system;
};
long kwTimes(kw_tms* record);

struct kw_time_value {
  long seconds;
  long microseconds;
};
struct kw_rusage {
  kw_time_value user;
  kw_time_value system;
  long other[14];
};
// who 0: the process; else its children.
int kwGetRusage(int who, kw_rusage* record);
struct kw_time_zone {
  int minutes_west;
  int daylight;
};
int kwGetTimeOfDay(kw_time_value* time, kw_time_zone* zone);
int kwPause();
long kwGetPageSize();
int kwGetDTableSize();
int kwCountClosedFds();
long kwMemoryUsed();

// ---- Files and directories -------------------------------------------------------

int kwMkdir(const char* path, int mode);
int kwReadlink(const char* path, char* buffer, size_t size);
// Access and modification times from the seconds of the two values.
int kwUtimes(const char* path, const kw_time_value times[2]);
int kwFtruncate(int fd, long long size);
int kwTruncate(const char* path, long long size);
int kwStatRaw(const char* path, struct stat* buffer);
// Null with a warning when the directory cannot be read or does not fit.
char* kwGetCwd(char* buffer, size_t size);
const char* kwGetCwdStatic();
int kwChdir(const char* path);
// The temporary directory ($TMPDIR, else /tmp) without a trailing "/".
const char* kwGetTempPath();
// A new file "<temporary directory>/<stem>XXXXXX<suffix>" of our own (mode
// 0600), open for writing; null when it cannot be made.  A fixed name there
// could be another user's file or a link planted in its place.
FILE* kwOpenTempFile(const char* stem, const char* suffix);

// ---- Math and roundings ---------------------------------------------------------------

double kwAsinh(double x);
double kwAcosh(double x);
double kwAtanh(double x);
int16_t kwRoundShort(double x);
uint16_t kwRoundUShort(double x);

// ---- random(3) ------------------------------------------------------------------------------

long kwRandom();
void kwSrandom(unsigned seed);
// The previous state array, or null (with a warning) for fewer than 8 bytes.
char* initState(unsigned seed, char* state, size_t size);
// The previous state array, or null when the array's type word is not valid.
char* kwSetstate(char* state);

// ---- Dates and tokens ---------------------------------------------------------------------

// A date as the date command writes it, as local time; -1 with a warning.
time_t kwParseTime(const char* text);
char* kwStrTok(char** cursor, const char* delimiters);
