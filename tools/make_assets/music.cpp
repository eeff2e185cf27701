// music.cpp - sfx/100.ogg, the intro's music loop, synthesised.
//
// Design
// - 100 beats a minute, four bars of 4/4 in A minor over Am - F - C - G: 64 sixteenth
//   steps of 6615 frames, 423360 frames, 9.6 s at 44.1 kHz stereo.
// - Chip-style voices: a 25 % pulse bass in octaves on the eighths (low-passed, centre);
//   a 12.5 % pulse arpeggio running through the bar's triad every 30 ms, plucked on the
//   eighths (left); a pulse lead whose width narrows from 50 % to 30 % over each note,
//   with a delayed vibrato (centre), and its echo three sixteenths later (right).
//   Pulses are band-limited with polyBLEP corrections.
// - Noise drums from a fixed xorshift generator: a kick (a sine-like wave falling from
//   188 to 48 Hz), a snare (noise plus a 190 Hz triangle), closed and open hats
//   (differentiated noise); a snare fill closes the fourth bar.
// - The loop is rendered circularly: every note and echo that runs past the end
//   wraps to the start, so the loop is seamless. The mix is then scaled so its peak is
//   −3 dBFS (room for the encoder's overshoot) and turned by 10 ms, so that the file
//   starts just before the first downbeat and both ends hold only quiet tails; those
//   are faded over 4 ms, so the first and last frames are silent and a restart does
//   not click.
// - Only IEEE basic operations in a fixed order (no libm transcendental calls): the
//   pitches come from a table of semitone ratios, envelopes decay by multiplication.
#include "assets.h"

