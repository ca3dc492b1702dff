#!/bin/sh
# Makes the demo game's sounds into the folder given: short effects as 16-bit
# mono WAV and the music as a stereo MP3, all at 44100 samples per second,
# the rate the game's output runs at (the mixer does not resample). Noise is
# seeded (-R), so every build makes the same files.
set -eu
out=$1
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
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

# Impacts by material: wood knocks hollow, stone thuds low, glass clinks.
fx impact_wood synth 0.18 brownnoise synth 0.18 sine mix 260-140 bandpass 700 1q fade q 0.001 0.18 0.15 gain -n -4
fx impact_stone synth 0.25 brownnoise synth 0.25 sine mix 110-55 lowpass 400 fade q 0.001 0.25 0.22 gain -n -3
fx impact_glass synth 0.25 sine 2350 synth 0.25 sine mix 3530 fade q 0.001 0.25 0.24 gain -n -8
# Breaking by material: wood splinters with a rattle, stone crumbles, glass
# shatters into bright noise with a few rings in it.
fx break_wood synth 0.5 whitenoise bandpass 1400 1.2q tremolo 28 80 fade q 0.002 0.5 0.4 gain -n -4
fx break_stone synth 0.7 brownnoise lowpass 600 tremolo 17 70 fade q 0.005 0.7 0.6 gain -n -3
fx break_glass synth 0.6 whitenoise gain -6 highpass 2800 synth 0.6 sine amod 3100 fade q 0.001 0.6 0.55 gain -n -5
# Pigs: a short grunt when hit, a pop when one is gone.
fx pig_hit synth 0.28 sawtooth 260-180 lowpass 900 tremolo 22 60 fade q 0.01 0.28 0.1 gain -n -6
fx pig_pop synth 0.16 sine 700-110 synth 0.16 pinknoise mix fade q 0.001 0.16 0.12 gain -n -3
# A bird landing on something: a soft thump with a squeak on top.
fx bird_hit synth 0.14 brownnoise synth 0.14 sine mix 950-520 lowpass 2500 fade q 0.002 0.14 0.1 gain -n -6
# The blue bird splitting: a quick bright warble; the yellow one speeding up:
# a rising whoosh.
fx split synth 0.22 sine 900-1900 tremolo 30 60 fade q 0.005 0.22 0.08 gain -n -8
fx boost synth 0.45 sawtooth 180-900 lowpass 1800 synth 0.45 pinknoise mix fade q 0.02 0.45 0.15 gain -n -8
# Interface: a button click, a star appearing, the sling creaking as it is pulled.
fx click synth 0.035 sine 1700 fade q 0.001 0.035 0.03 gain -n -10
fx star synth 0.55 sine 1568 synth 0.55 sine mix 2352 fade q 0.002 0.55 0.5 gain -n -7
fx stretch synth 0.5 sawtooth 110-170 lowpass 700 tremolo 38 90 fade q 0.05 0.5 0.1 gain -n -12
# The end of a level: a rising plucked fanfare when won, a falling sigh when
# lost. Each note is its own effects chain, so the level is set on the whole
# afterwards.
sox -q -n -r 44100 -c 1 -b 16 "$tmp/win.wav" \
    synth 0.12 pluck C5 : synth 0.12 pluck E5 : synth 0.12 pluck G5 : synth 0.6 pluck C6 fade q 0.002 0.6 0.5
sox -q "$tmp/win.wav" "$out/win.wav" gain -n -4
sox -q -n -r 44100 -c 1 -b 16 "$tmp/lose.wav" \
    synth 0.3 sawtooth G3 : synth 0.3 sawtooth F#3 : synth 0.3 sawtooth F3 : \
    synth 0.8 sawtooth E3 tremolo 6 40 fade q 0.01 0.8 0.6
sox -q "$tmp/lose.wav" "$out/lose.wav" lowpass 900 gain -n -8

# Music: a plucked tune over a slow bass, looped on track 0.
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

