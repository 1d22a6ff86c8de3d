// The values of the build without the interpreter on the wire: what it
// writes the interpreter-bound build reads and the other way round, long
// messages in pieces, and input it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/core/il.h"
#include "lang/core/startup.h"
#include "messaging/messaging.h"
#include "messaging/mps_internal.h"
#include "messaging/mpsc.h"
#include "messaging/mpsc_printed.h"
#include "messaging/xdr_stream.h"

// Named, so that its helpers keep apart from the other files of a unity build.
namespace mpsc_wire_test {

using namespace mpsc;

void start_both() {
  static bool started = false;
  if (started) return;
  started = true;
  char program[] = "kv_mpsc_wire";
  char* argv[] = {program, nullptr};
  int argc = 1;
  ilInitLisp(&argc, argv);
  mpssInit(&argc, argv);
  mpscInit(&argc, argv);
}

struct piece {
  unsigned type;
  std::vector<char> body;
};

bool collect(void* target, const char* bytes, size_t len) {
  xdr_stream h(const_cast<char*>(bytes), 8, false);
  unsigned type = 0;
  uint32_t body = 0;
  if (!h.get_u16(&type) || !h.get_u32(&body) || body + 8 != len) return false;
  static_cast<std::vector<piece>*>(target)->push_back({type, std::vector<char>(bytes + 8, bytes + len)});
  return true;
}

// The bodies of the pieces joined, as the reader joins them.
std::vector<char> joined(const std::vector<piece>& pieces) {
  std::vector<char> out;
  for (const piece& p : pieces) out.insert(out.end(), p.body.begin(), p.body.end());
  return out;
}

std::string printed(mpsValue v) { return mpsc_printed(v); }

class mpsc_wire : public ::testing::Test {
 protected:
  void SetUp() override { start_both(); }

