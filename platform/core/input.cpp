// The input operations of the contract, written once over the state every
// host feeds: the keyboard it tells of keys, and the cursor it lends.
#include "platform/core/host_parts.h"
#include "platform/core/keyboard.h"
#include "platform/platform.h"

namespace platform {

namespace host {

Keyboard& keyboard() {
  static Keyboard theKeyboard;
  return theKeyboard;
}

HostParts& hostParts() {
  static HostParts parts;
  return parts;
}

}  // namespace host

namespace {

host::Point cursor() {
  const auto read = host::hostParts().cursor;
  return read != nullptr ? read() : host::Point{0, 0};
}

}  // namespace

int32_t keyReleased(int32_t key) { return host::keyboard().released(key); }
int32_t keyPressed(int32_t key) { return host::keyboard().pressed(key); }
int32_t keyHeld(int32_t key) { return host::keyboard().held(key); }

int32_t cursorX() { return cursor().x; }
int32_t cursorY() { return cursor().y; }

}  // namespace platform
