// Sound on Windows: one thread of its own pulls the shared mixer into the
// default device, through WASAPI in shared mode woken by the device's event;
// where WASAPI is not there, through waveOut. The thread opens the device
// itself (COM objects stay on the thread that made them) and tells initSound
// whether it could.
#include <windows.h>
// clang-format off
#include <mmsystem.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
// clang-format on

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "platform/core/audio_mixer.h"
#include "platform/platform.h"
#include "platform/win32/win32_host.h"

namespace platform {

namespace {

constexpr WORD Channels = 2;
constexpr WORD BytesPerFrame = Channels * sizeof(int16_t);
// What the device keeps ahead of the speaker: 40 ms, the mixer filling a
// half at each wake-up.
constexpr REFERENCE_TIME BufferDuration = 40 * 10000;  // in 100 ns
// waveOut: four blocks of 10 ms in turn.
constexpr int WaveBlocks = 4;
constexpr int WaveBlockFrames = MixRate / 100;
// A device that has not asked for samples in this long has gone.
constexpr DWORD DeviceSilenceMs = 2000;
// With no device, the mix is taken this often.
constexpr DWORD SilentStepMs = 10;

WAVEFORMATEX mixFormat() {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = Channels;
  format.nSamplesPerSec = MixRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = BytesPerFrame;
  format.nAvgBytesPerSec = MixRate * BytesPerFrame;
  return format;
}

template <class T>
void release(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

struct Device {
  std::thread thread;
  std::atomic<bool> stop{false};
  HANDLE wake = nullptr;  // the device's event, and the stop signal
};

Device device;

// ---------------------------------------------------------------- WASAPI

class Wasapi {
 public:
  ~Wasapi() {
    if (client_ != nullptr) client_->Stop();
    release(render_);
    release(client_);
    release(endpoint_);
    release(enumerator_);
  }

  bool open(HANDLE wake) {
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(&enumerator_))))
      return false;
    if (FAILED(enumerator_->GetDefaultAudioEndpoint(eRender, eConsole, &endpoint_))) return false;
    if (FAILED(endpoint_->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                   reinterpret_cast<void**>(&client_))))
      return false;
    const WAVEFORMATEX format = mixFormat();
    // Windows converts our rate to the device's; without that (Windows
    // before 7, some drivers) the format is offered as it is.
    constexpr DWORD Convert = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                              AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
    HRESULT made = client_->Initialize(AUDCLNT_SHAREMODE_SHARED,
                                       AUDCLNT_STREAMFLAGS_EVENTCALLBACK | Convert, BufferDuration,
                                       0, &format, nullptr);
    if (FAILED(made))
      made = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                                 BufferDuration, 0, &format, nullptr);
    if (FAILED(made) || FAILED(client_->SetEventHandle(wake)) ||
        FAILED(client_->GetBufferSize(&frames_)) ||
        FAILED(
            client_->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&render_))))
      return false;
    return fill() && SUCCEEDED(client_->Start());
  }

  // Tops the device's buffer up with the mix: false when the device is gone.
  bool fill() {
    UINT32 padding = 0;
    if (FAILED(client_->GetCurrentPadding(&padding))) return false;
    const UINT32 frames = frames_ - padding;
    if (frames == 0) return true;
    BYTE* data = nullptr;
    if (FAILED(render_->GetBuffer(frames, &data))) return false;
    renderAudio(reinterpret_cast<int16_t*>(data), int32_t(frames));
    return SUCCEEDED(render_->ReleaseBuffer(frames, 0));
  }

 private:
  IMMDeviceEnumerator* enumerator_ = nullptr;
  IMMDevice* endpoint_ = nullptr;
  IAudioClient* client_ = nullptr;
  IAudioRenderClient* render_ = nullptr;
  UINT32 frames_ = 0;
};

// ---------------------------------------------------------------- waveOut

class WaveOut {
 public:
  ~WaveOut() {
    if (out_ == nullptr) return;
    waveOutReset(out_);
    for (WAVEHDR& header : headers_)
      if ((header.dwFlags & WHDR_PREPARED) != 0)
        waveOutUnprepareHeader(out_, &header, sizeof header);
    waveOutClose(out_);
  }

