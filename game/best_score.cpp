#include "game/best_score.h"

#include <cstdio>

#include "model/records.h"
#include "platform/platform.h"

namespace game {

namespace {

constexpr const char* CaptionStart = "Yuletrain - ";
constexpr const char* MakersNotice = "(c) 2026 the Yuletrain makers";

}  // namespace

std::string windowCaption(int32_t bestScore) {
  if (bestScore <= 0) return std::string(CaptionStart) + MakersNotice;
  return std::string(CaptionStart) + "best " + platform::decimalText(bestScore);
}

std::string replayCaption(int32_t finalScore) {
  return std::string(CaptionStart) + "replay of a game of " + platform::decimalText(finalScore) +
         " points";
}

void recallBestScore() { g.bestScore = platform::loadBestScore(); }

void recordFinalScore(const std::string& replay) {
  // Asked even when the score is lower: another game running at once may
  // have raised the best meanwhile.
  const int32_t best = platform::keepBestScore(g.records.score, replay);
  if (best == g.bestScore) return;
  g.bestScore = best;
  platform::setWindowCaption(windowCaption(best).c_str());
}

KeptFile bestScoreFile() {
  return {platform::bestScoreLocation(), "your best score, shown in the window's title bar"};
}

int resetBestScoreCommand() {
  // The best game's replay goes with its score.
  if (platform::resetBestScore() == 0) return 1;  // the platform has said why
  const std::string where = platform::bestScoreLocation();
  if (where.empty())
    std::printf("No best score is kept.\n");
  else
    std::printf("The best score is cleared (%s).\n", where.c_str());
  return 0;
}

}  // namespace game