namespace assets {
namespace {

constexpr int RATE = MUSIC_RATE;
constexpr int STEP = 6615;                  // one sixteenth at 100 BPM
constexpr int STEPS = 64;                   // four bars
constexpr int LENGTH = STEP * STEPS;        // frames in the loop
constexpr int FADE = 176;                   // 4 ms
constexpr int LEAD_IN = 441;                // 10 ms: the first downbeat comes just after the start
constexpr double PEAK = 0.7079457843841379; // −3 dBFS

using Bus = std::vector<double>; // one mono track of LENGTH frames, written circularly

void Add(Bus &bus, long start, long i, double v)
{
    bus[size_t((start + i) % LENGTH)] += v;
}

// 2^(k/12) for k = 0..11.
constexpr double SEMITONE[12] = {1.0,
                                 1.0594630943592953,
                                 1.122462048309373,
                                 1.189207115002721,
                                 1.2599210498948732,
                                 1.3348398541700344,
                                 1.4142135623730951,
                                 1.4983070768766815,
                                 1.5874010519681994,
                                 1.681792830507429,
                                 1.7817974362806785,
                                 1.8877486253633868};

double NoteHz(int midi)
{
    int k = midi - 69, octave = 0;
    while (k < 0) k += 12, octave--;
    while (k >= 12) k -= 12, octave++;
    double hz = 440.0 * SEMITONE[k];
    for (; octave > 0; octave--) hz *= 2.0;
    for (; octave < 0; octave++) hz *= 0.5;
    return hz;
}

struct Noise {
    uint32_t state = 0x4B4F4221u;
    double Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(int32_t(state)) / 2147483648.0;
    }
};

double PolyBlep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A band-limited pulse of the given width with its DC offset removed.
double Pulse(double phase, double dt, double duty)
{
    double v = phase < duty ? 1.0 : -1.0;
    v += PolyBlep(phase, dt);
    double falling = phase - duty;
    if (falling < 0.0) falling += 1.0;
    v -= PolyBlep(falling, dt);
    return v - (2.0 * duty - 1.0);
}

double Triangle(double phase)
{
    return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
}

// A sine-like parabola per half cycle.
double Parabola(double phase)
{
    return phase < 0.5 ? 16.0 * phase * (0.5 - phase) : -16.0 * (phase - 0.5) * (1.0 - phase);
}

struct Instrument {
    double dutyStart, dutyEnd; // pulse width over the note
    int attack;                // frames of linear rise
    double decay;              // per-frame factor toward the sustain level
    double sustain;
    int release;         // frames of linear fall after the gate
    double vibratoDepth; // fraction of the pitch
    int vibratoDelay;    // frames before the vibrato fades in
};

// One note: midiNotes holds one pitch, or a chord that is stepped through every
// arpStep frames (arpStep 0: no arpeggio).
void PlayNote(Bus &bus, const Instrument &ins, long start, int gate, const int *midiNotes,
              int noteCount, int arpStep, double gain)
{
    double phase = 0.0, lfo = 0.0, level = 0.0, releaseFrom = 0.0;
    int total = gate + ins.release;
    for (int i = 0; i < total; i++) {
        int which = arpStep > 0 ? (i / arpStep) % noteCount : 0;
        double hz = NoteHz(midiNotes[which]);
        if (ins.vibratoDepth > 0.0 && i > ins.vibratoDelay) {
            double fadeIn = (i - ins.vibratoDelay) / 4410.0;
            if (fadeIn > 1.0) fadeIn = 1.0;
            hz *= 1.0 + ins.vibratoDepth * fadeIn * Triangle(lfo);
            lfo += 5.5 / RATE;
            if (lfo >= 1.0) lfo -= 1.0;
        }
        if (i < gate) {
            if (i < ins.attack) {
                level = double(i + 1) / ins.attack;
            } else {
                level = ins.sustain + (level - ins.sustain) * ins.decay;
            }
            releaseFrom = level;
        } else {
            level = releaseFrom * double(total - i) / ins.release;
        }
        double dt = hz / RATE;
        double duty = ins.dutyStart + (ins.dutyEnd - ins.dutyStart) * double(i) / total;
        Add(bus, start, i, gain * level * Pulse(phase, dt, duty));
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
    }
}

// The last frames of a drum hit fall linearly to zero so it never ends on a step.
double TailFade(int i, int length)
{
    int fromEnd = length - i;
    return fromEnd < 400 ? fromEnd / 400.0 : 1.0;
}

void Kick(Bus &bus, long start, Noise &noise, double gain)
{
    const int length = 10000;
    double phase = 0.0, pitch = 1.0, amp = 1.0;
    for (int i = 0; i < length; i++) {
        double v = Parabola(phase) * amp;
        if (i < 80) v += noise.Next() * 0.35 * (80 - i) / 80.0; // the beater's click
        Add(bus, start, i, gain * v * TailFade(i, length));
        phase += (48.0 + 140.0 * pitch) / RATE;
        if (phase >= 1.0) phase -= 1.0;
        pitch *= 0.9986;
        amp *= 0.99972;
    }
}

void Snare(Bus &bus, long start, Noise &noise, double gain)
{
    const int length = 11025;
    double phase = 0.0, toneAmp = 1.0, noiseAmp = 1.0, previous = 0.0;
    for (int i = 0; i < length; i++) {
        double n = noise.Next();
        double bright = n - 0.6 * previous;
        previous = n;
        double v = 0.55 * toneAmp * Triangle(phase) + 0.7 * noiseAmp * bright;
        Add(bus, start, i, gain * v * TailFade(i, length));
        phase += 190.0 / RATE;
        if (phase >= 1.0) phase -= 1.0;
        toneAmp *= 0.9992;
        noiseAmp *= 0.99955;
    }
}

void Hat(Bus &bus, long start, Noise &noise, double gain, bool open)
{
    const int length = open ? 12000 : 3000;
    const double decay = open ? 0.99975 : 0.9982;
    double amp = 1.0, previous = 0.0;
    for (int i = 0; i < length; i++) {
        double n = noise.Next();
        Add(bus, start, i, gain * 0.5 * (n - previous) * amp * TailFade(i, length));
        previous = n;
        amp *= decay;
    }
}

// One-pole low-pass in its steady state around the loop (the first lap warms it up).
void LowPass(Bus &bus, double a)
{
    Bus in = bus;
    double y = 0.0;
    for (int lap = 0; lap < 2; lap++) {
        for (int n = 0; n < LENGTH; n++) {
            y += a * (in[size_t(n)] - y);
            if (lap == 1) bus[size_t(n)] = y;
        }
    }
}

// Echoes of dry at delay, 2 delay, ... with gains g, g², ... around the loop.
Bus Echo(const Bus &dry, int delay, double g)
{
    Bus wet(LENGTH, 0.0);
    for (int lap = 0; lap < 4; lap++) {
        for (int n = 0; n < LENGTH; n++) {
            size_t from = size_t((n - delay + LENGTH) % LENGTH);
            wet[size_t(n)] = g * (dry[from] + wet[from]);
        }
    }
    return wet;
}

struct Chord {
    int bass;     // root for the bass line
    int tones[3]; // arpeggio triad
};
constexpr Chord CHORDS[4] = {
    {45, {69, 72, 76}}, // Am
    {41, {65, 69, 72}}, // F
    {48, {67, 72, 76}}, // C
    {43, {67, 71, 74}}, // G
};

struct MelodyNote {
    int step, steps, midi;
};
constexpr MelodyNote MELODY[] = {
    {0, 3, 69},  {3, 3, 76},  {6, 2, 74},  {8, 2, 76},  {10, 2, 79}, {12, 2, 77}, {14, 2, 76},
    {16, 3, 72}, {19, 3, 69}, {22, 2, 72}, {24, 4, 77}, {28, 2, 76}, {30, 2, 74}, {32, 3, 76},
    {35, 3, 79}, {38, 2, 84}, {40, 2, 83}, {42, 2, 79}, {44, 4, 76}, {48, 3, 74}, {51, 3, 71},
    {54, 2, 74}, {56, 4, 79}, {60, 2, 77}, {62, 2, 71},
};

constexpr Instrument BASS = {0.25, 0.25, 30, 0.9997, 0.6, 300, 0.0, 0};
constexpr Instrument ARP = {0.125, 0.125, 20, 0.99985, 0.0, 200, 0.0, 0};
constexpr Instrument LEAD = {0.5, 0.3, 40, 0.99993, 0.75, 900, 0.004, STEP};

// Linear pan: -1 left, 0 centre, 1 right.
void MixInto(std::vector<double> &stereo, const Bus &bus, double gain, double pan)
{
    double left = gain * (pan > 0.0 ? 1.0 - pan : 1.0);
    double right = gain * (pan < 0.0 ? 1.0 + pan : 1.0);
    for (int n = 0; n < LENGTH; n++) {
        stereo[size_t(2 * n)] += left * bus[size_t(n)];
        stereo[size_t(2 * n + 1)] += right * bus[size_t(n)];
    }
}

} // namespace

