// Replays: the file format read back exactly and every damaged file refused,
// a game recorded frame by frame and played back through the same frames,
// and the generator that makes the same game from the same seed anywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/pass.h"
#include "game/recording.h"
#include "game/replay.h"
#include "game/watch.h"
#include "platform/platform.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace game;
using replay::Replay;

Replay sample() {
  Replay r;
  r.gameVersion = "1.2.3";
  r.seed = 0xDEADBEEF;
  r.frameCount = 130;
  r.finalScore = 2130;
  r.runs = {{60, {100, 330, FreshPress}},
            {1, {-5000, CursorReach, int16_t(0x8000)}},
            {68, {-CursorReach, -1, 1}},
            {1, {600, 60, 0}}};
  r.checks = {0x01234567, 0x89ABCDEF};
  return r;
}

bool reads(const std::string& bytes, std::string* problem = nullptr) {
  Replay read;
  std::string why;
  const bool ok = replay::decode(bytes, read, why);
  if (problem != nullptr) *problem = why;
  return ok;
}

TEST(ReplayFormat, ReadsBackWhatItWrote) {
  Replay read;
  std::string problem;
  ASSERT_TRUE(replay::decode(replay::encode(sample()), read, problem)) << problem;
  EXPECT_EQ(read, sample());
}

