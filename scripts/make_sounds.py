#!/usr/bin/env python3
"""Writes the athan sounds of the prayer reminders, our own synthesis:

  python3 scripts/make_sounds.py [output dir]   (default assets/sounds/azan)
  python3 scripts/make_sounds.py --alarms [output dir]   (default assets/sounds/alarm)

Each file is a melodic, voice-like call in a Hijaz-like scale: a sung line
of long held notes with gliding ornaments, vibrato that sets in after each
attack, a harmonic spectrum shaped by two vowel formants, breath noise, and
a soft reverb. 22050 Hz, mono, 16-bit PCM. Python standard library only;
the output is the same from run to run.
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050

# Hijaz-like scale on D: D Eb F# G A Bb C D Eb F# G (semitones above D).
SCALE = [0, 1, 4, 5, 7, 8, 10, 12, 13, 16, 17]
BASE_HZ = 146.83  # D3

# Each melody: phrases of (scale degree, beats) notes; a rest is None.
# One beat is BEAT seconds; phrases are separated by breaths.
MELODIES = {
    # The full call: rising to the fifth, lingering on the second.
    "azan": (0.42, [
        [(0, 2), (1, 1), (2, 3), (1, 1), (0, 4)],
        [(2, 1), (3, 1), (4, 4), (3, 1), (2, 1), (1, 2), (0, 3)],
        [(4, 2), (5, 1), (4, 1), (3, 2), (2, 1), (1, 1), (2, 4)],
        [(0, 1), (1, 1), (2, 2), (1, 1), (0, 5)],
    ]),
    # A lighter call that climbs higher in its second half.
    "azan_1": (0.36, [
        [(2, 2), (3, 1), (4, 3), (3, 1), (2, 3)],
        [(4, 1), (5, 1), (6, 1), (7, 4), (6, 1), (5, 2), (4, 3)],
        [(7, 2), (6, 1), (5, 1), (4, 2), (3, 1), (2, 4)],
        [(1, 1), (2, 2), (1, 1), (0, 6)],
    ]),
    # Dawn: slow and low, long ornamented holds.
    "azan_fajr": (0.52, [
        [(0, 3), (1, 1), (0, 1), (2, 4)],
        [(2, 1), (3, 2), (2, 1), (1, 1), (2, 4)],
        [(3, 1), (4, 5), (3, 1), (2, 2)],
        [(1, 2), (2, 1), (1, 1), (0, 6)],
    ]),
    # Wide leaps in the upper octave, a long final descent.
    "azan_madina": (0.40, [
        [(4, 2), (7, 4), (6, 1), (7, 1), (8, 3)],
        [(7, 1), (6, 1), (5, 2), (4, 4)],
        [(4, 1), (5, 1), (7, 2), (9, 3), (8, 1), (7, 2), (6, 1), (5, 2)],
        [(4, 1), (3, 1), (2, 1), (1, 2), (0, 6)],
    ]),
    # The five shorter calls of the settings' sound list (sound 5 to 9).
    # Stepwise, rocking between the third and the fifth.
    "sound1": (0.34, [
        [(2, 2), (3, 1), (4, 3), (3, 1), (4, 1), (2, 3)],
        [(4, 1), (3, 1), (2, 1), (1, 1), (2, 4)],
        [(0, 1), (2, 1), (4, 2), (3, 1), (2, 1), (1, 1), (0, 5)],
    ]),
    # Calm and low, hovering around the tonic.
    "sound2": (0.48, [
        [(0, 4), (1, 1), (0, 1), (1, 3)],
        [(2, 2), (1, 1), (0, 1), (1, 2), (0, 4)],
        [(1, 1), (2, 3), (1, 1), (0, 6)],
    ]),
    # Bright: starts high and falls by steps.
    "sound3": (0.32, [
        [(7, 3), (8, 1), (7, 1), (6, 2), (5, 3)],
        [(6, 1), (7, 2), (6, 1), (5, 1), (4, 4)],
        [(5, 1), (4, 1), (3, 1), (2, 2), (1, 1), (0, 5)],
    ]),
    # Leaps of a fifth answered by ornamented returns.
    "sound4": (0.40, [
        [(0, 2), (4, 3), (5, 1), (4, 1), (3, 2)],
        [(4, 2), (8, 3), (7, 1), (6, 1), (5, 2), (4, 3)],
        [(3, 1), (2, 1), (1, 1), (2, 1), (0, 5)],
    ]),
    # A long rise to the upper octave and a held close.
    "sound5": (0.44, [
        [(0, 1), (1, 1), (2, 1), (3, 1), (4, 2), (5, 1), (6, 1), (7, 4)],
        [(8, 1), (7, 1), (6, 2), (7, 1), (5, 3)],
        [(4, 2), (3, 1), (2, 1), (1, 2), (0, 6)],
    ]),
}

BREATH = 0.55  # seconds of silence between phrases


def note_hz(degree):
    return BASE_HZ * 2 ** (SCALE[degree] / 12.0)


def vowel_gain(freq):
    """Spectral envelope of an open vowel: formants near 730 and 1090 Hz,
    a weaker third near 2440 Hz, and a gentle roll-off."""
    def peak(f0, width):
        return math.exp(-((freq - f0) / width) ** 2)
    return (0.25 / (1 + freq / 900.0)
            + 1.0 * peak(730, 180) + 0.6 * peak(1090, 220) + 0.18 * peak(2440, 300))


def sing(melody_beat, phrases, seed):
    rng = random.Random(seed)
    # The pitch curve: a target frequency per sample, with glides.
    segments = []  # (start sample, length, from hz, to hz, note start)
    t = int(0.3 * RATE)
    notes = []
    for phrase in phrases:
        for degree, beats in phrase:
            length = int(beats * melody_beat * RATE)
            notes.append((t, length, note_hz(degree)))
            t += length
        notes.append((t, int(BREATH * RATE), None))
        t += int(BREATH * RATE)
    total = t + int(2.0 * RATE)  # room for the reverb tail
    out = [0.0] * total

    harmonics = 12
    phase = [0.0] * harmonics
    prev_hz = None
    for index, (start, length, hz) in enumerate(notes):
        if hz is None:
            prev_hz = None
            continue
        next_is_rest = index + 1 >= len(notes) or notes[index + 1][2] is None
        glide = int(min(0.09 * RATE, length * 0.3))
        vib_rate = 5.2 + rng.uniform(-0.4, 0.4)
        vib_depth = 0.011 + rng.uniform(-0.002, 0.002)
        gains = None
        for i in range(length):
            n = start + i
            # Pitch: glide from the previous note, vibrato after the attack.
            if prev_hz is not None and i < glide:
                x = i / glide
                x = x * x * (3 - 2 * x)
                f = prev_hz + (hz - prev_hz) * x
            else:
                f = hz
            ramp = min(1.0, max(0.0, (i - 0.25 * RATE) / (0.35 * RATE)))
            f *= 1 + vib_depth * ramp * math.sin(2 * math.pi * vib_rate * n / RATE)
            # Loudness: soft attack, swell on long notes, release into rests.
            attack = min(1.0, i / (0.06 * RATE)) if prev_hz is None else 1.0
            release = min(1.0, (length - i) / (0.18 * RATE)) if next_is_rest else 1.0
            swell = 0.85 + 0.15 * math.sin(math.pi * i / length)
            amp = attack * release * swell
            if gains is None or i % 64 == 0:
                gains = [vowel_gain(f * (h + 1)) / (h + 1) ** 0.6 for h in range(harmonics)]
            s = 0.0
            for h in range(harmonics):
                fh = f * (h + 1)
                if fh >= RATE / 2:
                    break
                phase[h] += 2 * math.pi * fh / RATE
                s += gains[h] * math.sin(phase[h])
            # A little breath in the voice.
            s += 0.015 * (rng.random() * 2 - 1)
            out[n] += amp * s
        prev_hz = hz
    return out


def reverb(signal):
    """A small room: four feedback combs in parallel, two all-passes."""
    out = [0.0] * len(signal)
    for delay_ms, feedback in ((29.7, 0.72), (37.1, 0.70), (41.1, 0.68), (43.7, 0.66)):
        d = int(delay_ms * RATE / 1000)
        buf = [0.0] * len(signal)
        for n in range(len(signal)):
            y = signal[n] + (feedback * buf[n - d] if n >= d else 0.0)
            buf[n] = y
            out[n] += 0.25 * y
    for delay_ms, g in ((5.0, 0.7), (1.7, 0.7)):
        d = int(delay_ms * RATE / 1000)
        y = [0.0] * len(out)
        for n in range(len(out)):
            xd = out[n - d] if n >= d else 0.0
            yd = y[n - d] if n >= d else 0.0
            y[n] = -g * out[n] + xd + g * yd
        out = y
    return [0.78 * s + 0.22 * w for s, w in zip(signal, out)]


def write(path, samples):
    peak = max(abs(s) for s in samples) or 1.0
    scale = 0.85 * 32767 / peak
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * scale))) for s in samples))


# --- alarm tones ---

# Note names to semitones above A4 (440 Hz).
NOTE_STEPS = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def freq(name):
    """'C5', 'F#4', 'Bb3' -> Hz."""
    letter, rest = name[0], name[1:]
    shift = 0
    if rest.startswith("#"):
        shift, rest = 1, rest[1:]
    elif rest.startswith("b"):
        shift, rest = -1, rest[1:]
    octave = int(rest)
    semis = NOTE_STEPS[letter] + shift + (octave - 4) * 12
    return 440.0 * 2 ** (semis / 12)


# Timbres: relative amplitudes of the partials 1, 2, 3, ... and the decay rate.
ALARM_TIMBRES = {
    "bell": ([1.0, 0.0, 0.45, 0.0, 0.25, 0.0, 0.12], 3.0),
    "marimba": ([1.0, 0.0, 0.0, 0.35], 7.0),
    "chime": ([1.0, 0.6, 0.3, 0.15], 2.2),
    "soft": ([1.0, 0.2], 1.5),
    "pluck": ([1.0, 0.5, 0.33, 0.25, 0.2, 0.16], 5.0),
    "beep": ([1.0, 0.0, 0.1], 0.4),
}

# (timbre, beat in seconds, notes; "-" is a rest)
ALARM_MELODIES = [
    ("bell", 0.30, "C5 E5 G5 C6 - G5 C6"),
    ("marimba", 0.18, "A4 C5 E5 A5 E5 C5 A4 - A4 C5 E5 A5"),
    ("chime", 0.40, "G5 E5 C5 G4 - C5 E5"),
    ("soft", 0.35, "D5 F#5 A5 D6 A5 F#5 D5"),
    ("pluck", 0.16, "E5 G5 B5 E6 - E5 G5 B5 E6 - E5 G5 B5 E6"),
    ("beep", 0.20, "A5 - A5 - A5 - - A5 - A5 - A5"),
    ("bell", 0.28, "F5 A5 C6 A5 F5 - F5 A5 C6"),
    ("marimba", 0.22, "G4 B4 D5 G5 D5 B4 G4 D5 G5"),
    ("chime", 0.33, "Bb4 D5 F5 Bb5 F5 D5 Bb4"),
    ("pluck", 0.20, "C5 D5 E5 F5 G5 A5 B5 C6"),
    ("soft", 0.30, "E5 C5 A4 C5 E5 - E5 A5"),
]


def render_alarm(timbre, beat, notes):
    partials, decay = ALARM_TIMBRES[timbre]
    steps = notes.split()
    ring = 1.2  # the last note rings on
    total = int(RATE * (beat * len(steps) + ring))
    samples = [0.0] * total
    for i, note in enumerate(steps):
        if note == "-":
            continue
        f = freq(note)
        start = int(RATE * beat * i)
        length = int(RATE * (beat * 3 if i < len(steps) - 1 else ring + beat))
        for n in range(min(length, total - start)):
            t = n / RATE
            env = min(1.0, t / 0.005) * math.exp(-decay * t)
            value = 0.0
            for k, amp in enumerate(partials, start=1):
                if amp and f * k < RATE / 2:
                    value += amp * math.sin(2 * math.pi * f * k * t)
            samples[start + n] += env * value
    peak = max(abs(s) for s in samples) or 1.0
    scale = 0.8 * 32767 / peak
    return b"".join(struct.pack("<h", int(s * scale)) for s in samples)



def write_alarm_tones(out_dir):
    """The eleven alarm tones Alarm0.mp3 .. Alarm10.mp3, encoded with lame."""
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for number, (timbre, beat, notes) in enumerate(ALARM_MELODIES):
            wav = os.path.join(tmp, "Alarm%d.wav" % number)
            with wave.open(wav, "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(RATE)
                w.writeframes(render_alarm(timbre, beat, notes))
            mp3 = os.path.join(out_dir, "Alarm%d.mp3" % number)
            subprocess.run(["lame", "--quiet", "-m", "m", "-b", "64", "--tt", "Alarm%d" % number,
                            "--ta", "Sumavel", wav, mp3], check=True)
            print(mp3)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--alarms":
        write_alarm_tones(sys.argv[2] if len(sys.argv) > 2 else os.path.join(
            os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds", "alarm"))
        return
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds", "azan")
    os.makedirs(out_dir, exist_ok=True)
    for seed, (name, (beat, phrases)) in enumerate(sorted(MELODIES.items())):
        samples = reverb(sing(beat, phrases, seed))
        path = os.path.join(out_dir, name + ".wav")
        write(path, samples)
        print("%s: %.1f s" % (path, len(samples) / RATE))


if __name__ == "__main__":
    main()
