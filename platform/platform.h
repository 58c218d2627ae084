// The contract between the game and the machine.
//
// Everything the game draws, hears, reads from the player or asks of the
// system goes through the operations declared here; the game's own folders
// include this header alone. platform/core defines what every host shares:
// the software screen and its drawing, the 3D pass, the mixer and our own
// soundtrack player, the keyboard and cursor operations. Each host defines
// the rest for its machine: platform/sdl on a Linux desktop (SDL2 and
// SDL_ttf), platform/web in a browser (emscripten), platform/win32 on
// Windows (Win32 and GDI). No tracker library is linked.
//
// Shared rules:
// - Every call runs on the game thread. Nothing here takes a lock that the
//   game could see; the audio device's lock stays inside platform/.
// - Failures return 0 (or nothing) and never throw. An operation on a sprite,
//   sound or font number that holds nothing does nothing.
// - Coordinates are signed pixels of the 640 x 400 screen, origin top-left,
//   y downwards. Colours are 8-bit components.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

using SpriteId = int32_t;
using Font = int32_t;        // 0: no font
using DrawTarget = int32_t;  // 0: no target
using Color = uint32_t;      // r + 256 g + 65536 b, as rgb() makes it

inline constexpr int32_t ScreenWidth = 640;
inline constexpr int32_t ScreenHeight = 400;
inline constexpr DrawTarget NoTarget = 0;

// ---------------------------------------------------------------- services

// Starts the platform's own services (text defaults, buffers, the random
// generator seeded from the system clock, or from YULETRAIN_SEED when that
// holds a number (in a browser, the page address's seed=<n>), the window
// class). Call once, first.
void startPlatform();
// Releases every service still held: sprites, fonts, sounds, music, windows,
// once the saves handed on have ended or outlived their bound. 1 when every
// save ended, 0 when one was dropped (said on standard error).
int32_t stopPlatform();

// Each is non-zero when its service is ready, 0 when not.
int32_t initSprites();    // the screen and sprite service; a real display
int32_t initKeyboard();   // keyboard snapshots for pollKeyboard
int32_t initMouse();      // the cursor; never hidden or captured
int32_t initSprites3D();  // the 3D pass; needs initSprites first
int32_t initSound();      // the audio device for sounds and music

inline constexpr int32_t MessageIconError = 16;
// A modal message box with an OK button; returns when closed. Where no box
// can be shown (no display), the caption and text go to standard error; in
// a browser, to the console and a line on the page.
void showMessage(const char* caption, const char* text, int32_t flags);

// Size of the primary desktop in pixels; 0 when it cannot be told.
int32_t desktopWidth();
int32_t desktopHeight();

// ---------------------------------------------------------------- window

inline constexpr int32_t WindowCloseEvent = 16;

// Opens top-level window `number` (only 0) with its OUTER top-left corner at
// (x, y) and a client area of exactly width x height, shown at once, not
// resizable, with the snowman icon. Returns a non-zero handle, or 0.
int32_t openGameWindow(int32_t number, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t flags, const char* caption);
// presentFrame keeps more than 1/(fps + 1) s between the ends of its waits.
int32_t setFrameCap(int32_t fps);
// Shows the back buffer (which keeps its contents), ends any text block still
// open on it, then waits for the frame cap. Handles no window message.
void presentFrame();
// Non-zero from a successful openGameScreen on; losing focus changes nothing.
int32_t screenActive();
// A back buffer with no window, drawn on and never shown, as black as a new
// screen's; marks the screen active. For playing replays as fast as they go.
int32_t openHiddenScreen();
// Takes at most one waiting window message; 0 when none was waiting,
// WindowCloseEvent for a close request (the window stays open). SIGTERM,
// SIGINT, SIGHUP and a window or display lost from outside come as one too.
int32_t pollWindowEvent();
// 1 once the window or the display was lost from outside (said on standard
// error; the program should end with code 1), 0 otherwise.
int32_t displayLost();
// Sleeps at least that many milliseconds.
void sleepMs(int32_t milliseconds);
// Destroys window `number` and what was held for it.
void closeWindow(int32_t number);
// Replaces the title bar's text of the open window; nothing with no window.
void setWindowCaption(const char* caption);

// ---------------------------------------------------------------- desktop

// The largest whole scale from 1 to 8 at which a 640 x 400 window, frame
// included, fits within 90 % of the desktop's work area, the frame reckoned
// at the desktop's own scale factor (GDK_SCALE, Xft.dpi); that factor when
// the work area cannot be told, 1 without a display.
int32_t fittingScale();
// Windows opened from now on get a client area `scale` times the size asked
// for, showing the screen that many times larger with sharp pixels; the
// cursor is still given as a scale-1 window gives it. Only 1 to 8.
void setWindowScale(int32_t scale);
// Non-zero: the window covers the display, the screen shown at the largest
// whole scale that fits, centred on black; 0: back in its window. Called
// before openGameWindow, it says how the window opens.
void setFullscreen(int32_t on);
// Non-zero while the window covers the display (or is to open so).
int32_t fullscreen();

