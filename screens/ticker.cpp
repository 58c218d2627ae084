/*
 * Shows the title ticker's lines one after another, each taking 150 calls of tickerFrame, which
 * must run once per title frame. The shared game records hold the state: g.tickerFrames counts
 * calls within the current line and g.tickerLine picks the line from tickerLines.
 */
#include "screens/ticker.h"

#include <string>

#include "model/records.h"
#include "platform/platform.h"

namespace screens {

// The greeting appears three times in a row, so it stays up for three line periods before the
// ticker wraps to the instructions.
const std::array<const char*, 17> tickerLines = {
    "Instructions",
    "Press Escape To Quit",
    "Press On Santas Head To Start",
    "While Playing ...",
    "Move Mouse Over Santas To Jump",
    "Avoid Ground And Air Obstacles",
    "Collect Presents For Bonus Points",
    "Credits",
    "Code And Design",
    "Torvik!",
    "Soundtrack",
    "Hollerbeat",
    "Thanks For Help To",
    "Quarzel, Brisko, Feldrun and Mirrow",
    "Merry X-Mas And A Happy New Year",
    "Merry X-Mas And A Happy New Year",
    "Merry X-Mas And A Happy New Year",
};

namespace {

using game::g;

constexpr int32_t BlankFrames = 50;
constexpr int32_t LineFrames = 150;
constexpr int32_t RightEdge = 635;
constexpr int32_t Top = 220;

// The width is measured in the block only after mode, font and colour are
// set, so it is the width of the font that draws the line.
void drawLineRightAligned(const std::string& line) {
  platform::beginDrawing(platform::screenTarget());
  platform::setDrawingMode(platform::DrawTransparent);
  platform::setDrawingFont(g.smallFont);
  platform::setPenColor(244, 244, 244);
  platform::setTextPosition(RightEdge - platform::textWidth(line), Top);
  platform::drawText(line);
  platform::endDrawing();
}

void moveToNextLineWhenDone() {
  // This runs after drawing, so the 150th call still draws the line; the next call counts from 1
  // again, which gives calls 51 to 150 of each line, 100 frames, on screen.
  if (g.tickerFrames != LineFrames) return;
  g.tickerFrames = 0;
  g.tickerLine += 1;
  // After the 17th line, index 16, the index returns to 0.
  if (g.tickerLine == static_cast<int32_t>(tickerLines.size())) g.tickerLine = 0;
}

}  // namespace

void tickerFrame() {
  g.tickerFrames += 1;
  if (g.tickerFrames <= BlankFrames) return;
  drawLineRightAligned(tickerLines[g.tickerLine]);
  moveToNextLineWhenDone();
}

}  // namespace screens
