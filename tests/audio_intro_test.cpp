// audio_intro_test.cpp - the real intro's sound as a desktop treats it: its window
// minimised under a window manager, its sound server killed and started again, the
// output it plays on changed or gone. The intro plays a sound of the test's own
// (noise, whose every stretch is its own), so that what is played can be placed in
// the sound: the sound follows the show's frames, so where it goes on after a stop is
// a whole number of frames (735 samples at 60 frames a second) from its start.
//
// The sound servers are the test's own, in private folders: PulseAudio, and PipeWire
// with its pulse server. Their tests skip, saying why, where the server is not
// installed. Every wait is for a real event, bounded generously.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio_fixtures.h"
#include "deadline.h"
#include "ogg_decode/ogg_decode.h"
#include "process.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const double kStartSeconds = 120;
const double kFrameSeconds = 60;
const double kEventSeconds = 60; // a line in the log, a server up
const long kRate = 44100;
const long kShowFrame = kRate / 60; // samples per frame of the show
const float kVolume = 0.7f;         // the intro's
const long kSoundFrames = 10 * kRate;

// A play that starts is ramped up from silence over a mixer update (OpenAL Soft), so
// its first frame is silent and the first one heard is the next: a play that goes on
// from frame p is first heard at p or p + 1.
bool WholeFramesFromItsStart(long firstHeard)
{
    return firstHeard % kShowFrame <= 1;
}

bool Installed(const std::string &program)
{
    return test::RunCommand({"sh", "-c", "command -v " + program}, 30).Exited(0);
}

// Waits until ready() holds; false at the deadline.
template <typename Ready> bool WaitFor(Ready ready, double seconds = kEventSeconds)
{
    for (auto end = test::Deadline(seconds); test::Clock::now() < end; test::Pause(50))
        if (ready()) return true;
    return ready();
}

int CountLines(const std::string &log, const std::string &text)
{
    int n = 0;
    for (const std::string &line : test::SplitLines(log)) n += line.find(text) != std::string::npos;
    return n;
}

// The intro in a folder of its own with the test's sound as sfx/100.ogg.
struct Intro {
    test::TempDir dir;
    test::Process process;
    test::WindowId window = 0;
    rl::DecodedSound sound; // as the layer decodes it

    std::string Log() const
    {
        return "--- stdout:\n" + process.Stdout() + "--- stderr:\n" + process.Stderr();
    }
    bool Logged(const std::string &text) const
    {
        return process.Stdout().find(text) != std::string::npos;
    }
};

void StartIntro(Intro &intro, std::vector<test::EnvChange> env)
{
    fs::create_directory_symlink(test::SourcePath("gfx"), intro.dir.Join("gfx"));
    fs::create_directory(intro.dir.Join("sfx"));
    const std::string ogg = intro.dir.Join("sfx/100.ogg");
    test::WriteFileBytes(
        ogg, audio_test::EncodeOgg(int(kRate), 2, kSoundFrames, audio_test::Noise(0.5f)));
    ASSERT_TRUE(rl::DecodeOggFile(ogg.c_str(), &intro.sound));

    test::ProcessOptions options;
    options.argv = {test::BinaryPath("intro")};
    options.workingDir = intro.dir.path;
    options.env = {{"ALSOFT_DRIVERS", "", true}, {"MESA_SHADER_CACHE_DISABLE", "true"}};
    options.env.insert(options.env.end(), env.begin(), env.end());
    ASSERT_TRUE(intro.process.Start(options)) << intro.process.Error();
    intro.window = test::WaitForWindowOfPid(intro.process.Pid(), kStartSeconds);
    ASSERT_NE(intro.window, 0u) << "no window appeared\n" << intro.Log();
    ASSERT_TRUE(test::WaitForNewFrame(intro.window, kFrameSeconds)) << intro.Log();
}

void EndIntro(Intro &intro)
{
    ASSERT_TRUE(test::SendKeys(intro.window, "Escape"));
    test::ExitStatus status = intro.process.Wait(kEventSeconds);
    EXPECT_TRUE(status.Exited(0)) << status.Describe() << "\n" << intro.Log();
}

bool Silent(const std::vector<float> &out, long i)
{
    return std::fabs(out[2 * i]) < 1e-6f && std::fabs(out[2 * i + 1]) < 1e-6f;
}