# The menu and level music: our own tunes, each a melody, a bass line and
# soft chords, as many whole bars as end on the chord they begin with, so
# they loop without a seam. Lengths are in milliseconds, so that the shell
# does the sums. voice FILE STEP VOICE NOTE... writes one line,
# each note STEP ms long (a "-" rests, a "=" holds the note before
# one step longer), in one of the voices below.
sec() {
    printf "%d.%03d" $(($1 / 1000)) $(($1 % 1000))
}
voice() {
    file=$1 step=$2 kind=$3
    shift 3
    set -- "$@" end
    chains=""
    prev=""
    len=0
    for n in "$@"; do
        if [ "$n" = "=" ]; then
            len=$((len + 1))
            continue
        fi
        if [ -n "$prev" ]; then
            d=$(sec $((step * len)))
            case $prev in
                -) chains="$chains synth $d sine 20 vol 0 :" ;;
                *) case $kind in
                       lead) chains="$chains synth $d pluck $prev fade q 0.004 $d $(sec $((step * len * 6 / 10))) :" ;;
                       bass) chains="$chains synth $d pluck $prev lowpass 600 fade q 0.01 $d $(sec $((step * len * 4 / 10))) :" ;;
                   esac ;;
            esac
        fi
        prev=$n
        len=1
    done
    # shellcheck disable=SC2086
    sox -q -n -r 44100 -c 1 -b 16 "$file" ${chains% :}
}
# chords FILE BAR CHORD... : a soft pad of BAR ms for each chord, its
# three notes joined by commas ("C4,E4,G4").
chords() {
    file=$1 bar=$(sec $2)
    shift 2
    chains=""
    for c in "$@"; do
        n1=${c%%,*} rest=${c#*,}
        n2=${rest%%,*} n3=${rest#*,}
        chains="$chains synth $bar sine $n1 synth $bar sine mix $n2 synth $bar sine mix $n3 tremolo 3 30"
        chains="$chains fade q 0.15 $bar 0.3 :"
    done
    # shellcheck disable=SC2086
    sox -q -n -r 44100 -c 1 -b 16 "$file" ${chains% :}
}
# beat FILE STEP PATTERN: a drum line, "k" a kick, "h" a hat, "-" nothing, per step of STEP ms.
beat() {
    file=$1 step=$(sec $2) tail=$(sec $(($2 - 10))) pattern=$3
    chains=""
    while [ -n "$pattern" ]; do
        c=${pattern%"${pattern#?}"}
        pattern=${pattern#?}
        case $c in
            k) chains="$chains synth $step sine 130-45 fade q 0.002 $step $step :" ;;
            h) chains="$chains synth $step whitenoise gain -6 highpass 7000 fade q 0.001 $step $tail gain -14 :" ;;
            *) chains="$chains synth $step sine 20 vol 0 :" ;;
        esac
    done
    # shellcheck disable=SC2086
    sox -R -q -n -r 44100 -c 1 -b 16 "$file" ${chains% :}
}
# Mixes the lines (-v VOLUME FILE each) and writes the mix to both channels
# of a stereo MP3, the left a shade louder.
mixdown() {
    name=$1
    shift
    sox -q -m "$@" "$tmp/$name.wav" gain -n -3
    sox -q "$tmp/$name.wav" -c 2 "$tmp/$name-stereo.wav" remix 1v0.9 1v0.8
    lame --quiet -b 128 --resample 44.1 "$tmp/$name-stereo.wav" "$out/$name.mp3"
}

# Menu: C major at 100 beats a minute, twelve bars of C Am F G.
e=300
voice "$tmp/menu-lead.wav" $e lead \
    E5 - G5 E5 C5 - D5 E5   C5 - A4 - C5 E5 D5 C5   A4 - C5 F5 E5 - C5 A4   B4 - D5 G5 F5 E5 D5 - \
    E5 G5 C6 = G5 E5 G5 -   A5 = G5 E5 C5 = E5 -    F5 = A5 F5 C5 - A4 C5   D5 = G4 B4 D5 = G5 - \
    C5 E5 G5 E5 C5 E5 G5 C6 A5 = E5 = C5 = A4 -     F4 A4 C5 F5 E5 = D5 C5  B4 = D5 = G4 = = -
menu_bass="C3 = G2 = C3 = G2 = A2 = E2 = A2 = E2 = F2 = C3 = F2 = C3 = G2 = D3 = G2 = D3 ="
# shellcheck disable=SC2086
voice "$tmp/menu-bass.wav" $e bass $menu_bass $menu_bass $menu_bass
C=C4,E4,G4 Am=A3,C4,E4 F=F3,A3,C4 G=G3,B3,D4
chords "$tmp/menu-pad.wav" 2400 $C $Am $F $G $C $Am $F $G $C $Am $F $G
mixdown music_menu -v 0.45 "$tmp/menu-lead.wav" -v 0.3 "$tmp/menu-bass.wav" -v 0.12 "$tmp/menu-pad.wav"

# Level: A minor at 136 beats a minute with a drum line, sixteen bars of Am F C G.
e=220
voice "$tmp/level-lead.wav" $e lead \
    A4 - C5 E5 A5 = G5 E5   F5 = E5 C5 A4 = C5 -   G4 - C5 E5 G5 = E5 C5   D5 = B4 G4 B4 D5 G5 - \
    A5 G5 E5 - A5 G5 E5 -   F5 E5 C5 - F5 E5 C5 -  E5 = G5 = C6 = G5 E5    D5 = = B4 D5 = G5 - \
    A4 A4 C5 A4 E5 = D5 C5  A4 = F4 A4 C5 = F5 -   E5 D5 C5 - G4 = C5 -    B4 = D5 = G5 F5 E5 D5 \
    C5 = E5 = A5 = E5 C5    F5 = C5 = A4 = C5 -    G5 = E5 = C5 = E5 -     D5 = B4 = G4 = B4 -
level_bass="A2 A2 A2 A2 A2 A2 E2 G2 F2 F2 F2 F2 F2 F2 C3 A2 C3 C3 C3 C3 C3 C3 G2 E2 G2 G2 G2 G2 G2 G2 B2 D3"
# shellcheck disable=SC2086
voice "$tmp/level-bass.wav" $e bass $level_bass $level_bass $level_bass $level_bass
chords "$tmp/level-pad.wav" 1760 $Am $F $C $G $Am $F $C $G $Am $F $C $G $Am $F $C $G
bars=k-h-k-h-k-h-khkh
beat "$tmp/level-beat.wav" $e $bars$bars$bars$bars$bars$bars$bars$bars
mixdown music_level -v 0.4 "$tmp/level-lead.wav" -v 0.35 "$tmp/level-bass.wav" -v 0.1 "$tmp/level-pad.wav" \
    -v 0.25 "$tmp/level-beat.wav"
