// The foundation's platform layer: roundings and math, random numbers with
// their state arrays, date parsing, tokens, users, the system description
// and the file calls.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/kw_posix.h"
#include "support/capture.h"
#include "support/temp_folder.h"

namespace {

TEST(KwMath, RoundingsGoHalfAwayFromZeroAndSaturate) {
  struct round_case {
    double x;
    int to_int;
    int16_t to_short;
    uint16_t to_ushort;
  };
  const round_case cases[] = {
      {2.5, 3, 3, 3},
      {-2.5, -3, -3, 0},
      {2.49, 2, 2, 2},
      {-0.4, 0, 0, 0},
      {1e10, INT_MAX, 32767, 65535},
      {-1e10, INT_MIN, -32768, 0},
      {40000.2, 40000, 32767, 40000},
      {65535.4, 65535, 32767, 65535},
      {std::nan(""), 0, 0, 0},
  };
  for (const round_case& c : cases) {
    EXPECT_EQ(kwRound(c.x), c.to_int) << c.x;
    EXPECT_EQ(kwRoundShort(c.x), c.to_short) << c.x;
    EXPECT_EQ(kwRoundUShort(c.x), c.to_ushort) << c.x;
  }
}

TEST(KwMath, InverseHyperbolicsAndTheirDomains) {
  for (double x : {-3.0, -0.5, 0.0, 0.25, 7.0}) EXPECT_NEAR(kwAsinh(x), std::asinh(x), 1e-12) << x;
  for (double x : {1.0, 1.5, 10.0}) EXPECT_NEAR(kwAcosh(x), std::acosh(x), 1e-12) << x;
  for (double x : {-0.9, 0.0, 0.5}) EXPECT_NEAR(kwAtanh(x), std::atanh(x), 1e-12) << x;

  output_capture cap;
  EXPECT_TRUE(std::isnan(kwAcosh(0.5)));
  double one = kwAtanh(1);
  double minus_one = kwAtanh(-1);
  EXPECT_TRUE(std::isnan(kwAtanh(2)));
  EXPECT_TRUE(std::isinf(one) && one > 0);
  EXPECT_TRUE(std::isinf(minus_one) && minus_one < 0);
  EXPECT_EQ(cap.out(),
            "DOMAIN error in the kwAcosh function\n"
            "DOMAIN error in the kwAtanh function\n"
            "DOMAIN error in the kwAtanh function\n"
            "DOMAIN error in the kwAtanh function\n");
}

std::vector<long> draw(int n) {
  std::vector<long> v;
  for (int i = 0; i < n; ++i) v.push_back(kwRandom());
  return v;
}

TEST(KwRandom, SeededSequencesRepeat) {
  kwSrandom(12345);
  std::vector<long> first = draw(200);
  kwSrandom(12345);
  EXPECT_EQ(draw(200), first);
  kwSrandom(12346);
  EXPECT_NE(draw(200), first);
  for (long v : first) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 0x7fffffffL);
  }
}

TEST(KwRandom, StateArraysOfEverySizeKeepTheirOwnSequence) {
  // Sizes in bytes that pick each of the five generator types.
  for (size_t bytes : {8u, 31u, 32u, 64u, 128u, 256u, 400u}) {
    alignas(4) char a[400], b[400];
    char* original = initState(7, a, bytes);
    ASSERT_NE(original, nullptr) << bytes;
    std::vector<long> a_run = draw(10);
    initState(7, b, bytes);
    std::vector<long> b_run = draw(10);
    EXPECT_EQ(a_run, b_run) << bytes;  // one seed, one sequence
    // Switching back continues the first array where it stopped.
    std::vector<long> b_next = draw(5);
    EXPECT_NE(kwSetstate(a), nullptr) << bytes;
    EXPECT_EQ(draw(5), b_next) << bytes;
    EXPECT_EQ(kwSetstate(original), a) << bytes;
  }
  // The type-0 generator is the plain linear congruential step.
  alignas(4) char small[16];
  char* before = initState(99, small, sizeof small);
  uint32_t x = 99;
  for (int i = 0; i < 5; ++i) {
    x = (x * 1103515245u + 12345u) & 0x7fffffffu;
    EXPECT_EQ(kwRandom(), static_cast<long>(x));
  }
  kwSetstate(before);
}

