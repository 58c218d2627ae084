// The board's own rules that need no server: names, allowances, the
// checker's verdicts and the listening address.
#include <gtest/gtest.h>

#include "server/http.h"
#include "server/limits.h"
#include "server/names.h"
#include "server/verdict.h"

namespace {

// nameProblem returns empty text for an accepted name and a reason otherwise; 16 letters pass and
// 17 fail, and whitespace at the edges, doubled or tab, control and invisible format characters,
// decomposed forms, a lone mark, emoji and malformed or overlong UTF-8 are all refused.
TEST(BoardNames, ShowableNamesAreTakenAndOthersSayWhy) {
  struct Case {
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {"Mo", true},
      {"Zo\xc3\xab \xc3\x9cnal", true},                // composed diaeresis
      {"\xe5\xb1\xb1\xe7\x94\xb0 42", true},           // CJK letters and digits
      {"\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82", true},  // Devanagari with its marks
      {"O'Neil-Smith Jr.", true},
      {"<3 Mo+Jo", true},
      {"abcdefghijklmnop", true},    // 16
      {"abcdefghijklmnopq", false},  // 17
      {"", false},
      {" Mo", false},
      {"Mo ", false},
      {"Mo  Jo", false},
      {"Mo\tJo", false},
      {"Mo\x7fJo", false},
      {"Mo\xe2\x80\xaeJo", false},    // right-to-left override
      {"Mo\xe2\x80\x8bJo", false},    // zero-width space
      {"Mo\xc2\xa0Jo", false},        // no-break space
      {"Zoe\xcc\x88", false},         // decomposed: not NFC
      {"\xcc\x88Mo", false},          // a mark on nothing
      {"Mo\xf0\x9f\x8e\x85", false},  // an emoji
      {"Mo\xff", false},              // not UTF-8
      {"Mo\xc0\xafJo", false},        // overlong UTF-8
  };
  for (const Case& c : cases) {
    const std::string problem = board::nameProblem(c.name);
    // The reason is printed, so a wrongly refused name shows why it was refused.
    EXPECT_EQ(problem.empty(), c.taken) << c.name << ": " << problem;
  }
}

// The expectations trace the rule: three takes at t0 use up the burst, "a" is refused 9 s later
// while "b" still has its own allowance, "a" gets one more at 19 s and is refused again at 20 s.
TEST(BoardAllowance, ABurstThenOneEachIntervalPerAddress) {
  using namespace std::chrono;
  board::Allowance allowance(3, seconds(10));
  // Every time is built from a fixed base on Allowance's own clock, so the test never reads real
  // time.
  const auto t0 = board::Allowance::Clock::time_point{} + hours(1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(allowance.take("a", t0));
  EXPECT_FALSE(allowance.take("a", t0 + seconds(9)));
  EXPECT_TRUE(allowance.take("b", t0 + seconds(9)));
  EXPECT_TRUE(allowance.take("a", t0 + seconds(19)));
  EXPECT_FALSE(allowance.take("a", t0 + seconds(20)));
  // A long rest refills the burst, never more.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(allowance.take("a", t0 + hours(5)));
  EXPECT_FALSE(allowance.take("a", t0 + hours(5)));
}

// verdictFrom parses one checker line into a kind plus fields; a known word with missing numbers,
// a bare word, an empty line or an unknown word all give Failed.
TEST(BoardVerdict, EachLineOfTheCheckerAndNothingElse) {
  using board::Verdict;
  struct Case {
    const char* line;
    Verdict::Kind kind;
  };
  const Case cases[] = {{"finished 2220 2640 1.0.0", Verdict::Finished},
                        {"astray 3", Verdict::Astray},
                        {"damaged is truncated", Verdict::Damaged},
                        {"ticket 12", Verdict::Ticket},
                        {"too_long 439201", Verdict::TooLong},
                        {"finished 12", Verdict::Failed},
                        {"astray", Verdict::Failed},
                        {"", Verdict::Failed},
                        {"playing 317", Verdict::Failed}};
  for (const Case& c : cases) EXPECT_EQ(board::verdictFrom(c.line).kind, c.kind) << c.line;
  // For a finished line the fields are score, frame count and the remaining text as words.
  const Verdict finished = board::verdictFrom("finished 2220 2640 1.0.0");
  EXPECT_EQ(finished.score, 2220);
  EXPECT_EQ(finished.frames, 2640u);
  EXPECT_EQ(finished.words, "1.0.0");
  // For damaged, words holds everything after the first word.
  EXPECT_EQ(board::verdictFrom("damaged is truncated").words, "is truncated");
  // A replay's version text may be empty or hold spaces: still a game.
  EXPECT_EQ(board::verdictFrom("finished 68 317 ").kind, Verdict::Finished);
  EXPECT_EQ(board::verdictFrom("finished 68 317 ").words, "");
  EXPECT_EQ(board::verdictFrom("finished 68 317 1.0 beta").words, "1.0 beta");
}

// parseListen takes "address:port", with an IPv6 address in brackets that are stripped, and it
// accepts port 0; it refuses a missing or empty port, a host name, ports above 65535 or below 0,
// trailing letters and an empty address.
TEST(BoardListen, AddressesAndPorts) {
  board::Listen listen;
  EXPECT_TRUE(board::parseListen("127.0.0.1:8787", listen));
  EXPECT_EQ(listen.address, "127.0.0.1");
  EXPECT_EQ(listen.port, 8787);
  EXPECT_TRUE(board::parseListen("[::1]:0", listen));
  // The same Listen is reused, so this also shows the second parse replaced the first one's
  // fields.
  EXPECT_EQ(listen.address, "::1");
  for (const char* bad :
       {"127.0.0.1", "127.0.0.1:", "localhost:80", "1.2.3.4:65536", "1.2.3.4:-1", "::1:80x", ":80"})
    EXPECT_FALSE(board::parseListen(bad, listen)) << bad;
}

}  // namespace
