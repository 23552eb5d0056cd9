// Playing sounds: one 44100 Hz 16-bit stereo waveOut stream, fed by a mixer
// thread of the library's own. The device signals an event as each buffer
// finishes (CALLBACK_EVENT), and the thread mixes the voices into it and
// hands it back. Not the window thread: WM_PAINT waits on the buffer lock for
// as long as a drawing operation runs, and a stall in the feeding thread is a
// gap in the sound. Five buffers of 10 ms are queued at most, so a sound
// starts within about 50 ms. While no voice plays nothing is queued.
//
// The first StartSound makes the thread and sets SoundStopper, the only way
// GraphStop, CloseGraph and the window procedure reach this code: a program
// that plays no sound links none of it, nor winmm.
#include "Sound.h"

#include "Failure.h"
#include "Mixer.h"
#include "SoundDecoder.h"

#include <mmsystem.h>

#include <array>
#include <new>
#include <utility>

namespace graph::detail {
namespace {

constexpr std::size_t BufferCount = 5;
constexpr std::size_t BufferFrames = 441;
constexpr std::size_t BufferSamples = 2 * BufferFrames;
// How long GraphStop waits for the mixer thread to leave.
constexpr DWORD ThreadEndWaitMs = 1000;

using VoiceSlots = std::array<Voice, VoiceLimit>;

struct TSoundState {
    // Guards everything below but Thread and Wake, which only the program's
    // thread changes.
    SRWLOCK Lock;
    HANDLE Thread;
    // Auto-reset: set by the device as a buffer finishes, and by StartSound.
    HANDLE Wake;
    bool Quit;
    HWAVEOUT Device;
    // A write failed: the device is closed and opened again by the next StartSound.
    bool Failed;
    WAVEHDR Headers[BufferCount];
    bool Queued[BufferCount];
    std::int16_t Buffers[BufferCount][BufferSamples];
    // Id 0 marks a free slot; made with the thread, and kept trivially
    // destructible here, since GraphStop runs from a static destructor.
    VoiceSlots* Voices;
    std::int32_t LastVoice;
    std::uint64_t FramesHanded;
    std::uint64_t FramesAtStop;
};

TSoundState SoundState;

struct SoundGuard {
    SoundGuard() { AcquireSRWLockExclusive(&SoundState.Lock); }
    ~SoundGuard() { ReleaseSRWLockExclusive(&SoundState.Lock); }
    SoundGuard(const SoundGuard&) = delete;
    SoundGuard& operator=(const SoundGuard&) = delete;
};

// The lock is held by the callers of everything from here to Stop.

void ClearVoices() {
    if (!SoundState.Voices)
        return;
    for (Voice& voice : *SoundState.Voices)
        voice = Voice{};
}

bool AnyVoice() {
    for (const Voice& voice : *SoundState.Voices) {
        if (voice.Id != 0)
            return true;
    }
    return false;
}

void MixInto(std::int16_t* out) {
    std::int32_t mix[BufferSamples] = {};
    for (Voice& voice : *SoundState.Voices) {
        if (voice.Id == 0)
            continue;
        AddVoice(voice, mix, BufferFrames);
        if (VoiceEnded(voice))
            voice = Voice{};
    }
    ClampMix(mix, out, BufferSamples);
}

// Hands every finished buffer back with the next part of the mix, in order,
// as long as a voice plays.
void Refill() {
    if (!SoundState.Device || SoundState.Failed)
        return;
    for (std::size_t i = 0; i < BufferCount; ++i) {
        WAVEHDR& header = SoundState.Headers[i];
        if (SoundState.Queued[i] && !(header.dwFlags & WHDR_DONE))
            continue;
        SoundState.Queued[i] = false;
        if (!AnyVoice())
            return;
        MixInto(SoundState.Buffers[i]);
        if (waveOutWrite(SoundState.Device, &header, sizeof header) != MMSYSERR_NOERROR) {
            // The device went away: the voices stop, and the program goes on.
            SoundState.Failed = true;
            ClearVoices();
            return;
        }
        SoundState.Queued[i] = true;
        SoundState.FramesHanded += BufferFrames;
    }
}

void CloseDevice() {
    if (!SoundState.Device)
        return;
    waveOutReset(SoundState.Device);
    for (WAVEHDR& header : SoundState.Headers)
        waveOutUnprepareHeader(SoundState.Device, &header, sizeof header);
    waveOutClose(SoundState.Device);
    SoundState.Device = nullptr;
    SoundState.Failed = false;
}

// A waveOut error in a few English words.
std::string DeviceCause(MMRESULT result) {
    switch (result) {
    case MMSYSERR_ALLOCATED:
        return "another program holds it";
    case MMSYSERR_BADDEVICEID:
    case MMSYSERR_NODRIVER:
        return "there is no audio device";
    case MMSYSERR_NOMEM:
        return "not enough memory";
    case WAVERR_BADFORMAT:
        return "it does not play 44100 Hz 16-bit stereo";
    default:
        return "waveOut error " + std::to_string(result);
    }
}

bool OpenDevice() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = MixRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = MixRate * 4;
    HWAVEOUT device = nullptr;
    const MMRESULT opened =
        waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(SoundState.Wake), 0,
                    CALLBACK_EVENT);
    if (opened != MMSYSERR_NOERROR)
        return Fail({"the audio device cannot be opened: ", DeviceCause(opened)});
    SoundState.Device = device;
    SoundState.FramesHanded = 0;
    SoundState.FramesAtStop = 0;
    for (std::size_t i = 0; i < BufferCount; ++i) {
        WAVEHDR& header = SoundState.Headers[i];
        header = WAVEHDR{};
        header.lpData = reinterpret_cast<LPSTR>(SoundState.Buffers[i]);
        header.dwBufferLength = sizeof SoundState.Buffers[i];
        SoundState.Queued[i] = false;
        if (const MMRESULT prepared = waveOutPrepareHeader(device, &header, sizeof header);
            prepared != MMSYSERR_NOERROR) {
            CloseDevice();
            return Fail({"the audio device refused a buffer: ", DeviceCause(prepared)});
        }
    }
    return true;
}

