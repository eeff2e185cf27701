// audio_device_rule_test.cpp - scripts/sound-device.sh, the one rule by which the
// scripts that start the intro decide whether there is a sound device, on a table of
// machines made of folders: ALSA's device nodes, the sound servers' sockets in
// XDG_RUNTIME_DIR, and the variables a caller may set. Run in the launcher's /bin/sh
// and in bash, the shell of the project's scripts.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "process.h"
#include "test_support.h"

namespace {

// A listening Unix socket at path, as a sound server leaves in its runtime folder.
void MakeSocket(const std::string &path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path) << path;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0) << path;
    close(fd); // the socket file stays, which is all the rule looks at
}

struct Machine {
    const char *what;
    std::vector<std::string> alsaNodes;    // files in the device folder; none: no folder
    std::vector<std::string> runtimeSocks; // sockets under XDG_RUNTIME_DIR
    std::vector<test::EnvChange> env;      // over ALSOFT_DRIVERS, PULSE_SERVER unset
    const char *drivers;                   // ALSOFT_DRIVERS afterwards ("" unset)
};

TEST(AudioDeviceRule, NullOutputOnlyWithoutDeviceOrCallersChoice)
{
    const Machine machines[] = {
        {"nothing at all", {}, {}, {}, "null"},
        {"ALSA nodes without a playback PCM",
         {"seq", "timer", "controlC0", "pcmC0D0c"},
         {},
         {},
         "null"},
        {"an ALSA playback PCM", {"controlC0", "pcmC0D0p"}, {}, {}, ""},
        {"a second card's playback PCM", {"pcmC0D0c", "pcmC1D3p"}, {}, {}, ""},
        {"a PulseAudio socket", {}, {"pulse/native"}, {}, ""},
        {"a PipeWire socket", {}, {"pipewire-0"}, {}, ""},
        {"a socket's name that is no server's", {}, {"pulse/other"}, {}, "null"},
        {"a PulseAudio server named by PULSE_SERVER",
         {},
         {},
         {{"PULSE_SERVER", "tcp:localhost"}},
         ""},
        {"a driver the caller chose", {}, {}, {{"ALSOFT_DRIVERS", "pulse"}}, "pulse"},
        {"a driver the caller chose, with a device",
         {"pcmC0D0p"},
         {},
         {{"ALSOFT_DRIVERS", "alsa"}},
         "alsa"},
    };
    const std::string script = test::SourcePath("scripts/sound-device.sh");
    // $1 is the device folder; prints what the rule said and what it left.
    const std::string probe = ". \"" + script +
                              "\"\nsound_alsa_devices=\"$1\"\n"
                              "sound_null_output_unless_device probe\n"
                              "echo \"drivers=${ALSOFT_DRIVERS-}\"\n";
    for (const char *shell : {"/bin/sh", "bash"}) {
        for (const Machine &m : machines) {
            SCOPED_TRACE(std::string(shell) + ": " + m.what);
            test::TempDir dir;
            const std::string devices = dir.Join("snd"), runtime = dir.Join("run");
            ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
            ASSERT_EQ(mkdir((runtime + "/pulse").c_str(), 0700), 0);
            if (!m.alsaNodes.empty()) ASSERT_EQ(mkdir(devices.c_str(), 0755), 0);
            for (const std::string &node : m.alsaNodes)
                test::WriteFileText(devices + "/" + node, "");
            for (const std::string &sock : m.runtimeSocks) MakeSocket(runtime + "/" + sock);

            test::ProcessOptions opts;
            opts.argv = {shell, "-c", probe, "probe", devices};
            opts.env = {{"ALSOFT_DRIVERS", "", true},
                        {"PULSE_SERVER", "", true},
                        {"XDG_RUNTIME_DIR", runtime}};
            for (const test::EnvChange &change : m.env) opts.env.push_back(change);
            test::Process p;
            ASSERT_TRUE(p.Start(opts)) << p.Error();
            ASSERT_TRUE(p.Wait(60).Exited(0)) << p.Stdout() << p.Stderr();

            const bool muted = std::string(m.drivers) == "null";
            std::string expected =
                muted ? "probe: no sound device found; the show runs without sound\n" : "";
            expected += "drivers=" + std::string(m.drivers) + "\n";
            EXPECT_EQ(p.Stdout(), expected);
            EXPECT_EQ(p.Stderr(), "");
        }
    }
}

} // namespace
