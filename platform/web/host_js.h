// The page's side of the web host (host.js), as the host's C++ calls it.
// Each does nothing, or answers "none", where there is no page (Node.js).
#pragma once

#include <cstdint>

extern "C" {

// Whether a document is there to draw in and listen to.
int32_t yule_hasPage();
// Shows the canvas and starts listening to the player; 1 when there is one.
int32_t yule_openCanvas(int32_t width, int32_t height);
void yule_closeCanvas();
// Puts `width` x `height` RGBA pixels on the canvas.
void yule_showPixels(const uint8_t* rgba, int32_t width, int32_t height);
// Tells the page how many frames the game has presented.
void yule_framePresented(int32_t count);
// Waits, without blocking the browser, for the next frame slot of a cap of
// `fps` frames a second; returns at once where there is no page.
void yule_waitForFrame(int32_t fps);
// The held keys (256 bytes, 1 held), and the keys that went down or up
// since the last call, in order, at most `most` of them (key number, plus
// 256 for down) with their count in *count; 1 while the page has the focus.
int32_t yule_readKeys(uint8_t* held, uint16_t* events, int32_t most, int32_t* count);
// Teaches the page one key: a KeyboardEvent.code and its scan code.
void yule_setKeyNumber(const char* code, int32_t number);
// A key the game answers: the page keeps it from the browser while the
// game runs.
void yule_claimKey(int32_t number);
// The pointer, taken once a frame: x and y in picture pixels, then the left
// button (a touch counts as one): bit 0, down now; bit 1, went down since
// the last call. A press shorter than a frame still reads as down once.
void yule_takePointer(int32_t* xyButton);
void yule_setCaption(const char* caption);
// Asks the browser to show the page over the whole screen (non-zero), or
// to leave it; 1 while it does.
int32_t yule_isFullscreen();
void yule_showMessage(const char* caption, const char* text);
// The page's URL query parameter `name`, malloc'd; null when not given.
char* yule_queryText(const char* name);
// The page's storage: a malloc'd value (null when none or unreadable; *ok
// 0 when the storage cannot be read at all), and writes: 1 when kept.
char* yule_storageGet(const char* key, int32_t* ok);
int32_t yule_storageSet(const char* key, const char* value);
int32_t yule_storageRemove(const char* key);
// Bytes in the page's storage (kept as base64): writes give 1 when kept;
// reads a malloc'd copy and its size, null when none.
int32_t yule_storageSetBytes(const char* key, const uint8_t* bytes, int32_t size);
uint8_t* yule_storageGetBytes(const char* key, int32_t* size);
// The replay the page was opened to show (from its link), malloc'd with its
// size; null when none.
uint8_t* yule_takeWatchedReplay(int32_t* size);
// The best score as read at start, and after each game its score with the
// best now known: the page shows them.
void yule_bestLoaded(int32_t best);
void yule_gameScored(int32_t score, int32_t best);
// The game has ended: the page says so and offers another.
void yule_gameEnded();

// Audio: the page's AudioContext (at `rate`) and the mixer on its audio
// thread; 1 when sound can be heard now or after the first gesture.
int32_t yule_openAudio(int32_t rate);
void yule_closeAudio();
// Hands the audio thread's mixer one sound call (a SoundCall and its
// arguments; `bytes` copied); calls made before it is up wait for it.
void yule_relaySound(int32_t call, int32_t sound, int32_t value, const uint8_t* bytes,
                     int32_t size);

}  // extern "C"