DWORD WINAPI MixerThreadProc(LPVOID) {
    for (;;) {
        WaitForSingleObject(SoundState.Wake, INFINITE);
        SoundGuard guard;
        if (SoundState.Quit)
            return 0;
        Refill();
    }
}

void Stop(SoundStop stop) {
    {
        SoundGuard guard;
        ClearVoices();
        if (stop == SoundStop::Voices)
            return;
        CloseDevice();
        if (stop == SoundStop::Device)
            return;
        SoundState.Quit = true;
    }
    if (!SoundState.Thread)
        return;
    SetEvent(SoundState.Wake);
    // A thread that does not leave in time keeps its memory: freeing it
    // under the thread would be worse than the leak at exit.
    if (WaitForSingleObject(SoundState.Thread, ThreadEndWaitMs) != WAIT_OBJECT_0)
        return;
    CloseHandle(SoundState.Thread);
    CloseHandle(SoundState.Wake);
    SoundState.Thread = nullptr;
    SoundState.Wake = nullptr;
    SoundGuard guard;
    delete std::exchange(SoundState.Voices, nullptr);
}

// The mixer thread and what it needs; false if they cannot be had. After
// GraphStop the thread is not made again.
bool MixerRunning() {
    if (SoundState.Thread)
        return true;
    if (SoundState.Quit)
        return Fail("the program is ending");
    auto* voices = new VoiceSlots();
    SoundState.Wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (SoundState.Wake)
        SoundState.Thread = CreateThread(nullptr, 0, MixerThreadProc, nullptr, 0, nullptr);
    if (!SoundState.Thread) {
        RecordFailure({"the mixer thread cannot be made: ", SystemCause(GetLastError())});
        if (SoundState.Wake)
            CloseHandle(SoundState.Wake);
        SoundState.Wake = nullptr;
        delete voices;
        return false;
    }
    SetThreadPriority(SoundState.Thread, THREAD_PRIORITY_HIGHEST);
    {
        SoundGuard guard;
        SoundState.Voices = voices;
    }
    SoundStopper.store(Stop);
    return true;
}

std::int32_t Start(const GraphSound& sound, bool loop) {
    if (!WellFormed(sound))
        return Fail<std::int32_t>(MalformedSound);
    if (sound.Samples.empty())
        return Fail<std::int32_t>(EmptySound);
    if (!GraphOpen())
        return Fail<std::int32_t>(NoWindow);
    // The copy is made before the lock, so the mixer never waits for it.
    Voice voice;
    voice.Sound = sound;
    voice.Loop = loop;
    if (!MixerRunning())
        return 0;
    SoundGuard guard;
    if (SoundState.Failed)
        CloseDevice();
    if (!SoundState.Device && !OpenDevice())
        return 0;
    if (SoundState.LastVoice == INT32_MAX)
        return Fail<std::int32_t>("every voice number has been given");
    for (Voice& slot : *SoundState.Voices) {
        if (slot.Id != 0)
            continue;
        voice.Id = ++SoundState.LastVoice;
        slot = std::move(voice);
        SetEvent(SoundState.Wake);
        return slot.Id;
    }
    return Fail<std::int32_t>("16 voices are already playing");
}

} // namespace

std::uint64_t FramesHandedAtStop() {
    SoundGuard guard;
    return SoundState.FramesAtStop;
}

} // namespace graph::detail

std::int32_t StartSound(const GraphSound& sound, bool loop) {
    const graph::detail::FailureScope scope("StartSound");
    try {
        return graph::detail::Start(sound, loop);
    } catch (const std::bad_alloc&) {
        return graph::detail::Fail<std::int32_t>("not enough memory");
    }
}

void StopSound(std::int32_t voice) {
    using namespace graph::detail;
    SoundGuard guard;
    SoundState.FramesAtStop = SoundState.FramesHanded;
    if (voice <= 0 || !SoundState.Voices)
        return;
    for (Voice& slot : *SoundState.Voices) {
        if (slot.Id == voice)
            slot = Voice{};
    }
}

void StopSounds() {
    using namespace graph::detail;
    SoundGuard guard;
    SoundState.FramesAtStop = SoundState.FramesHanded;
    ClearVoices();
}

bool SoundPlaying(std::int32_t voice) {
    using namespace graph::detail;
    SoundGuard guard;
    if (voice <= 0 || !SoundState.Voices)
        return false;
    for (const Voice& slot : *SoundState.Voices) {
        if (slot.Id == voice)
            return true;
    }
    return false;
}

void PlayTone(std::int32_t frequency, std::int32_t milliseconds) {
    StartSound(ToneSound(frequency, milliseconds), false);
}
