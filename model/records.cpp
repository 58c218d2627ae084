/*
 * Builds the start-up values of the shared state g and writes them into it in two calls, one
 * before and one after the platform checks; startGameRecords gathers the same record values into
 * one GameRecords.
 */
#include "model/records.h"

namespace game {

Globals g{};

SceneTable startSceneTable() {
  return {{
      {3, 700, 294},   // log
      {4, 700, 264},   // snowman
      {5, 700, 215},   // sign post
      {0, 0, 0},       // never used
      {10, 1, 285},    // snow strip
      {10, 735, 285},  // snow strip
      {12, 0, 180},    // mountains
      {13, 650, 180},  // mountains, mirrored
      {6, 1500, 100},  // insect
      {7, 1000, 100},  // present
  }};
}

SantaLine startSantaLine() {
  SantaLine line{};
  // Santas stand 60 pixels apart, leftwards from the front: x 280, 220, 160, 100 and 40, all at
  // GroundY with walking picture 0.
  for (int32_t i = 0; i < SantaCount; ++i) line[i] = Santa{5, 0, 280 - 60 * i, GroundY, 0.0f, 0};
  return line;
}

LogoMotion startLogoMotion() { return {10, 32, 1, 30, 1}; }

GameRecords startGameRecords() {
  // In field order: Title, fade 0, score 0, five Santas left, scroll speed 2, obstacle 0.
  return {Title, 0, 0, 5, 2, 0, startSceneTable(), startSantaLine()};
}

void setFirstStartupValues() {
  g.logoMotion = startLogoMotion();
  g.records.sceneTable = startSceneTable();
  g.records.santaLine = startSantaLine();
  g.records.scrollSpeed = 2;
  g.records.groundObstacle = 0;
  g.records.santasLeft = 5;
}

void setRemainingStartupValues() {
  g.quitRequested = 0;
  g.records.gameState = Title;
  g.records.fadeLevel = 0;
  g.records.score = 0;
  g.tickerFrames = 0;
  g.tickerLine = 0;
  g.musicVolume = StartMusicVolume;
}

}  // namespace game