TEST(ReplayFormat, RefusesForeignFutureTruncatedAndDamagedFiles) {
  const std::string good = replay::encode(sample());
  std::string future = good;
  future[4] = 2;
  // Every cut is refused, and so is every single changed byte.
  for (size_t length = 0; length < good.size(); ++length)
    EXPECT_FALSE(reads(good.substr(0, length))) << length;
  for (size_t at = 0; at < good.size(); ++at) {
    std::string changed = good;
    changed[at] = char(changed[at] ^ 0x10);
    EXPECT_FALSE(reads(changed)) << at;
  }
  struct Case {
    std::string bytes;
    std::string says;
  };
  const Case cases[] = {
      {"GIF89a and more", "is not a Yuletrain replay"},
      {"", "is not a Yuletrain replay"},
      {future, "was made by a newer Yuletrain (replay format 2; this one reads format 1)"},
      {good.substr(0, good.size() - 1), "is truncated"},
      {good.substr(0, 8), "is truncated"},
      {good + "x", "is damaged (bytes past its end)"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(reads(c.bytes, &problem));
    EXPECT_EQ(problem, c.says);
  }
}

TEST(ReplayFormat, RefusesInputThatDoesNotCoverItsFrames) {
  // Well formed and summed, but the runs and the frame count disagree.
  for (uint32_t frames : {129u, 131u, 0u, replay::MaxFrames + 1}) {
    Replay r = sample();
    r.frameCount = frames;
    r.checks.resize(frames / replay::CheckEvery);
    std::string problem;
    EXPECT_FALSE(reads(replay::encode(r), &problem)) << frames;
    EXPECT_EQ(problem, "is damaged") << frames;
  }
}

TEST(ReplayFormat, RefusesACursorNoScreenCanHave) {
  // Summed as a good file is: only the cursor is wrong.
  const PassInput far[] = {
      {CursorReach + 1, 0, 0}, {0, -CursorReach - 1, 0}, {INT32_MIN, 300, 0}, {300, INT32_MAX, 0}};
  for (const PassInput& input : far) {
    Replay r = sample();
    r.runs[2].input = input;
    std::string problem;
    EXPECT_FALSE(reads(replay::encode(r), &problem)) << input.mouseX << "," << input.mouseY;
    EXPECT_EQ(problem, "is damaged");
  }
}

TEST(ReplayLink, CarriesAnyBytesInEveryFormALinkComesIn) {
  const std::string bytes("\x00\xff\x10replay\xfe", 10);
  for (size_t length = 0; length <= bytes.size(); ++length) {
    const std::string text = base64Url(bytes.substr(0, length));
    EXPECT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
    for (const std::string& link :
         {"https://example.org/yuletrain/#replay=" + text, "#replay=" + text, "replay=" + text,
          "http://127.0.0.1:8000/?seed=3#replay=" + text + "&x=1"})
      EXPECT_EQ(packedFromLink(link), bytes.substr(0, length)) << link;
  }
  for (const char* notLink : {"best-game.ytrp", "/tmp/replay=x/file", "#replay=a*b", "#replay=A",
                              "https://example.org/#other=abc"})
    EXPECT_FALSE(packedFromLink(notLink).has_value()) << notLink;
}

// What the player names is shown safely: escaped as arguments are and cut
// short; and whatever starts as a link does is read as one, not looked for
// as a file.
TEST(ReplayLink, WhatThePlayerNamesIsShownSafelyAndDamagedLinksSaySo) {
  struct Case {
    std::string what;
    std::string says;
  };
  const std::string longName = "/no/such/" + std::string(31000, 'n');
  const Case cases[] = {
      {"#replay=a*b", "the replay's link is damaged or cut short"},
      {"replay=" + std::string(31000, 'A'), "the replay's link is damaged or cut short"},
      {"https://example.org/yuletrain/",
       "the link https://example.org/yuletrain/ carries no "
       "replay (#replay=...)"},
      {"#other=1", "the link #other=1 carries no replay (#replay=...)"},
      {"/no/such/\x1b[2J.ytrp", "/no/such/\\x1b[2J.ytrp cannot be read"},
      {longName, longName.substr(0, MaxShown) + "... (31009 characters) cannot be read"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(loadReplay(c.what, problem).has_value());
    EXPECT_EQ(problem.rfind(c.says, 0), 0u) << problem.substr(0, 300);
    EXPECT_LT(problem.size(), 400u);
  }
}

TEST(Generator, GivesTheSameNumbersOnEveryHost) {
  // The desktop's numbers for this seed: a browser's build must draw alike.
  platform::seedRandom(20261224);
  std::vector<int32_t> drawn;
  for (int32_t n : {2, 3, 99, 499, 2999, 2147483646}) drawn.push_back(platform::randomBelow(n));
  EXPECT_EQ(drawn, (std::vector<int32_t>{0, 1, 81, 398, 1081, 685137772}));
}

TEST(Generator, AGameStartsFromTheRunsSeedUntilItHasDrawn) {
  platform::seedRandom(77);
  EXPECT_EQ(platform::newGameSeed(), 77u);  // nothing drawn: the run's own first game
  const int32_t first = platform::randomBelow(1000);
  const uint32_t next = platform::newGameSeed();
  EXPECT_NE(next, 77u);
  platform::seedRandom(77);
  EXPECT_EQ(platform::randomBelow(1000), first);
  EXPECT_EQ(platform::newGameSeed(), next);  // drawn from the generator: the seed decides it
}

// A game as a scripted player plays it: the start click, then jumps with
// the Santa nearest to the ground obstacle, up to `jumping` frames.
class Recording : public yule_test::GameFixture {
 protected:
  static PassInput playerInput(uint32_t frame, uint32_t jumping) {
    if (records().gameState == Title) return {100, 330, frame == 3 ? FreshPress : int16_t(0)};
    const SceneSlot& obstacle = row(records().groundObstacle);
    for (const Santa& s : records().santaLine) {
      const int32_t gap = obstacle.x - (s.x + platform::spriteWidth(s.frame));
      if (frame < jumping && s.frame != LostFrame && s.airborne == 0 && gap >= 0 && gap < 6)
        return {s.x + 20, 280, 0};
    }
    return {600, 60, 0};
  }

  // Plays until the game is over; the replay, and the screen at the end.
  static Replay play(uint32_t jumping) {
    Recorder recorder;
    for (uint32_t frame = 0; frame < 100000; ++frame) {
      const PassInput input = playerInput(frame, jumping);
      if (recorder.take(input, runFrame(input))) return recorder.finished();
    }
    ADD_FAILURE() << "the game never ended";
    return {};
  }

  static std::vector<uint32_t> screen() {
    const uint32_t* p = platform::framePixels();
    return {p, p + platform::ScreenWidth * platform::ScreenHeight};
  }
};

TEST_F(Recording, APlayedGameIsPlayedAgainFrameForFrame) {
  const Replay played = play(1500);
  const GameRecords end = records();
  const std::vector<uint32_t> lastFrame = screen();
  EXPECT_EQ(played.seed, yule_test::TestSeed);
  EXPECT_EQ(played.finalScore, end.score);
  EXPECT_GT(played.frameCount, 1500u);
  EXPECT_EQ(played.checks.size(), played.frameCount / replay::CheckEvery);

  // From another moment of another run: the replay sets what a game needs.
  SetUp();
  seed(1);
  g.logoMotion.intensity = 200;
  Replay read;
  std::string problem;
  ASSERT_TRUE(replay::decode(replay::encode(played), read, problem)) << problem;
  Playback playback(read);
  playback.begin();
  Course course = Course::Going;
  while (course == Course::Going) course = playback.after(runFrame(playback.next()));
  EXPECT_EQ(course, Course::Finished);
  EXPECT_EQ(playback.played(), played.frameCount);
  EXPECT_EQ(records(), end);
  EXPECT_TRUE(screen() == lastFrame);
}

TEST_F(Recording, AReplayThatGoesAnotherWayIsCaughtInTheSecondItDoes) {
  const Replay played = play(1500);
  const uint32_t lastSecond = (played.frameCount + replay::CheckEvery - 1) / replay::CheckEvery;
  // The first jump after frame 700, taken away: the Santa meets the obstacle
  // before the jump would have landed (66 frames).
  Replay noJump = played;
  uint32_t jumpAt = 0;
  for (replay::Run& run : noJump.runs) {
    if (run.input.mouseX != 600 && jumpAt > 700) {
      run.input = {600, 60, 0};
      break;
    }
    jumpAt += run.frames;
  }
  Replay badCheck = played;
  badCheck.checks[4] ^= 1;
  Replay badScore = played;
  badScore.finalScore += 1;
  Replay longer = played;  // recorded as ending a frame later than it does
  longer.runs.back().frames += 1;
  longer.frameCount += 1;
  longer.checks.resize(longer.frameCount / replay::CheckEvery);
  struct Case {
    const char* what;
    const Replay& replay;
    uint32_t firstSecond, lastSecond;
  };
  const Case cases[] = {
      {"jump", noJump, jumpAt / replay::CheckEvery + 1, (jumpAt + 66) / replay::CheckEvery + 1},
      {"check", badCheck, 5, 5},
      {"score", badScore, lastSecond, lastSecond},
      {"end", longer, lastSecond, lastSecond},
  };
  for (const Case& c : cases) {
    SetUp();
    Playback playback(c.replay);
    playback.begin();
    Course course = Course::Going;
    while (course == Course::Going) course = playback.after(runFrame(playback.next()));
    EXPECT_EQ(course, Course::Astray) << c.what;
    EXPECT_GE(playback.secondAstray(), c.firstSecond) << c.what;
    EXPECT_LE(playback.secondAstray(), c.lastSecond) << c.what;
  }
}

}  // namespace
