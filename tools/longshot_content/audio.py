"""The game's synthesised sounds: the effects, the gunshot and the background loop."""

import math

import content_lib

from .common import GUNSHOT, IMPACT_FLESH, IMPACT_SCENERY, KILL_STING, MUSIC


class Noise:
    """A fixed linear congruential generator, so the noise is the same every run."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def write_wave(out, name, rate, samples, folder="resources"):
    """A mono 16-bit WAV file at folder/name.wav."""
    out.write_bytes("%s/%s.wav" % (folder, name), content_lib.wave(rate, samples))


def write_sounds(out):
    rate = 11025
    noise = Noise(7)
    n = int(rate * 0.45)
    write_wave(out, "Sounds/Death", rate, [
        0.7 * math.exp(-i / (rate * 0.08)) * (0.6 * noise.next() + 0.4 * math.sin(2 * math.pi * 110 * i / rate))
        for i in range(n)])
    n = int(rate * 0.35)
    write_wave(out, "Sounds/Fail", rate, [
        0.5 * (1 - i / n) * math.sin(2 * math.pi * (440 - 220 * i / n) * i / rate) for i in range(n)])

    def click(i, at):
        t = i - int(at * rate)
        return math.exp(-t / (rate * 0.01)) * noise.next() if t >= 0 else 0.0
    n = int(rate * 0.6)
    write_wave(out, "Sounds/Sniper Reload", rate, [0.6 * (click(i, 0.0) + click(i, 0.3)) for i in range(n)])


def write_gunshot(out):
    """The shot: a sharp crack, the blast, a low boom falling in pitch, and a tail with one
    echo off the far buildings. The tail dies away over its last part to silence, so the
    sound never stops on an edge."""
    rate = 11025
    noise = Noise(19)
    seconds, fade = 1.4, 0.45
    n = int(rate * seconds)
    raw = [noise.next() for _ in range(n)]
    low, low2, shot = 0.0, 0.0, []
    phase = 0.0
    for i in range(n):
        t = i / rate
        low += 0.18 * (raw[i] - low)      # dark noise for the blast and the tail
        low2 += 0.05 * (low - low2)
        phase += 2 * math.pi * (45 + 95 * math.exp(-t / 0.06)) / rate
        crack = raw[i] * math.exp(-t / 0.004)
        blast = 2.2 * low * math.exp(-t / 0.05)
        boom = 0.9 * math.sin(phase) * math.exp(-t / 0.13) * min(1.0, t / 0.002)
        tail = 3.0 * low2 * math.exp(-t / 0.28)
        echo_t = t - 0.17
        echo = 1.4 * low2 * math.exp(-echo_t / 0.12) if echo_t > 0 else 0.0
        shot.append(crack + blast + boom + tail + echo)
    peak = max(abs(v) for v in shot)
    shot = [0.95 * math.tanh(1.3 * v / peak) / math.tanh(1.3) for v in shot]
    write_wave(out, GUNSHOT, rate, fade_out(shot, int(rate * fade)))


def fade_out(samples, length):
    """The last `length` samples eased down to exactly 0 along a half cosine."""
    out = list(samples)
    n = len(out)
    for k in range(min(length, n)):
        i = n - length + k
        out[i] *= 0.5 * (1 + math.cos(math.pi * (k + 1) / length))
    return out


def write_hit_sounds(out):
    """What a shot meets, under the gunshot: a wet, low thud for a body, a bright ricochet
    for scenery; and the short rising sting of a kill."""
    rate = 11025
    noise = Noise(23)
    n = int(rate * 0.3)
    low, flesh = 0.0, []
    for i in range(n):
        t = i / rate
        low += 0.12 * (noise.next() - low)
        thump = math.sin(2 * math.pi * (70 + 60 * math.exp(-t / 0.02)) * t) * math.exp(-t / 0.05)
        flesh.append(0.8 * thump + 2.5 * low * math.exp(-t / 0.07))
    peak = max(abs(v) for v in flesh)
    write_wave(out, IMPACT_FLESH, rate, fade_out([0.8 * v / peak for v in flesh], int(rate * 0.08)))
    n = int(rate * 0.45)
    scenery = []
    for i in range(n):
        t = i / rate
        whine = math.sin(2 * math.pi * (2600 - 1500 * t / 0.45) * t) * math.exp(-t / 0.12)
        scenery.append(0.6 * noise.next() * math.exp(-t / 0.012) + 0.35 * whine)
    write_wave(out, IMPACT_SCENERY, rate, fade_out(scenery, int(rate * 0.1)))
    n = int(rate * 0.6)
    sting = []
    for i in range(n):
        t = i / rate
        f = 330 if t < 0.12 else 495
        env = min(1.0, t / 0.01) * math.exp(-(t if t < 0.12 else t - 0.12) / 0.18)
        sting.append(0.35 * env * (math.sin(2 * math.pi * f * t) + 0.4 * math.sin(4 * math.pi * f * t)))
    write_wave(out, KILL_STING, rate, fade_out(sting, int(rate * 0.15)))


# The background loop: sixteen bars in A minor at 120 beats a minute, 32 s, in four phrases
# that add the parts one after another (pad and bass; then the arpeggio and the drums; then
# the tune), so it does not tire the ear the way a short loop does.
MUSIC_SECONDS = 32.0
MUSIC_BPM = 120


def _note(name):
    """MIDI number of a note name such as "A4", "G#3"."""
    steps = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    sharp = 1 if name[1] == "#" else 0
    return 12 * (int(name[1 + sharp:]) + 1) + steps[name[0]] + sharp


def _freq(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


MUSIC_CHORDS = {  # pad voicing, bass root
    "Am": (["A3", "C4", "E4"], "A2"), "F": (["F3", "A3", "C4"], "F2"),
    "C": (["G3", "C4", "E4"], "C3"), "G": (["G3", "B3", "D4"], "G2"),
    "E": (["G#3", "B3", "E4"], "E2"), "Em": (["G3", "B3", "E4"], "E2"),
    "Dm": (["A3", "D4", "F4"], "D2"),
}
MUSIC_BARS = ["Am", "F", "C", "G", "Am", "F", "G", "E", "F", "G", "Em", "Am", "Dm", "F", "G", "E"]
# The tune of the last two phrases: (note, beats) per bar.
MUSIC_TUNE = [
    [("A4", 2), ("C5", 1), ("A4", 1)], [("G4", 2), ("B4", 1), ("D5", 1)],
    [("E5", 3), ("D5", 1)], [("C5", 2), ("B4", 1), ("A4", 1)],
    [("D5", 2), ("F5", 1), ("E5", 1)], [("C5", 2), ("A4", 2)],
    [("B4", 1), ("C5", 1), ("D5", 2)], [("G#4", 2), ("B4", 2)],
]


def music_samples(rate):
    total = int(rate * MUSIC_SECONDS)
    beat = 60.0 / MUSIC_BPM
    buf = [0.0] * total
    noise = Noise(11)

    def add(start, seconds, voice):
        # Tails past the end wrap round to the start, so the loop joins without a seam.
        first = int(start * rate)
        for i in range(int(seconds * rate)):
            buf[(first + i) % total] += voice(i / rate)

    def pad(f, length, level):
        def v(t):
            env = min(1.0, t / 0.35) * min(1.0, max(0.0, (length - t) / 0.5))
            return level * env * (math.sin(2 * math.pi * f * t) + 0.5 * math.sin(2 * math.pi * f * 1.003 * t)
                                  + 0.15 * math.sin(4 * math.pi * f * t))
        return v

    def pluck(f, decay, level, bright=0.35):
        def v(t):
            env = min(1.0, t / 0.004) * math.exp(-t / decay)
            return level * env * (math.sin(2 * math.pi * f * t) + bright * math.sin(4 * math.pi * f * t)
                                  + 0.1 * math.sin(6 * math.pi * f * t))
        return v

    def kick(t):
        return 0.5 * math.exp(-t / 0.09) * math.sin(2 * math.pi * (50 * t + 60 * 0.04 * (1 - math.exp(-t / 0.04))))

    def hat(level):
        return lambda t: level * math.exp(-t / 0.018) * noise.next()

    for bar, name in enumerate(MUSIC_BARS):
        start = bar * 4 * beat
        phrase = bar // 4
        chord, root = MUSIC_CHORDS[name]
        for n in chord:
            add(start, 4 * beat + 0.5, pad(_freq(_note(n)), 4 * beat + 0.5, 0.05))
        for b in (0, 2):
            add(start + b * beat, 1.6, pluck(_freq(_note(root)), 0.45, 0.22, 0.6))
        if phrase >= 1:
            tones = [_note(n) + 12 for n in chord] + [_note(chord[0]) + 24]
            pattern = [0, 1, 2, 3, 2, 1, 0, 1] if phrase != 2 else [0, 2, 1, 3, 0, 2, 1, 3]
            for e, k in enumerate(pattern):
                add(start + e * beat / 2, 0.5, pluck(_freq(tones[k]), 0.12, 0.07))
            for b in range(4):
                if b % 2 == 0:
                    add(start + b * beat, 0.35, kick)
                add(start + (b + 0.5) * beat, 0.06, hat(0.05 if phrase >= 2 else 0.03))
        if phrase >= 2:
            at = start
            for n, beats in MUSIC_TUNE[bar - 8]:
                add(at, beats * beat + 0.4, pluck(_freq(_note(n)), 0.25 + 0.12 * beats, 0.13, 0.5))
                at += beats * beat
    peak = max(abs(v) for v in buf)
    return [0.8 * math.tanh(v / peak * 1.2) / math.tanh(1.2) for v in buf]


def write_music(out):
    rate = 11025
    music = music_samples(rate)
    write_wave(out, MUSIC, rate, music)
    write_wave(out, MUSIC, rate, music, folder="raw")