// ---------------------------------------------------------------- input

inline constexpr int32_t KeyEscape = 1;  // keyboard scan code numbering
// The keys a player presses for fullscreen, pause and mute.
inline constexpr int32_t KeyReturn = 0x1C;
inline constexpr int32_t KeyP = 0x19;
inline constexpr int32_t KeyM = 0x32;
inline constexpr int32_t KeyLeftAlt = 0x38;
inline constexpr int32_t KeyF11 = 0x57;
inline constexpr int32_t KeyPadEnter = 0x9C;
inline constexpr int32_t KeyRightAlt = 0xB8;
inline constexpr int32_t KeyPause = 0xC5;

// Snapshot of all 256 keys, taken only while the window has the keyboard
// focus; otherwise the previous snapshot stays. Non-zero when fresh.
int32_t pollKeyboard();
// 1 exactly once per press that reached the window, on a call after its
// let-go was seen in a snapshot or told to the window (a tap between two
// snapshots counts too); one a call, so taps faster than the calls come one
// after another. 0 otherwise.
int32_t keyReleased(int32_t key);
// 1 exactly once per press that reached the window, in the same way; a key
// held since before the first snapshot is not pressed. 0 otherwise.
int32_t keyPressed(int32_t key);
// 1 while the key is down in the last snapshot, or when it went down at all
// since the snapshot before (a chord sent at once); 0 otherwise.
int32_t keyHeld(int32_t key);
// Cursor position on the desktop minus the window's OUTER top-left corner
// (frame and title bar included); unclamped, read fresh at every call.
int32_t cursorX();
int32_t cursorY();

// ---------------------------------------------------------------- sprites

inline constexpr int32_t ModePlain = 0;
inline constexpr int32_t ModeScalableSource = 4;

// Makes a sprite from a BMP image of `size` bytes (8, 24 or 32 bits per pixel,
// uncompressed, bottom-up), in the screen's pixel format, key black. Reads
// nothing beyond `size`; a damaged image gives 0. Replaces the number's sprite.
int32_t spriteFromBitmap(SpriteId sprite, const uint8_t* image, size_t size, int32_t mode);
// A width x height sprite, every pixel black, key black. Non-zero on success.
int32_t newSprite(SpriteId sprite, int32_t width, int32_t height, int32_t mode);
// The key for every later display of the sprite; a negative number sets the
// key that sprites made afterwards start with.
void setColorKey(SpriteId sprite, int32_t r, int32_t g, int32_t b);
// Width and height of a sprite; 0 when the number holds none.
int32_t spriteWidth(SpriteId sprite);
int32_t spriteHeight(SpriteId sprite);

// r + 256 g + 65536 b.
Color rgb(int32_t r, int32_t g, int32_t b);
// Copies the whole back buffer aside (one copy, replaced by the next call).
void keepFrame();
// Puts the copy keepFrame made back into the back buffer; nothing without one.
void restoreFrame();
// Fills the whole back buffer.
void clearFrame(int32_t r, int32_t g, int32_t b);
// Copies the sprite to (x, y), every pixel, clipped to the screen.
void blit(SpriteId sprite, int32_t x, int32_t y);
// Copies the sprite to (x, y) leaving out pixels of its colour key.
void blitKeyed(SpriteId sprite, int32_t x, int32_t y);
// 1 when the two sprites' rectangles share a pixel (touching edges do not).
int32_t spritesOverlap(SpriteId a, int32_t xa, int32_t ya, SpriteId b, int32_t xb, int32_t yb);

// ---------------------------------------------------------------- drawing blocks

// A target that draws into the sprite's pixels; NoTarget when the number holds
// none or while a sprite's target is held by an open block.
DrawTarget spriteTarget(SpriteId sprite);
// A target that draws into the back buffer; NoTarget before the screen opens
// or while the back buffer's own target is held by a block not yet ended.
DrawTarget screenTarget();
// Ends any open block, then opens one on the target: non-zero when it opened.
// A block starts with black as its colour and font none.
int32_t beginDrawing(DrawTarget target);
// Ends the open block, if any, and gives its target back.
void endDrawing();
// Fills x..x+width-1, y..y+height-1 of the open block's target.
void fillBox(int32_t x, int32_t y, int32_t width, int32_t height, Color color);

// ---------------------------------------------------------------- text