  // The call's body decoded by the interpreter-bound build.
  static std::string read_by_server(const std::vector<char>& body, std::string* name) {
    xdr_stream x(const_cast<char*>(body.data()), body.size(), false);
    uint32_t id = 0;
    if (!x.get_u32(&id) || !x.get_string(name, 1024)) return "no head";
    ilValue v = ilNil;
    std::string why = mpsioR_value(x, &v, body.size(), nullptr);
    return why.empty() ? ilPrintToString(v) : why;
  }
};

TEST_F(mpsc_wire, the_two_builds_read_what_the_other_writes) {
  mpsValue args = mpsBuildList("%d %f %s %S %l", 2, 3.5, "text", "word", mpsList1(mpsMakeInt(7)));
  std::vector<piece> pieces;
  std::string failure;
  ASSERT_TRUE(mpscio_encode_call(11, 9, "add", args, 101, collect, &pieces, &failure)) << failure;
  mpsFreeDeep(args);
  ASSERT_EQ(1u, pieces.size());
  EXPECT_EQ(11u, pieces[0].type);
  std::string name;
  EXPECT_EQ("(2 3.5 \"text\" word (7))", read_by_server(pieces[0].body, &name));
  EXPECT_EQ("add", name);

  // The other way: the interpreter-bound build writes, this one reads.
  std::vector<char> buffer(4096);
  xdr_stream x(buffer.data(), buffer.size(), true);
  mps_handle h;
  h.protocol = 101;
  mps_out_msg m{&h, MPS_MSG_RESULT, buffer.data(), false, {}};
  ilValue v = ilErrSetString("list(1 2.5 \"s\" 'sym list(nil) makeVector(3 4))", false);
  ASSERT_NE(ilNil, v);
  ASSERT_TRUE(mpsioW_value(m, x, ilCar(v))) << m.failure;
  size_t at = 0;
  mpsValue read = nullptr;
  EXPECT_EQ("", mpscio_decode_value(buffer.data(), x.pos(), &at, &read, 1024, nullptr));
  EXPECT_EQ(x.pos(), at);
  EXPECT_EQ(" ( 1 2.5 \"s\" sym ( nil ) [ 4 4 4 ] )", printed(read));
  mpsFreeDeep(read);
}

// 40,000 bytes of integers go out as a first piece, middle pieces and a
// tail; a string or byte run too long for a piece travels as a piece of its
// own between them; the joined bodies read as one call.
TEST_F(mpsc_wire, a_long_call_travels_in_pieces_and_reads_as_one) {
  mpsValue ints = nullptr;
  for (int i = 0; i < 5000; ++i) ints = mpsMakeCons(mpsMakeInt(i), ints);
  std::string long_text(20000, 'x');
  unsigned char* bytes = static_cast<unsigned char*>(std::calloc(17000, 1));
  bytes[16999] = 'z';
  mpsValue args = mpsList3(ints, mpsMakeString(long_text.c_str()), mpsMakeByteArray(17000, bytes));
  std::vector<piece> pieces;
  std::string failure;
  ASSERT_TRUE(mpscio_encode_call(12, 4, "listLength", args, 100, collect, &pieces, &failure)) << failure;
  ASSERT_GE(pieces.size(), 4u);
  EXPECT_EQ(31u, pieces.front().type);
  EXPECT_EQ(34u, pieces.back().type);
  int alone = 0;
  for (size_t i = 1; i + 1 < pieces.size(); ++i) {
    EXPECT_EQ(33u, pieces[i].type);
    if (pieces[i].body.size() > 16000) ++alone;
    else EXPECT_LE(pieces[i].body.size(), 16384u - 8);
  }
  EXPECT_EQ(2, alone);
  std::vector<char> body = joined(pieces);
  size_t at = 4 + 4 + 12;  // call id, name length, "listLength"
  mpsValue read = nullptr;
  ASSERT_EQ("", mpscio_decode_value(body.data(), body.size(), &at, &read, body.size(), nullptr));
  EXPECT_TRUE(mpsEqual(mpsCar(read), ints));
  EXPECT_EQ(long_text, mpsStringValue(mpsNth(read, 2)));
  ASSERT_TRUE(mpsIsByteArray(mpsNth(read, 3)));
  EXPECT_EQ(17000, mpsTypedArrayCount(mpsNth(read, 3)));
  EXPECT_EQ('z', static_cast<unsigned char*>(mpsTypedArrayVector(mpsNth(read, 3)))[16999]);
  mpsFreeDeep(read);
  // The interpreter-bound build reads the shared kinds of the same pieces.
  mpsValue shared = mpsList2(mpsCopyDeep(ints), mpsMakeString(long_text.c_str()));
  pieces.clear();
  ASSERT_TRUE(mpscio_encode_call(11, 5, "listLength", shared, 100, collect, &pieces, &failure)) << failure;
  std::string name;
  std::string server = read_by_server(joined(pieces), &name);
  EXPECT_EQ(0u, server.find("((4999 4998 ")) << server.substr(0, 40);
  mpsFreeDeep(shared);
  mpsFreeDeep(args);
}

TEST_F(mpsc_wire, pointers_need_the_newer_protocol_and_come_home_as_themselves) {
  int here = 0;
  mpsValue args = mpsList2(mpsMakePtr(&here), mpsMakeRemotePtr("1@2:abc"));
  std::vector<piece> pieces;
  std::string failure;
  EXPECT_FALSE(mpscio_encode_call(11, 1, "f", args, 100, collect, &pieces, &failure));
  EXPECT_EQ(" mps data transfer, illegal object: mpscPtr", failure);
  pieces.clear();
  ASSERT_TRUE(mpscio_encode_result(1, args, 101, collect, &pieces, &failure)) << failure;
  size_t at = 4;
  mpsValue read = nullptr;
  ASSERT_EQ("", mpscio_decode_value(pieces[0].body.data(), pieces[0].body.size(), &at, &read, 1024, nullptr));
  EXPECT_EQ(&here, mpsPtrValue(mpsCar(read)));
  EXPECT_STREQ("1@2:abc", mpsRemotePtrValue(mpsNth(read, 2)));
  mpsFreeDeep(read);
  mpsFreeDeep(args);
  mpsValue ef = mpsMakeEF(nullptr, mpsIntern("f"));
  EXPECT_FALSE(mpscio_encode_result(1, ef, 101, collect, &pieces, &failure));
  EXPECT_EQ(" mps data write, illegal object", failure);
  mpsFreeDeep(ef);
}

// Words a peer may send: kinds this build refuses stand in as symbols and
// leave the rest readable; unknown kinds, lies and nesting without end fail.
TEST_F(mpsc_wire, input_it_cannot_take_fails_or_stands_in) {
  struct read_case {
    const char* name;
    std::vector<uint32_t> words;
    const char* failure;
    const char* value;
  };
  std::vector<uint32_t> deep;
  for (int i = 0; i < 100000; ++i) deep.push_back(3);
  deep.push_back(15);
  const read_case cases[] = {
      {"a user-type object", {3, 11, 1, 0x41000000u, 4, 5, 3, 4, 6, 15}, "", " ( _mpscNoUserTypeSupport 6 )"},
      {"a closure", {21, 4, 1, 15}, "", " _mpscNoClosureSupport"},
      {"an unknown kind", {3, 4, 1, 3, 99, 15}, "bad element", " MPS_ERROR"},
      {"a count past the message", {25, 0xFFFFFFFFu}, "bad element", " MPS_ERROR"},
      {"an array count past the message", {10, 60000}, "bad element", " MPS_ERROR"},
      {"an encapsulated function", {3, 2, 10, 0x5f4d5053u, 0x5f456e63u, 0x61700000u, 3, 2, 1, 0x66000000u, 15},
       "", " #f#"},
      {"lists 100,000 deep", deep, "too deep", " MPS_ERROR"},
  };
  for (const read_case& c : cases) {
    std::vector<char> bytes(c.words.size() * 4);
    xdr_stream x(bytes.data(), bytes.size(), true);
    for (uint32_t w : c.words) x.put_u32(w);
    size_t at = 0;
    mpsValue read = nullptr;
    EXPECT_EQ(c.failure, mpscio_decode_value(bytes.data(), bytes.size(), &at, &read, bytes.size(), nullptr))
        << c.name;
    EXPECT_EQ(c.value, printed(read)) << c.name;
    mpsFreeDeep(read);
  }
}

}  // namespace mpsc_wire_test
