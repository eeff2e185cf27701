# sound-device.sh - is there a sound device? One rule for every script that starts
# the intro: scripts/run.sh, scripts/with-wine.sh and the package's launcher source
# this file (the package ships it as /usr/lib/kob-invitation/sound-device.sh).
# POSIX sh, so that the launcher's /bin/sh can read it.
#
# OpenAL Soft does not fall back to silence by itself: with no sound card and no
# sound server the intro would stop at start-up. Wine's sound fails the same way.

# Where ALSA's device nodes are (a test points this elsewhere after sourcing).
sound_alsa_devices=/dev/snd

# True when there is a sound output to open: a sound server (PULSE_SERVER, or a
# PulseAudio or PipeWire socket in XDG_RUNTIME_DIR), or an ALSA playback device
# that this user may open (a /dev/snd holding only the sequencer and the timer, as
# containers often have, is none).
sound_device_found() {
  [ -n "${PULSE_SERVER-}" ] && return 0
  if [ -n "${XDG_RUNTIME_DIR-}" ]; then
    [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && return 0
    [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && return 0
  fi
  for sound_node in "$sound_alsa_devices"/pcmC*D*p; do
    [ -e "$sound_node" ] && [ -w "$sound_node" ] && return 0
  done
  return 1
}

# For the intro itself (OpenAL Soft): unless the caller chose a driver
# (ALSOFT_DRIVERS), and there is no sound device, the sound goes to OpenAL Soft's
# null output, which keeps time as a device would. NAME heads the line saying so.
#   sound_null_output_unless_device NAME
sound_null_output_unless_device() {
  if [ -z "${ALSOFT_DRIVERS-}" ] && ! sound_device_found; then
    echo "$1: no sound device found; the show runs without sound"
    ALSOFT_DRIVERS=null
    export ALSOFT_DRIVERS
  fi
}
