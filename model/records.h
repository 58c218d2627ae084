// The game's whole state: every record, table and counter lives here, in one
// copy for the whole run. Frame procedures read and write it directly.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace game {

enum GameState : int32_t {
  Title = 0,
  StartFade = 1,
  Playing = 2,
  GameOverFade = 3,
};

struct SceneSlot {
  int32_t sprite;
  int32_t x;
  int32_t y;
  bool operator==(const SceneSlot&) const = default;
};

// Rows by number: 0-2 ground obstacles, 3 unused, 4-5 snow, 6-7 mountains,
// 8 the flying insect, 9 the present.
using SceneTable = std::array<SceneSlot, 10>;
inline constexpr int32_t RowLog = 0;
inline constexpr int32_t RowSnowman = 1;
inline constexpr int32_t RowSignPost = 2;
inline constexpr int32_t RowSnowFirst = 4;
inline constexpr int32_t RowSnowSecond = 5;
inline constexpr int32_t RowMountainsFirst = 6;
inline constexpr int32_t RowMountainsSecond = 7;
inline constexpr int32_t RowInsect = 8;
inline constexpr int32_t RowPresent = 9;

struct Santa {
  int32_t stepCountdown;  // only Santa 0's is counted: it times the whole line
  int32_t frame;          // walking picture 0..2, -1 once lost
  int32_t x;
  int32_t y;            // 260 stands on the ground
  float verticalSpeed;  // pixels per frame, positive downwards
  int32_t airborne;
  bool operator==(const Santa&) const = default;
};

// Santa 0 walks at the front, on the right.
using SantaLine = std::array<Santa, 5>;
inline constexpr int32_t SantaCount = 5;
inline constexpr int32_t GroundY = 260;
inline constexpr int32_t LostFrame = -1;

struct LogoMotion {
  int32_t intensity;
  int32_t size;
  int32_t growing;
  int32_t tilt;
  int32_t tiltRising;
  bool operator==(const LogoMotion&) const = default;
};

// What a finished game puts back to its start-up values.
struct GameRecords {
  GameState gameState;
  int32_t fadeLevel;
  int32_t score;
  int32_t santasLeft;
  int32_t scrollSpeed;
  int32_t groundObstacle;
  SceneTable sceneTable;
  SantaLine santaLine;
  bool operator==(const GameRecords&) const = default;
};

struct Globals {
  GameRecords records;
  LogoMotion logoMotion;
  int32_t tickerLine;
  int32_t tickerFrames;
  int32_t musicVolume;
  int32_t quitRequested;
  int32_t mouseX;
  int32_t mouseY;
  int32_t leftButton;
  int32_t bestScore;  // kept across games and runs; shown in the caption only
  uint32_t gameSeed;  // the generator's seed at the start of the game now played

  // Handles, made once at start-up.
  int32_t gameWindow;
  platform::Font bigFont;
  platform::Font smallFont;
  uint8_t* soundtrackBuffer;
  int32_t soundtrackLength;
};

// The one copy. Zero until start-up gives it its values.
extern Globals g;

inline constexpr int32_t StartMusicVolume = 60;

SceneTable startSceneTable();
SantaLine startSantaLine();
LogoMotion startLogoMotion();
GameRecords startGameRecords();

// Start-up, before the platform checks: motion, tables, speed, obstacle, Santas left.
void setFirstStartupValues();
// Start-up, after the checks: quit flag, state, fade, score, ticker, volume.
void setRemainingStartupValues();

}  // namespace game