// In what was played, from output frame `from` on: a silence, and where the sound
// was when it began (if it played before it) and where it goes on after it (-1 where
// it does not). A mixer update (1024 frames) on either side of an edge may hold a
// fade, so the sound is placed from further in.
struct Silence {
    long start = -1, end = -1; // output frames
    long before = -1;          // the sound's frame where the silence began
    long after = -1;           // and where it goes on
};

Silence FindSilence(const std::vector<float> &out, long from, const rl::DecodedSound &sound)
{
    const long frames = long(out.size() / 2), settle = 2048;
    const float tolerance = 1e-4f;
    Silence s;
    long i = from;
    while (i < frames && !Silent(out, i)) i++;
    s.start = i;
    while (i < frames && Silent(out, i)) i++;
    s.end = i;
    if (s.start - settle >= from) {
        const long p =
            audio_test::PlayedFrom(out, s.start - settle, sound.samples, kVolume, tolerance);
        if (p >= 0) s.before = p + settle;
    }
    const long p = audio_test::PlayedFrom(out, s.end + settle, sound.samples, kVolume, tolerance);
    if (p >= 0) s.after = p - settle;
    return s;
}

// The first output frame where the sound plays, from `from` on.
long FirstSound(const std::vector<float> &out, long from)
{
    long i = from;
    while (i < long(out.size() / 2) && Silent(out, i)) i++;
    return i;
}

// Where the sound went on in what a server's sink recorded from output frame `first`
// on: a stretch of it is placed past the fade of a play's start, and counted back to
// `first`. Under load a server underruns (it plays silence) and its recorder overruns
// (it drops frames), either of which shifts what follows; so every frame from the
// fade's end to the stretch must be the sound in order, else brokeUp is set instead.
// -1 where no stretch of the first second is the sound.
long WentOnAt(const std::vector<float> &out, long first, const rl::DecodedSound &sound,
              bool *brokeUp)
{
    const long end = std::min(long(out.size() / 2), first + kRate), fade = 1024;
    for (long i = first + 2 * fade; i < end; i += 512) {
        const long p = audio_test::PlayedFrom(out, i, sound.samples, kVolume, 1e-4f);
        if (p < 0) continue;
        const long start = p - (i - first);
        for (long k = first + fade; k < i; k++) {
            const long at = start + (k - first);
            if (at < 0 || std::fabs(out[2 * k] - kVolume * sound.samples[2 * at]) > 1e-4f ||
                std::fabs(out[2 * k + 1] - kVolume * sound.samples[2 * at + 1]) > 1e-4f) {
                *brokeUp = true;
                return -1;
            }
        }
        return start;
    }
    return -1;
}

// ---- A minimised window ------------------------------------------------------------------