std::vector<float> SynthesiseMusic()
{
    Bus kick(LENGTH, 0.0), snare(LENGTH, 0.0), hats(LENGTH, 0.0);
    Bus bass(LENGTH, 0.0), arp(LENGTH, 0.0), lead(LENGTH, 0.0);
    Noise noise;

    for (int bar = 0; bar < 4; bar++) {
        const Chord &chord = CHORDS[bar];
        for (int s = 0; s < 16; s++) {
            long at = long(bar * 16 + s) * STEP;
            bool kickHere = s == 0 || s == 6 || s == 8 || (bar == 3 && s == 11);
            if (kickHere) Kick(kick, at, noise, 1.0);
            if (s == 4 || s == 12) Snare(snare, at, noise, 1.0);
            if (bar == 3 && s == 14) Snare(snare, at, noise, 0.6);
            if (bar == 3 && s == 15) Snare(snare, at, noise, 0.8);
            bool openHat = s == 14 && (bar == 0 || bar == 2);
            if (openHat) {
                Hat(hats, at, noise, 0.9, true);
            } else if (s % 2 == 0) {
                Hat(hats, at, noise, s % 4 == 2 ? 1.0 : 0.6, false);
            } else {
                Hat(hats, at, noise, 0.35, false);
            }
            if (s % 2 == 0) {
                int note = chord.bass + (s % 4 == 2 ? 12 : 0);
                PlayNote(bass, BASS, at, STEP * 2 - 1600, &note, 1, 0, 1.0);
                PlayNote(arp, ARP, at, STEP * 2 - 400, chord.tones, 3, 1323, 1.0);
            }
        }
    }
    for (const MelodyNote &m : MELODY)
        PlayNote(lead, LEAD, long(m.step) * STEP, m.steps * STEP - 600, &m.midi, 1, 0, 1.0);

    LowPass(bass, 0.18);
    LowPass(lead, 0.4);
    Bus echo = Echo(lead, 3 * STEP, 0.4);

    std::vector<double> mix(size_t(2) * LENGTH, 0.0);
    MixInto(mix, kick, 0.85, 0.0);
    MixInto(mix, snare, 0.5, -0.1);
    MixInto(mix, hats, 0.16, 0.3);
    MixInto(mix, bass, 0.42, 0.0);
    MixInto(mix, arp, 0.14, -0.45);
    MixInto(mix, lead, 0.3, 0.0);
    MixInto(mix, echo, 0.3, 0.6);

    double peak = 0.0;
    for (double v : mix) peak = v > peak ? v : -v > peak ? -v : peak;
    double scale = peak > 0.0 ? PEAK / peak : 0.0;
    std::vector<float> out(mix.size());
    for (int n = 0; n < LENGTH; n++) {
        size_t from = size_t((n - LEAD_IN + LENGTH) % LENGTH);
        double fade = 1.0;
        if (n < FADE) fade = double(n) / FADE;
        if (LENGTH - 1 - n < FADE) fade = double(LENGTH - 1 - n) / FADE;
        out[size_t(2 * n)] = float(mix[2 * from] * scale * fade);
        out[size_t(2 * n + 1)] = float(mix[2 * from + 1] * scale * fade);
    }
    return out;
}

} // namespace assets
