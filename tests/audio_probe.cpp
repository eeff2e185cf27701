// audio_probe.cpp - a small program that drives the layer's sound the way the intro
// does, for the tests that need a process of their own (device failure, exit with the
// device open, capture through OpenAL Soft's wave output).
//
//   audio_probe init                 open the device, return
//   audio_probe exit-playing FILE    open, load, play, return with the sound playing
//   audio_probe loop FILE FRAMES     the intro's loop at 60 Hz for FRAMES frames:
//                                    volume 0.7, PlaySound whenever it is not playing
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "raylib.h"

namespace {

void AddNanoseconds(timespec *t, long ns)
{
    t->tv_nsec += ns;
    while (t->tv_nsec >= 1000000000L) {
        t->tv_nsec -= 1000000000L;
        t->tv_sec++;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) return 2;
    const char *mode = argv[1];
    InitAudioDevice();
    if (std::strcmp(mode, "init") == 0) return 0;

    if (argc < 3) return 2;
    Sound sound = LoadSound(argv[2]);
    std::printf("frames %u\n", sound.sampleCount / 2);
    if (std::strcmp(mode, "exit-playing") == 0) {
        PlaySound(sound);
        return IsSoundPlaying(sound) ? 0 : 3;
    }
    if (std::strcmp(mode, "loop") != 0 || argc < 4) return 2;

    const long frames = std::atol(argv[3]);
    SetSoundVolume(sound, 0.7f);
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (long frame = 0; frame < frames; frame++) {
        if (!IsSoundPlaying(sound)) {
            PlaySound(sound);
            std::printf("play %ld\n", frame);
        }
        AddNanoseconds(&next, 1000000000L / 60);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    std::fflush(stdout);
    UnloadSound(sound);
    return 0; // the device is still open: it is closed at exit
}