TEST(KwRandom, ShortAndMungedStatesAreRefused) {
  std::vector<long> expected;
  {
    alignas(4) char keep[128];
    char* before = initState(5, keep, sizeof keep);
    expected = draw(3);
    kwSetstate(before);
  }
  alignas(4) char keep[128];
  char* before = initState(5, keep, sizeof keep);
  output_capture cap;
  alignas(4) char tiny[8];
  EXPECT_EQ(initState(1, tiny, 6), nullptr);
  alignas(4) uint32_t munged[32] = {5 * 40 + 3};
  EXPECT_EQ(kwSetstate(reinterpret_cast<char*>(munged)), nullptr);
  EXPECT_EQ(cap.out(),
            "*WARNING* initState needs at least 8 bytes of state info.\n"
            "*WARNING* setstate: state info has been munged; not changed.\n");
  EXPECT_EQ(draw(3), expected);  // the refusals left the generator alone
  kwSetstate(before);
}

struct KwDates : ::testing::Test {
  std::string saved_tz;
  bool had_tz = false;
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) {
      had_tz = true;
      saved_tz = tz;
    }
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (had_tz)
      setenv("TZ", saved_tz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
};

time_t utc(int year, int month, int day, int h, int m, int s) {
  struct tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return timegm(&t);
}

TEST_F(KwDates, ParsesTheDateCommandsForm) {
  struct date_case {
    const char* text;
    time_t seconds;
    const char* warning;
  };
  const date_case cases[] = {
      {"Thu Dec 12 15:19:10 UTC 2026", utc(2026, 11, 12, 15, 19, 10), ""},
      {"Thu Dec 12 15:19:10 2026", utc(2026, 11, 12, 15, 19, 10), ""},
      {"Dec 12 15:19 2026", utc(2026, 11, 12, 15, 19, 19), ""},
      {"mon jan 3 00:00:00 GMT 1970", utc(1970, 0, 3, 0, 0, 0), ""},
      {"FEB 29 12:30:45 2028", utc(2028, 1, 29, 12, 30, 45), ""},
      {"Dec 32 10:00:00 2026", -1, "Unable to find the Day and Hour component of the string (Dec 32 10:00:00 2026).\n"},
      {"Dec 12 1000 2026", -1, "Unable to find the Day and Hour component of the string (Dec 12 1000 2026).\n"},
      {"Dec 12", -1, "Unable to find the Day and Hour component of the string (Dec 12).\n"},
      {"Dec 12 10:00:00 1968", -1, "Invalid Year component in date string (Dec 12 10:00:00 1968).\n"},
      {"Dec 12 10:00:00 UTC", -1, "Invalid Year component in date string (Dec 12 10:00:00 UTC).\n"},
      {"Thu Dez 12 10:00:00 2026", -1, "Unable to find the Month component of the string (Thu Dez 12 10:00:00 2026).\n"},
      {"a b c d e f g h", -1, "Date string (a b c d e f g h) contains too many tokens to be legal.\n"},
      {nullptr, -1, "Unable to find the Month component of the string (null).\n"},
  };
  for (const date_case& c : cases) {
    output_capture cap;
    EXPECT_EQ(kwParseTime(c.text), c.seconds) << (c.text ? c.text : "null");
    std::string out = cap.out();
    EXPECT_EQ(out, *c.warning ? std::string("*WARNING* ") + c.warning : "") << (c.text ? c.text : "null");
  }
}

TEST(KwTokens, TokensSkipDelimitersAndCutInPlace) {
  struct token_case {
    const char* text;
    const char* delimiters;
    std::vector<std::string> tokens;
  };
  const token_case cases[] = {
      {"  a bb\tccc  ", " \t", {"a", "bb", "ccc"}},
      {"x,,y,", ",", {"x", "y"}},
      {"", ",", {}},
      {",,,", ",", {}},
      {"whole", ",", {"whole"}},
  };
  for (const token_case& c : cases) {
    std::string buffer = c.text;
    char* cursor = buffer.data();
    std::vector<std::string> got;
    while (char* t = kwStrTok(&cursor, c.delimiters)) got.push_back(t);
    EXPECT_EQ(got, c.tokens) << c.text;
    EXPECT_EQ(kwStrTok(&cursor, c.delimiters), nullptr) << c.text;
  }
}

