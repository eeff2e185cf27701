#!/bin/sh
# kob-invitation: starts the KOB Community Challenge 2021 Invitation.
# The intro reads gfx/ and sfx/ from its working directory, and F12 and Ctrl+F12
# write into it. So it runs in a folder of the user's own (KOB_INVITATION_DIR, or
# kob-invitation in the pictures folder), where gfx and sfx link to the installed
# assets, and the screenshots land there. Where that folder cannot be made or
# written (a read-only home on a live system or a kiosk), it says so and runs the
# show anyway, from the installed assets' own folder, where F12 cannot save and says
# so in the show's log.
set -eu

version='@VERSION@'
assets=/usr/share/kob-invitation
libdir=/usr/lib/kob-invitation
program="$libdir/intro"
name=kob-invitation

case "${1-}" in
'') ;;
-h | --help)
  cat <<USAGE
Usage: $name [--help | --version]
Starts the KOB Community Challenge 2021 Invitation, a self-running audiovisual
intro in a 720 x 480 window. Escape or the close button ends it. F12 saves a
screenshot and Ctrl+F12 starts and stops an animated GIF recording, both into
\$KOB_INVITATION_DIR, or else kob-invitation in your pictures folder
(~/Pictures/kob-invitation).
USAGE
  exit 0
  ;;
--version)
  echo "$name $version"
  exit 0
  ;;
*)
  echo "$name: unknown option '$1'" >&2
  echo "Try '$name --help' for more information." >&2
  exit 2
  ;;
esac

# The pictures folder as xdg-user-dir names it, which answers the home folder
# itself when none is set.
pictures_folder() {
  folder=""
  if command -v xdg-user-dir >/dev/null 2>&1; then
    folder="$(xdg-user-dir PICTURES 2>/dev/null || true)"
  fi
  if [ -z "$folder" ] || [ "$folder" = "$HOME" ]; then
    folder="$HOME/Pictures"
  fi
  printf '%s\n' "$folder"
}

if [ -n "${KOB_INVITATION_DIR-}" ]; then
  folder="$KOB_INVITATION_DIR"
elif [ -n "${HOME-}" ]; then
  folder="$(pictures_folder)/$name"
else
  echo "$name: HOME is not set; set KOB_INVITATION_DIR to the folder for screenshots" >&2
  exit 1
fi
if mkdir -p "$folder" 2>/dev/null && [ -w "$folder" ]; then
  for kind in gfx sfx; do
    # A link (or nothing) is pointed at the installed assets; a real folder of that
    # name is the user's own and is used as it is.
    if [ -L "$folder/$kind" ] || [ ! -e "$folder/$kind" ]; then
      ln -sfn "$assets/$kind" "$folder/$kind"
    else
      echo "$name: using your own $kind/ in $folder"
    fi
  done
else
  echo "$name: cannot write to the folder $folder; set KOB_INVITATION_DIR to another" >&2
  folder="$assets"
fi

# With no sound card and no sound server the show runs without sound
# (sound-device.sh, shared with the project's own scripts).
. "$libdir/sound-device.sh"
sound_null_output_unless_device "$name"

cd "$folder"
if [ -w . ]; then
  echo "$name: F12 saves screenshots, Ctrl+F12 GIF recordings, in $folder"
else
  echo "$name: the show runs anyway, from $folder, where F12 and Ctrl+F12 cannot save" >&2
fi
exec "$program"
