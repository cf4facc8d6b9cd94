#!/usr/bin/env python3
"""Writes the small audio fixtures of the engine tests (tests/fixtures/audio/),
byte for byte the same on every run: 16-bit PCM WAV tones and one file that
only pretends to be a WAV."""

import math
import pathlib
import struct
import wave

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOUNDS = ROOT / "tests" / "fixtures" / "audio" / "resources" / "Sounds"


def write_tone(path, seconds, channels, rate, hertz):
    frames = round(seconds * rate)
    data = bytearray()
    for i in range(frames):
        sample = int(12000 * math.sin(2 * math.pi * hertz * i / rate))
        data += struct.pack("<h", sample) * channels
    with wave.open(str(path), "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(data))


def main():
    SOUNDS.mkdir(parents=True, exist_ok=True)
    write_tone(SOUNDS / "Tone.wav", 0.5, 1, 8000, 440)
    write_tone(SOUNDS / "Stereo.wav", 0.25, 2, 11025, 660)
    (SOUNDS / "Broken.wav").write_bytes(b"RIFF\x10\x00\x00\x00WAVEthis is not audio")


if __name__ == "__main__":
    main()
