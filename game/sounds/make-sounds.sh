#!/bin/sh
# Makes the demo game's sounds into the folder given: short effects as 16-bit
# mono WAV and the music as a stereo MP3, all at 44100 samples per second,
# the rate the game's output runs at (the mixer does not resample). Noise is
# seeded (-R), so every build makes the same files.
set -eu
out=$1
mkdir -p "$out"
fx() {
    name=$1
    shift
    sox -R -q -n -r 44100 -c 1 -b 16 "$out/$name.wav" "$@"
}

# A dull knock: low noise with a falling tone under it, gone in 150 ms.
fx impact synth 0.15 brownnoise synth 0.15 sine mix 160-60 lowpass 900 fade q 0.002 0.15 0.12 gain -n -3
# Something breaking: a bright crack that rings down.
fx destroy synth 0.4 whitenoise lowpass 4000 highpass 300 fade q 0.001 0.4 0.36 gain -n -4
# The sling letting go: a rising swish.
fx throw synth 0.35 pinknoise bandpass 1200 1.5q fade h 0.08 0.35 0.2 gain -n -9
# Loops for rolling circles, one second each: wood knocks softly, rock
# rumbles deep, light things rattle.
fx wood_rolling synth 1 brownnoise lowpass 350 tremolo 9 60 gain -n -12
fx rock_rolling synth 1 brownnoise lowpass 160 tremolo 5 40 gain -n -10
fx light_rolling synth 1 pinknoise bandpass 2500 2q tremolo 14 70 gain -n -16

# Music: a plucked tune over a slow bass, looped on track 0.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
i=0
for note in C4 E4 G4 E4 A3 C4 E4 C4 F3 A3 C4 A3 G3 B3 D4 G4; do
    sox -q -n -r 44100 -c 2 -b 16 "$tmp/n$(printf %02d $i).wav" synth 0.3 pluck "$note" fade q 0.005 0.3 0.1
    i=$((i + 1))
done
sox -q "$tmp"/n*.wav "$tmp/tune.wav"
i=0
for note in C2 A1 F1 G1; do
    sox -q -n -r 44100 -c 2 -b 16 "$tmp/b$i.wav" synth 1.2 sine "$note" fade q 0.05 1.2 0.2
    i=$((i + 1))
done
sox -q "$tmp"/b*.wav "$tmp/bass.wav"
sox -q -m -v 0.8 "$tmp/tune.wav" -v 0.3 "$tmp/bass.wav" "$tmp/music.wav" gain -n -6
lame --quiet -b 128 --resample 44.1 "$tmp/music.wav" "$out/music.mp3"