  bool open(HANDLE wake) {
    const WAVEFORMATEX format = mixFormat();
    if (waveOutOpen(&out_, WAVE_MAPPER, &format, DWORD_PTR(wake), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
      out_ = nullptr;
      return false;
    }
    for (size_t block = 0; block < headers_.size(); ++block) {
      samples_[block].assign(size_t(WaveBlockFrames) * Channels, 0);
      WAVEHDR& header = headers_[block];
      header.lpData = reinterpret_cast<LPSTR>(samples_[block].data());
      header.dwBufferLength = WaveBlockFrames * BytesPerFrame;
      if (waveOutPrepareHeader(out_, &header, sizeof header) != MMSYSERR_NOERROR) return false;
      header.dwFlags |= WHDR_DONE;  // free to fill
    }
    return fill();
  }

  // Fills and queues every block the device has finished with.
  bool fill() {
    for (size_t block = 0; block < headers_.size(); ++block) {
      WAVEHDR& header = headers_[block];
      if ((header.dwFlags & WHDR_DONE) == 0) continue;
      renderAudio(samples_[block].data(), WaveBlockFrames);
      header.dwFlags &= ~DWORD(WHDR_DONE);
      if (waveOutWrite(out_, &header, sizeof header) != MMSYSERR_NOERROR) return false;
    }
    return true;
  }

 private:
  HWAVEOUT out_ = nullptr;
  std::array<WAVEHDR, WaveBlocks> headers_{};
  std::array<std::vector<int16_t>, WaveBlocks> samples_;
};

// Opens a device of the kind, tells `opened`, then keeps it fed until told
// to stop or the device goes.
template <class Output>
bool play(HANDLE wake, std::promise<bool>& opened) {
  Output output;
  if (!output.open(wake)) return false;
  opened.set_value(true);
  while (!device.stop) {
    const DWORD woke = WaitForSingleObject(wake, DeviceSilenceMs);
    if (device.stop || woke != WAIT_OBJECT_0 || !output.fill()) break;
  }
  return true;
}

// With no device at all the mix goes on, in time, to nowhere: the game
// plays silently, as the desktop's SDL does with its dummy driver, rather
// than not at all.
void playSilently(std::promise<bool>& opened) {
  std::fprintf(stderr, "yuletrain: no sound device could be opened; playing without sound\n");
  opened.set_value(true);
  std::vector<int16_t> nowhere;
  const auto start = std::chrono::steady_clock::now();
  int64_t mixed = 0;
  while (!device.stop) {
    WaitForSingleObject(device.wake, SilentStepMs);
    const auto since = std::chrono::steady_clock::now() - start;
    const int64_t due = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() *
                        MixRate / 1000;
    const auto frames = int32_t(std::min<int64_t>(due - mixed, MixRate));
    if (frames <= 0) continue;
    nowhere.resize(size_t(frames) * Channels);
    renderAudio(nowhere.data(), frames);
    mixed += frames;
  }
}

void run(std::promise<bool> opened) {
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  // The mix is due every few milliseconds: ahead of the game's own thread.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  if (!play<Wasapi>(device.wake, opened) && !play<WaveOut>(device.wake, opened))
    playSilently(opened);
  if (com) CoUninitialize();
}

}  // namespace

bool openAudioDevice() {
  if (device.thread.joinable()) return true;
  device.stop = false;
  device.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (device.wake == nullptr) return false;
  std::promise<bool> opened;
  std::future<bool> result = opened.get_future();
  device.thread = std::thread(run, std::move(opened));
  if (result.get()) {
    // exit() from anywhere frees the mixer in the static destructors: the
    // thread that mixes must be gone first.
    static const bool hooked = std::atexit(closeAudioDevice) == 0;
    (void)hooked;
    return true;
  }
  device.thread.join();
  CloseHandle(device.wake);
  device.wake = nullptr;
  return false;
}

void closeAudioDevice() {
  if (device.thread.joinable()) {
    device.stop = true;
    SetEvent(device.wake);
    device.thread.join();
    CloseHandle(device.wake);
    device.wake = nullptr;
  }
  resetAudio();
}

}  // namespace platform