inline constexpr int32_t DrawTransparent = 1;
// Each does nothing without an open block.
void setDrawingMode(int32_t flags);
void setDrawingFont(Font font);
void setPenColor(int32_t r, int32_t g, int32_t b);
// The next drawText puts the top-left of its first character cell here.
void setTextPosition(int32_t x, int32_t y);
// Draws one line in the block's font and colour; the position moves right.
void drawText(const std::string& text);
// Width in pixels that drawText would take in the block's font; 0 with no
// open block or an empty text.
int32_t textWidth(const std::string& text);
// The number's decimal text: no leading zeros, "-" before a negative one.
std::string decimalText(int32_t value);

// ---------------------------------------------------------------- 3D pass

// Opens a 3D pass on the back buffer: 1 when it began, 0 otherwise (also
// while one is open already). Draws outside an open pass show nothing.
int32_t begin3D();
// Closes the pass, if one is open.
void end3D();
// A scalable sprite that shares the pixels and key of a mode-4 source;
// shown at (w + 1) x (h + 1) until scaled. 1 on success, 0 otherwise.
int32_t newScalableSprite(SpriteId scalable, SpriteId source);
// Sets the quad to the rectangle (0, 0)-(width, height), dropping any turn.
void scaleSprite3D(SpriteId scalable, int32_t width, int32_t height);
// Turns the quad to an absolute angle (units of 0.0175 rad) about its centre:
// mode 1 halves the current bottom-right corner, mode 0 the unscaled size.
void rotateSprite3D(SpriteId scalable, int32_t angle, int32_t mode);
// Draws the quad shifted by (x, y), nearest texel, key texels left out, every
// other texel blended by (opacity & 255) / 255; clipped to the screen.
void blitBlended(SpriteId scalable, int32_t x, int32_t y, int32_t opacity);

// ---------------------------------------------------------------- random

// Uniform over 0..n inclusive (n + 1 values), the old game's name
// notwithstanding: n itself can come; 0 for n <= 0. The same seed gives the
// same numbers on every host.
int32_t randomBelow(int32_t n);
// Starts the generator from `seed`, as start-up does with the clock's.
void seedRandom(uint32_t seed);
// Starts the generator afresh for a new game and returns the seed it started
// from: while nothing has been drawn since the last seeding, that seed
// itself (so a run's first game plays as its seed always made it), else one
// the generator draws. seedRandom with it plays the game's numbers again.
uint32_t newGameSeed();

// ---------------------------------------------------------------- sounds

// Makes a sound from a RIFF WAVE image of `size` bytes: "fmt " at 12, the
// chunk right after it taken as the samples. 8- or 16-bit PCM mono.
// Non-zero on success; reads nothing beyond `size`.
int32_t soundFromWave(int32_t sound, const uint8_t* image, size_t size);
// Every later play of the sound runs at this many samples per second.
void setSoundFrequency(int32_t sound, int32_t samplesPerSecond);
// Plays the sound once from its start; a play still running is cut off.
void playSound(int32_t sound);
// Stops and releases the sound.
void freeSound(int32_t sound);

// ---------------------------------------------------------------- soundtrack

// Unpacks a JCALG1 blob ("JC" header) of `blobSize` bytes into `destination`
// of `destinationSize` bytes: the unpacked length, or 0 when the blob is
// damaged, would not fit, or fails its checksum. Never writes past the end.
int32_t unpackBlob(const uint8_t* blob, size_t blobSize, uint8_t* destination,
                   size_t destinationSize);
// Loads a module of `length` bytes and starts the music output, stopped, at
// full level: 1 when accepted, 0 otherwise. The buffer must stay alive.
int32_t loadModule(const uint8_t* module, int32_t length);
// From stopped: starts at order 0, row 0; while playing: nothing.
void playModule();
// Level 0..100; the player's step becomes level * 64 / 100.
void setModuleVolume(int32_t level);
// Silences the music; the next playModule starts from the beginning.
void stopModule();

// ---------------------------------------------------------------- the old program's surface

// These keep the calling surface of the program the game was first written
// against, so that the game's code reads as it always did: Win32 style bits
// and calls under their own names, the 16-bit key state a fresh click is
// compared with (-32767), a screen opened at a place in the window, and
// buffers held by bank. The old numbers stand elsewhere too: keys are
// numbered as DirectInput numbers them (KeyEscape is 1), WindowCloseEvent is
// WM_CLOSE's 16, MessageIconError MB_ICONERROR's, DrawTransparent GDI's
// TRANSPARENT, and randomBelow keeps its name though n itself can come.
// Operations of our own are in the sections above and below.

// openGameWindow's `flags`.
inline constexpr int32_t WindowCaption = 0x00C00000;  // title bar
inline constexpr int32_t WindowSysMenu = 0x00080000;  // close box and menu