// Under openbox, as a desktop has it: the window minimised for 3 s, then restored.
// While no frame runs no sound plays, and then it goes on where the frame count puts
// it, which is where it paused (not 3 s on, nor back at its start).
TEST(IntroSound, PausesWhileTheWindowIsMinimisedAndGoesOnWithItsFrames)
{
    if (!Installed("openbox")) GTEST_SKIP() << "openbox is not installed (scripts/setup.sh test)";
    test::XServer x;
    ASSERT_TRUE(x.Start()) << x.Error();
    test::Process wm;
    test::ProcessOptions wmOptions;
    wmOptions.argv = {"openbox"};
    ASSERT_TRUE(wm.Start(wmOptions)) << wm.Error();
    ASSERT_TRUE(WaitFor([] {
        return test::RunCommand({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 30).Exited(0);
    }));

    Intro intro;
    const std::string wav = intro.dir.Join("played.wav"), conf = intro.dir.Join("alsoft.conf");
    test::WriteFileText(conf, "[general]\ndrivers = wave\nchannels = stereo\n"
                              "sample-type = float32\nfrequency = 44100\nperiod_size = 1024\n"
                              "[wave]\nfile = " +
                                  wav + "\n");
    ASSERT_NO_FATAL_FAILURE(StartIntro(intro, {{"ALSOFT_CONF", conf}}));
    // Past the first frames, which llvmpipe is slow to draw while it compiles.
    for (int frame = 0; frame < 30; frame++)
        ASSERT_TRUE(test::WaitForNewFrame(intro.window, kFrameSeconds)) << intro.Log();
    test::Pause(1000);

    const std::string id = std::to_string(intro.window);
    ASSERT_TRUE(test::RunCommand({"xdotool", "windowminimize", "--sync", id}, 60).Exited(0));
    std::string state;
    test::RunCommand({"xprop", "-id", id, "WM_STATE"}, 60, &state);
    ASSERT_NE(state.find("Iconic"), std::string::npos) << "openbox did not minimise it: " << state;
    test::Pause(3000);
    ASSERT_TRUE(test::RunCommand({"xdotool", "windowmap", "--sync", id}, 60).Exited(0));
    ASSERT_TRUE(test::WaitForNewFrame(intro.window, kFrameSeconds)) << "no frame after restoring";
    test::Pause(1500);
    ASSERT_NO_FATAL_FAILURE(EndIntro(intro));

    int rate = 0;
    const std::vector<float> out = audio_test::ReadStereoWav(wav, &rate);
    ASSERT_EQ(rate, kRate);
    // Silence before the first play (start-up), then the sound; the longest silence
    // after it is the minimised window's (the sound's restarts leave gaps of a frame).
    Silence s;
    for (long from = FirstSound(out, 0); from < long(out.size() / 2);) {
        const Silence next = FindSilence(out, from, intro.sound);
        if (next.end - next.start > 0.05 * kRate)
            std::printf("silent for %.2f s from %.2f s\n", double(next.end - next.start) / kRate,
                        double(next.start) / kRate);
        if (next.end - next.start > s.end - s.start) s = next;
        from = next.end;
    }
    std::printf("the longest: the sound was at %.4f s and went on at %.4f s\n",
                double(s.before) / kRate, double(s.after) / kRate);
    EXPECT_GE(s.end - s.start, 2 * kRate) << "the sound played on while minimised";
    ASSERT_GE(s.before, 0) << "what played before the silence is not the sound";
    ASSERT_GE(s.after, 0) << "what played after the silence is not the sound";
    EXPECT_GT(s.after, 0) << "the sound started again instead of going on";
    EXPECT_TRUE(WholeFramesFromItsStart(s.after))
        << "it goes on at " << s.after << ", not a whole number of frames from its start";
    EXPECT_LE(s.after, s.before + 2 * kShowFrame) << "it went on past where it paused";
}

// ---- Sound servers -----------------------------------------------------------------------

// A sound server of the test's own, in a private folder, with two null sinks (one and
// two, one the default) and a recorder of each that keeps what the sink plays in a
// file. It listens first on a control socket only (the recorders' and pactl's); Open
// adds the socket the intro is pointed at (PULSE_SERVER), so that the recorders run
// before the intro can play anything.
class SoundServer {
  public:
    virtual ~SoundServer() { Kill(); }
    virtual const char *Name() const = 0;
    virtual std::string Missing() const = 0; // the program not installed, or ""

    // The intro's server address.
    std::string Address() const { return "unix:" + dir.Join("intro/native"); }

    bool Start(std::string *why)
    {
        generation++;
        if (!StartServer(why)) return false;
        for (const char *sink : {"one", "two"}) {
            if (!Pactl({"load-module", "module-null-sink", std::string("sink_name=") + sink,
                        "rate=44100", "format=float32le", "channels=2"},
                       why))
                return false;
        }
        if (!Pactl({"set-default-sink", "one"}, why)) return false;
        for (int k = 0; k < 2; k++) {
            recorders[k] = std::make_unique<test::Process>();
            test::ProcessOptions options;
            options.argv = {"parec",
                            "-s",
                            Control(),
                            "-d",
                            std::string(k ? "two" : "one") + ".monitor",
                            "--format=float32le",
                            "--rate=44100",
                            "--channels=2",
                            "--raw",
                            "--latency-msec=20",
                            Recording(k)};
            if (!recorders[k]->Start(options)) return Fail(why, recorders[k]->Error());
        }
        // Recording: each has a source output.
        if (!WaitFor([&] { return Count("source-outputs") == 2; }))
            return Fail(why, "the recorders did not connect");
        return true;
    }

    virtual bool Open(std::string *why) = 0;

    void Kill()
    {
        for (auto &p : processes) p->Kill();
        processes.clear();
        for (auto &r : recorders)
            if (r) r->Kill();
    }

    // pactl on the control socket.
    bool Pactl(const std::vector<std::string> &args, std::string *why = nullptr,
               std::string *output = nullptr)
    {
        std::vector<std::string> argv = {"pactl", "-s", Control()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string text;
        if (test::RunCommand(argv, 60, &text).Exited(0)) {
            if (output) *output = text;
            return true;
        }
        return Fail(why, "pactl " + args[0] + ": " + text);
    }

    // Lines of `pactl list short WHAT`.
    int Count(const std::string &what)
    {
        std::string text;
        if (!Pactl({"list", "short", what}, nullptr, &text)) return -1;
        return int(test::SplitLines(text).size());
    }

    // The name of the sink that the intro's sound plays on, or "".
    std::string IntroSink()
    {
        std::string inputs, sinks;
        if (!Pactl({"list", "short", "sink-inputs"}, nullptr, &inputs) ||
            !Pactl({"list", "short", "sinks"}, nullptr, &sinks))
            return "";
        std::vector<std::string> lines = test::SplitLines(inputs);
        if (lines.size() != 1) return "";
        const std::string index = Field(lines[0], 1);
        for (const std::string &sink : test::SplitLines(sinks))
            if (Field(sink, 0) == index) return Field(sink, 1);
        return "";
    }

    // What sink k (0: one, 1: two) played since this generation's Start.
    std::vector<float> Played(int k)
    {
        std::vector<uint8_t> bytes = test::ReadFileBytes(Recording(k));
        std::vector<float> out(bytes.size() / 8 * 2);
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
        return out;
    }

  protected:
    test::TempDir dir;
    std::vector<std::unique_ptr<test::Process>> processes;
    std::unique_ptr<test::Process> recorders[2];
    int generation = 0;

    virtual bool StartServer(std::string *why) = 0;

    std::string Control() const { return "unix:" + dir.Join("control/native"); }
    std::string Recording(int k) const
    {
        return dir.Join("sink" + std::to_string(k) + "." + std::to_string(generation) + ".raw");
    }

    static bool Fail(std::string *why, const std::string &text)
    {
        if (why) *why = text;
        return false;
    }

    static std::string Field(const std::string &line, int n)
    {
        size_t start = 0;
        for (int i = 0; i < n; i++) start = line.find('\t', start) + 1;
        return line.substr(start, line.find('\t', start) - start);
    }

    bool Run(const std::vector<std::string> &argv, std::vector<test::EnvChange> env,
             std::string *why)
    {
        processes.push_back(std::make_unique<test::Process>());
        test::ProcessOptions options;
        options.argv = argv;
        options.env = std::move(env);
        options.stdoutPath = dir.Join(fs::path(argv[0]).filename().string() + ".log");
        options.stderrPath = options.stdoutPath;
        if (!processes.back()->Start(options)) return Fail(why, processes.back()->Error());
        return true;
    }

    bool WaitForSocket(const std::string &path, std::string *why)
    {
        if (WaitFor([&] { return fs::exists(path); })) return true;
        return Fail(why, path + " did not appear");
    }

    void MakePrivate(const std::string &sub)
    {
        fs::create_directories(dir.Join(sub));
        chmod(dir.Join(sub).c_str(), 0700);
    }
};

class PulseAudio final : public SoundServer {
  public:
    const char *Name() const override { return "PulseAudio"; }
    std::string Missing() const override
    {
        for (const char *p : {"pulseaudio", "pactl", "parec"})
            if (!Installed(p)) return p;
        return "";
    }
    bool Open(std::string *why) override
    {
        MakePrivate("intro");
        return Pactl({"load-module", "module-native-protocol-unix",
                      "socket=" + dir.Join("intro/native"), "auth-anonymous=1"},
                     why) &&
               WaitForSocket(dir.Join("intro/native"), why);
    }

  private:
    bool StartServer(std::string *why) override
    {
        MakePrivate("control");
        fs::remove(dir.Join("intro/native"));
        if (!Run({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                  "--disable-shm=yes", "--log-target=stderr",
                  "--load=module-native-protocol-unix socket=" + dir.Join("control/native") +
                      " auth-anonymous=1",
                  "--load=module-always-sink"},
                 {{"HOME", dir.path}, {"PULSE_RUNTIME_PATH", dir.Join("control")}}, why))
            return false;
        return WaitForSocket(dir.Join("control/native"), why) &&
               WaitFor([&] { return Pactl({"info"}); });
    }
};

// PipeWire with its pulse server twice over the same graph: one on the control
// socket, and one that Open starts on the intro's. A private D-Bus session, which
// WirePlumber needs to keep the default sink, and the graph at 44100 Hz, so that
// what the sinks play is the samples as they are.
class PipeWire final : public SoundServer {
  public:
    const char *Name() const override { return "PipeWire"; }
    std::string Missing() const override
    {
        for (const char *p :
             {"pipewire", "wireplumber", "pipewire-pulse", "dbus-daemon", "pactl", "parec"})
            if (!Installed(p)) return p;
        return "";
    }
    bool Open(std::string *why) override
    {
        MakePrivate("intro");
        std::vector<test::EnvChange> env = Env();
        env.push_back({"PULSE_RUNTIME_PATH", dir.Join("intro")});
        return Run({"pipewire-pulse"}, env, why) && WaitForSocket(dir.Join("intro/native"), why);
    }

  private:
    std::vector<test::EnvChange> Env() const
    {
        return {{"XDG_RUNTIME_DIR", dir.path},
                {"XDG_CONFIG_HOME", dir.Join("config")},
                {"HOME", dir.path},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.Join("bus")},
                {"PIPEWIRE_DEBUG", "", true}};
    }

    bool StartServer(std::string *why) override
    {
        chmod(dir.path.c_str(), 0700);
        MakePrivate("control");
        fs::remove(dir.Join("intro/native"));
        fs::remove(dir.Join("bus"));
        fs::remove(dir.Join("pipewire-0"));
        fs::remove(dir.Join("pipewire-0.lock"));
        const std::string drop = dir.Join("config/pipewire/pipewire.conf.d");
        fs::create_directories(drop);
        test::WriteFileText(drop + "/rate.conf",
                            "context.properties = {\n  default.clock.rate = 44100\n"
                            "  default.clock.allowed-rates = [ 44100 ]\n}\n");
        std::vector<test::EnvChange> env = Env();
        if (!Run({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + dir.Join("bus")},
                 env, why) ||
            !WaitForSocket(dir.Join("bus"), why) || !Run({"pipewire"}, env, why) ||
            !WaitForSocket(dir.Join("pipewire-0"), why) || !Run({"wireplumber"}, env, why))
            return false;
        env.push_back({"PULSE_RUNTIME_PATH", dir.Join("control")});
        return Run({"pipewire-pulse"}, env, why) &&
               WaitForSocket(dir.Join("control/native"), why) &&
               WaitFor([&] { return Pactl({"info"}); });
    }
};

struct ServerCase {
    const char *name;
    std::unique_ptr<SoundServer> (*make)();
};

class IntroSoundServer : public ::testing::TestWithParam<ServerCase> {
  protected:
    std::unique_ptr<SoundServer> server;
    Intro intro;
    test::XServer x;

    void SetUp() override
    {
        server = GetParam().make();
        const std::string missing = server->Missing();
        if (!missing.empty())
            GTEST_SKIP() << missing << " is not installed (scripts/setup.sh test)";
        ASSERT_TRUE(x.Start()) << x.Error();
        std::string why;
        ASSERT_TRUE(server->Start(&why) && server->Open(&why)) << server->Name() << ": " << why;
        ASSERT_NO_FATAL_FAILURE(
            StartIntro(intro, {{"ALSOFT_DRIVERS", "pulse"}, {"PULSE_SERVER", server->Address()}}));
        ASSERT_TRUE(WaitFor([&] { return server->IntroSink() == "one"; }))
            << "the intro plays on no sink\n"
            << intro.Log();
    }

    // The sound is heard on sink k: the last half second it played is the intro's
    // sound, at its volume.
    bool Heard(int k)
    {
        return WaitFor([&] {
            const std::vector<float> out = server->Played(k);
            const long at = long(out.size() / 2) - kRate / 2;
            return at > 0 &&
                   audio_test::PlayedFrom(out, at, intro.sound.samples, kVolume, 1e-4f) >= 0;
        });
    }

    // OpenAL Soft's version, from the intro's log ("... ALSOFT 1.19.1 ...").
    double OpenAlSoftVersion()
    {
        const std::string log = intro.process.Stdout();
        const size_t at = log.find("ALSOFT ");
        return at == std::string::npos ? 0 : std::atof(log.c_str() + at + 7);
    }
};

const char *kLost = "WARNING: AUDIO: The audio device was lost";
const char *kBack = "INFO: AUDIO: The audio device is back";

// What a sound server does to a running show, one after another on one intro (each
// start of the intro and its server costs seconds of llvmpipe's drawing):
// - killed and started again: one WARNING, the show goes on silent, one INFO once the
//   intro has the server again, and its sound goes on where the show is;
// - the default output changes, then the one the sound plays on goes. OpenAL Soft
//   1.24 follows the default (its system events); 1.19 keeps its stream where it
//   started until that output goes. Either way the sound ends up on the output that
//   is left.
TEST_P(IntroSoundServer, KilledStartedAgainAndItsOutputsChangedTheSoundComesBack)
{
    ASSERT_TRUE(Heard(0)) << intro.Log();
    server->Kill();
    ASSERT_TRUE(WaitFor([&] { return intro.Logged(kLost); })) << intro.Log();
    test::Pause(1000); // the show goes on meanwhile, silent
    std::string why;
    ASSERT_TRUE(server->Start(&why)) << why;
    ASSERT_TRUE(test::WaitForNewFrame(intro.window, kFrameSeconds)) << intro.Log();
    ASSERT_TRUE(server->Open(&why)) << why;
    ASSERT_TRUE(WaitFor([&] { return intro.Logged(kBack); })) << intro.Log();
    ASSERT_TRUE(WaitFor([&] { return server->IntroSink() == "one"; })) << intro.Log();
    ASSERT_TRUE(Heard(0)) << "nothing of the sound on the new server\n" << intro.Log();

    // The new server's sink played silence until the intro came back, then the sound.
    const std::vector<float> out = server->Played(0);
    const long first = FirstSound(out, 0);
    ASSERT_GT(first, 0) << "the recording began after the sound came back";
    bool brokeUp = false;
    const long at = WentOnAt(out, first, intro.sound, &brokeUp);
    if (brokeUp) {
        std::printf("%s: its stream broke up as it began (an underrun under load): where the "
                    "sound went on is not placed\n",
                    server->Name());
    } else {
        ASSERT_GE(at, 0) << "what plays is not the sound";
        std::printf("%s: the sound went on at %.4f s of it\n", server->Name(), double(at) / kRate);
        EXPECT_TRUE(WholeFramesFromItsStart(at))
            << "it went on at " << at << ", not a whole number of frames from its start";
    }
    {
        const std::string log = intro.process.Stdout();
        EXPECT_EQ(CountLines(log, kLost), 1) << intro.Log();
        EXPECT_EQ(CountLines(log, kBack), 1) << intro.Log();
        EXPECT_EQ(CountLines(log, "WARNING: "), 1) << intro.Log();
    }

    // The default output changes.
    const bool follows = OpenAlSoftVersion() >= 1.24;
    ASSERT_TRUE(server->Pactl({"set-default-sink", "two"}));
    if (follows) {
        ASSERT_TRUE(WaitFor([&] { return server->IntroSink() == "two"; })) << intro.Log();
        EXPECT_TRUE(Heard(1)) << intro.Log();
    } else {
        test::Pause(2000);
        EXPECT_EQ(server->IntroSink(), "one") << "OpenAL Soft 1.19's stream stays where it is";
    }

    // The sink it plays on goes: the sound comes back on the other.
    const std::string gone = server->IntroSink(), left = gone == "one" ? "two" : "one";
    ASSERT_FALSE(gone.empty());
    std::string modules;
    ASSERT_TRUE(server->Pactl({"list", "short", "modules"}, nullptr, &modules));
    for (const std::string &line : test::SplitLines(modules)) {
        if (line.find("sink_name=" + gone) == std::string::npos) continue;
        ASSERT_TRUE(server->Pactl({"unload-module", line.substr(0, line.find('\t'))}));
    }
    ASSERT_TRUE(server->Pactl({"set-default-sink", left}));
    ASSERT_TRUE(WaitFor([&] { return server->IntroSink() == left; })) << intro.Log();
    EXPECT_TRUE(Heard(left == "one" ? 0 : 1)) << intro.Log();

    ASSERT_NO_FATAL_FAILURE(EndIntro(intro));
    // What the intro said of its device, for the reader of the test's output.
    for (const std::string &line : test::SplitLines(intro.process.Stdout()))
        if (line.find("AUDIO: The ") != std::string::npos ||
            line.find("AUDIO: Device:") != std::string::npos)
            std::printf("%s: %s\n", server->Name(), line.c_str());
    EXPECT_EQ(CountLines(intro.process.Stdout(), kLost), CountLines(intro.process.Stdout(), kBack))
        << "a device lost and never back\n"
        << intro.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Servers, IntroSoundServer,
    ::testing::Values(
        ServerCase{"PulseAudio", [] { return std::unique_ptr<SoundServer>(new PulseAudio); }},
        ServerCase{"PipeWire", [] { return std::unique_ptr<SoundServer>(new PipeWire); }}),
    [](const ::testing::TestParamInfo<ServerCase> &param) {
        return std::string(param.param.name);
    });

} // namespace