TEST(KwUsers, LookupsFillTheOneRecord) {
  kw_passwd* unknown = kwGetPwUid(987654);
  ASSERT_NE(unknown, nullptr);
  EXPECT_STREQ(unknown->name, "???");
  EXPECT_EQ(unknown->uid, 987654);
  EXPECT_STREQ(unknown->password, "*");
  EXPECT_EQ(kwGetPwNam("no-such-user-kw"), nullptr);
  kw_passwd* root = kwGetPwNam("root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->uid, 0);

  kwSetPwEnt();
  kw_passwd* me = kwGetPwEnt();
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->uid, kwGetUid());
  EXPECT_EQ(kwGetPwEnt(), nullptr);
  kwSetPwEnt();
  EXPECT_NE(kwGetPwEnt(), nullptr);
  kwEndPwEnt();
  if (const char* login = kwGetLogin()) {
    EXPECT_STREQ(login, kwGetPwUid(kwGetUid())->name);
  }
}

TEST(KwSystem, DescriptionAndProcessFigures) {
  EXPECT_EQ(kwUname(static_cast<kw_utsname*>(nullptr)), -1);
  kw_utsname u;
  ASSERT_EQ(kwUname(&u), 0);
  EXPECT_NE(u.sysname[0], 0);
  EXPECT_NE(u.nodename[0], 0);
  EXPECT_NE(u.machine[0], 0);
  EXPECT_NE(u.hostid[0], 0);
  char node[256];
  EXPECT_EQ(kwUname(node, sizeof node), 0);
  EXPECT_STREQ(node, u.nodename);

  kw_tms t;
  EXPECT_GE(kwTimes(&t), 0);
  EXPECT_GE(t.user, 0);
  kw_rusage r;
  EXPECT_EQ(kwGetRusage(0, &r), 0);
  EXPECT_GE(r.user.microseconds, 0);
  EXPECT_LT(r.user.microseconds, 1000000);
  kw_time_value now;
  kw_time_zone zone;
  EXPECT_EQ(kwGetTimeOfDay(&now, &zone), 0);
  EXPECT_LE(std::labs(now.seconds - static_cast<long>(std::time(nullptr))), 2);
  long page = kwGetPageSize();
  EXPECT_EQ(page & (page - 1), 0);
  EXPECT_EQ(kwGetDTableSize(), 512);
  int closed = kwCountClosedFds();
  int fd = ::open("/dev/null", O_RDONLY);
  EXPECT_EQ(kwCountClosedFds(), closed - (fd < 512 ? 1 : 0));
  ::close(fd);
}

struct KwFiles : ::testing::Test {
  std::string dir;
  void SetUp() override {
    dir = make_temp_folder("kwfiles").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(KwFiles, DirectoriesSizesTimesAndTheCurrentDirectory) {
  std::string sub = dir + "/made";
  EXPECT_EQ(kwMkdir(sub.c_str(), 0751), 0);
  struct stat st;
  ASSERT_EQ(kwStatRaw(sub.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0751u);  // whatever the umask
  EXPECT_EQ(kwMkdir(sub.c_str(), 0755), -1);

  std::string file = dir + "/f";
  std::ofstream(file) << "0123456789";
  EXPECT_EQ(kwTruncate(file.c_str(), 4), 0);
  EXPECT_EQ(kwStatRaw(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 4);
  EXPECT_EQ(kwTruncate((dir + "/missing").c_str(), 0), -1);
  kw_time_value times[2] = {{1000000, 5}, {2000000, 7}};
  EXPECT_EQ(kwUtimes(file.c_str(), times), 0);
  EXPECT_EQ(kwStatRaw(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 2000000);

  std::string link = dir + "/l";
  ASSERT_EQ(::symlink("f", link.c_str()), 0);
  char target[64];
  EXPECT_EQ(kwReadlink(link.c_str(), target, sizeof target), 1);
  EXPECT_STREQ(target, "f");
  EXPECT_EQ(kwReadlink(file.c_str(), target, sizeof target), -1);

  char here[kKwPathMax];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(kwChdir(dir.c_str()), 0);
  char* resolved = ::realpath(dir.c_str(), nullptr);
  EXPECT_STREQ(kwGetCwdStatic(), resolved);
  std::free(resolved);
  output_capture cap;
  char tiny[4];
  EXPECT_EQ(kwGetCwd(tiny, sizeof tiny), nullptr);
  EXPECT_EQ(cap.out().rfind("*WARNING* The supplied buffer is too small for /", 0), 0u);
  EXPECT_EQ(kwChdir(here), 0);
}

}  // namespace