// Makes the width x height back buffer (only 640 x 400) of the window whose
// handle openGameWindow gave; it starts black and marks the screen active,
// and sets a cap of 60 when none is set. Non-zero on success. (x, y) is
// where its top-left corner shows in the client area: the desktop host
// honours it; the game passes (0, 0), where the browser and Windows hosts
// show it whatever they are given.
int32_t openGameScreen(int32_t window, int32_t x, int32_t y, int32_t width, int32_t height);

inline constexpr int32_t VkLButton = 1;
// The Win32 call for VkLButton, as a signed 16-bit value: bit 15 when the
// button is down now, bit 0 when it was pressed since the previous call.
int16_t GetAsyncKeyState(int32_t virtualKey);

// The system's font maker: a font whose character cell is `height` pixels
// (0: the default cell; a negative height counts as its size), bold from a
// weight of 600; the face is matched to the nearest one we carry. Returns a
// non-zero handle, or 0.
Font CreateFontA(int32_t height, int32_t weight, int32_t italic, int32_t underline,
                 int32_t strikeOut, const char* face);

// A zero-filled buffer held under `bank` until the end or the next call for
// the bank; nullptr when size <= 0 or memory is short.
uint8_t* allocBuffer(int32_t bank, int32_t size);

// ---------------------------------------------------------------- best score

// The best score this user has kept, from earlier runs and this one; 0 when
// none is kept. A number is read as a person would write it; a damaged store
// counts as 0 (one line on standard error) and is replaced by the next
// better score; one that cannot be read counts as 0 too, and is never
// replaced.
int32_t loadBestScore();
// Offers a finished game's score, with its replay (a replay file's bytes;
// empty when it was not recorded): kept when it beats the best kept, the
// higher winning against other games running at once, the score and its
// replay replaced together or not at all. Returns at once the best now
// known; the writing may end later, off the frame loop, and the run's end
// waits for it. Where nothing can be kept, the run's own best and its
// replay stand in for them.
int32_t keepBestScore(int32_t score, const std::string& replay = {});
// Forgets the kept best score and its replay: 1 when none is kept any more
// (also when there was none), 0 when it could not be removed (told on
// standard error). Games running meanwhile do not bring theirs back.
int32_t resetBestScore();
// Where the best score is kept, for people to read (a file's path on the
// desktop); empty when it can be kept for a run only.
std::string bestScoreLocation();

// ---------------------------------------------------------------- replays

// More than any replay takes; a longer file is not read.
inline constexpr size_t ReplayFileLimit = size_t(64) << 20;
// The best game's replay: 1 with its bytes, 0 when none is kept, -1 when it
// cannot be read, `problem` then saying why, for people. Kept under the same
// rules as the best score; whether it is the kept score's game is the
// caller's to check (a crash between two renames can part them).
int32_t loadBestReplay(std::string& replay, std::string& problem);
// Where the best game's replay is kept, for people; empty when for a run only.
std::string bestReplayLocation();
// The file at `path` whole, up to ReplayFileLimit bytes: 1, or 0 with
// `problem` saying why not. Nothing in a browser, which has no files.
int32_t readReplayFile(const std::string& path, std::string& bytes, std::string& problem);
// Unpacks the zlib stream (RFC 1950) a replay's link carries, whole and no
// more than ReplayFileLimit bytes: 1 with `bytes`, 0 when damaged. A browser's
// page unpacks its links itself: 0 there.
int32_t unpackLinkBytes(const std::string& packed, std::string& bytes);
// The replay the host was asked at start to show (a page opened from a
// replay's link): its bytes, or empty. Empty on the desktop.
std::string replayToWatch();

// ---------------------------------------------------------------- mixer

// Non-zero silences every sound and the soundtrack at the mixer, 0 lets them
// be heard again; the levels set by setModuleVolume stay as they are.
void muteAudio(int32_t on);
// Non-zero holds every sound and the soundtrack where they are, silent;
// 0 lets them go on from there.
void holdAudio(int32_t on);

// ---------------------------------------------------------------- settings

inline constexpr int32_t SettingsRead = 1;
inline constexpr int32_t SettingsMissing = 0;
inline constexpr int32_t SettingsUnreadable = -1;
// Where the player's settings are kept, as the player would look for them;
// empty when there is no place (no absolute XDG folder or HOME).
std::string settingsPlace();
// The kept settings text, whole: SettingsRead, SettingsMissing (none kept
// yet, or no place) or SettingsUnreadable; `problem` says why not read.
int32_t readSettings(std::string& text, std::string& problem);
// Keeps `text` as the settings, in place of the old ones, whole or not at
// all: 1 when the save is under way (it ends off the frame loop, the run's
// end waits for it, and a failure then is told on standard error), 0 with
// `problem` saying why not.
int32_t writeSettings(const std::string& text, std::string& problem);

}  // namespace platform
