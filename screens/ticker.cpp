#include "screens/ticker.h"
namespace screens {
const std::array<const char*, 17> tickerLines = {};  // STAND-IN
void tickerFrame() {}
}  // namespace screens
