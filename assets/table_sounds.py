#!/usr/bin/env python3
"""Makes the table's voices and sound effects.

Voices: every action call and every tile's name, spoken in Mandarin by
espeak-ng, one voice per seat voice folder (male and female, a standard and
a second set), as WAV files named the way the table plays them:
  sound/soundPt/00/  sound/soundPt/10/  sound/soundPy/00/  sound/soundPy/10/
each holding peng0.wav ... hua1.wav and <tile voice number>.wav.
Effects: the program's sound resources res/sound/<id>.wav, shaped with sox,
and the game's sound files sound/dice.wav (the dice rolled for a new hand)
and sound/0.wav ... sound/5.wav (the clock's last seconds).
Music: each skin's background music sound/<skin>/default.mp3, a short
plucked tune that the table plays over and over.

usage: table_sounds.py OUTPUT_DIR
A file that already exists is kept, so a rerun only fills what is missing.
"""

import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

RATE = "22050"  # mono 16-bit PCM, which every sound backend of the program reads

NUMERALS = "一二三四五六七八九"
SUITS = ["万", "筒", "条"]  # shapes 0-2
HONOURS = ["东风", "南风", "西风", "北风", "红中", "发财", "白板"]  # 31-37
FLOWERS = ["梅", "兰", "竹", "菊", "春", "夏", "秋", "冬"]  # 41-48
SEASONS = ["琴", "棋", "书", "画", "琴", "棋", "书", "画"]  # 51-58

ACTIONS = {
    "peng0": "碰", "peng1": "碰",
    "gang0": "杠", "gang1": "杠", "gang2": "杠",
    "chi0": "吃", "chi1": "吃",
    "hu0": "胡了", "hu1": "胡",
    "hua0": "补花", "hua1": "补花",
}

# folder: espeak-ng voice, speed, pitch, sox effects after it
VOICES = {
    os.path.join("soundPt", "00"): ("cmn+m3", "165", "45", []),
    os.path.join("soundPt", "10"): ("cmn+f3", "165", "60", []),
    os.path.join("soundPy", "00"): ("cmn+m7", "150", "35", ["pitch", "-150"]),
    os.path.join("soundPy", "10"): ("cmn+f4", "150", "70", ["pitch", "120"]),
}


def spoken_texts():
    texts = dict(ACTIONS)
    for shape, suit in enumerate(SUITS):
        for value in range(1, 10):
            texts[str(shape * 10 + value)] = NUMERALS[value - 1] + suit
    for k, name in enumerate(HONOURS):
        texts[str(31 + k)] = name
    for k, name in enumerate(FLOWERS):
        texts[str(41 + k)] = name
    for k, name in enumerate(SEASONS):
        texts[str(51 + k)] = name
    return texts


def synth(*args):
    return ["synth"] + list(args)


# id: sox effect chain on silence (-n); each id is one short WAV resource
EFFECTS = {}
for n in range(6):  # the clock's last seconds: higher as time runs out
    EFFECTS[29000 + n] = synth("0.08", "sine", str(1320 - 80 * n)) + ["fade", "0", "0.08", "0.04", "gain", "-n", "-8"]
for quiet in (29006, 29007, 29008, 29009, 29013, 29105):
    EFFECTS[quiet] = synth("0.04", "sine", "700") + ["fade", "0", "0.04", "0.03", "gain", "-n", "-14"]
EFFECTS[29010] = synth("0.05", "square", "1200") + ["fade", "0", "0.05", "0.04", "gain", "-n", "-12"]
EFFECTS[29011] = synth("0.04", "sine", "1600") + ["fade", "0", "0.04", "0.03", "gain", "-n", "-16"]
EFFECTS[29012] = synth("0.5", "pluck", "E5", "pluck", "B5") + ["remix", "-", "fade", "0", "0.5", "0.3", "gain", "-n", "-6"]
EFFECTS[29014] = synth("0.2", "sine", "660") + ["fade", "0", "0.2", "0.1", "gain", "-n", "-8"]
EFFECTS[29015] = synth("0.25", "sine", "440") + ["fade", "0", "0.25", "0.12", "gain", "-n", "-8"]
EFFECTS[29100] = synth("0.05", "pinknoise") + ["highpass", "2200", "fade", "0", "0.05", "0.04", "gain", "-n", "-8"]
EFFECTS[29101] = synth("0.03", "brownnoise") + ["highpass", "900", "fade", "0", "0.03", "0.02", "gain", "-n", "-10"]
EFFECTS[29102] = synth("0.35", "pinknoise") + ["bandpass", "2000", "800", "tremolo", "14", "90", "fade", "0", "0.35", "0.1", "gain", "-n", "-6"]
EFFECTS[29103] = synth("0.09", "pinknoise") + ["bandpass", "1800", "600", "fade", "0", "0.09", "0.07", "gain", "-n", "-4"]
EFFECTS[29104] = synth("0.07", "pinknoise") + ["bandpass", "2600", "900", "fade", "0", "0.07", "0.05", "gain", "-n", "-6"]
EFFECTS[29106] = synth("0.8", "pluck", "C4", "pluck", "E4", "pluck", "G4") + ["remix", "-", "fade", "0", "0.8", "0.4", "gain", "-n", "-4"]
EFFECTS[29107] = synth("0.45", "brownnoise") + ["highpass", "700", "tremolo", "22", "95", "fade", "0", "0.45", "0.15", "gain", "-n", "-6"]
EFFECTS[29108] = synth("0.06", "sine", "1000") + ["fade", "0", "0.06", "0.04", "gain", "-n", "-10"]

# name: sox effect chain; the game's own sound files in sound/
SOUND_FILES = {
    # Dice rattling on the cloth: short clicks that slow down.
    "dice": synth("0.6", "brownnoise") + ["highpass", "1200", "tremolo", "18", "100", "fade", "0", "0.6", "0.35",
                                          "gain", "-n", "-5"],
}
for n in range(6):  # a tick per second left, lower and longer at zero
    SOUND_FILES[str(n)] = synth("0.12" if n else "0.3", "triangle", str(880 + 60 * n)) + [
        "fade", "0", "0.12" if n else "0.3", "0.06", "gain", "-n", "-6"]


# skin: the tune's notes, one a beat (a chord is several notes at once), and
# the beat in seconds. Each skin's folder is the skin's name.
MUSIC = {
    "Classic": (["C4 E4 G4", "E4", "G4", "C5", "A3 C4 E4", "C4", "E4", "A4",
                 "F3 A3 C4", "A3", "C4", "F4", "G3 B3 D4", "B3", "D4", "G4"], "0.42"),
    "Jade": (["D4 F#4 A4", "A4", "F#4", "D5", "B3 D4 F#4", "F#4", "D4", "B4",
              "G3 B3 D4", "D4", "B3", "G4", "A3 C#4 E4", "E4", "C#4", "A4"], "0.5"),
    "Night": (["A3 C4 E4", "E4", "C4", "A4", "F3 A3 C4", "C4", "A3", "F4",
               "D3 F3 A3", "A3", "F3", "D4", "E3 G#3 B3", "B3", "G#3", "E4"], "0.6"),
}


def run(command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_voice(path, text, voice):
    name, speed, pitch, after = voice
    with tempfile.NamedTemporaryFile(suffix=".wav", dir=os.path.dirname(path), delete=False) as raw:
        raw_path = raw.name
    try:
        run(["espeak-ng", "-v", name, "-s", speed, "-p", pitch, "-w", raw_path, text])
        part = path + ".part"
        run(["sox", raw_path, "-r", RATE, "-c", "1", "-b", "16", "-e", "signed-integer", "-t", "wav", part] + after + ["norm", "-3"])
        os.replace(part, path)
    finally:
        os.remove(raw_path)


def make_effect(path, chain):
    part = path + ".part"
    run(["sox", "-n", "-r", RATE, "-c", "1", "-b", "16", "-e", "signed-integer", "-t", "wav", part] + chain)
    os.replace(part, path)


def make_music(path, notes, beat):
    """One plucked beat per entry, joined into an MP3 of 44.1 kHz stereo."""
    folder = os.path.dirname(path)
    parts = []
    try:
        for n, chord in enumerate(notes):
            part = os.path.join(folder, ".beat%02d.wav" % n)
            plucks = []
            for note in chord.split():
                plucks += ["pluck", note]
            run(["sox", "-n", "-r", "44100", "-c", "1", "-b", "16", part, "synth", beat] + plucks +
                ["remix", "-", "fade", "0", beat, "0.15", "gain", "-n", "-9"])
            parts.append(part)
        staged = path + ".part.mp3"
        run(["sox"] + parts + ["-r", "44100", "-c", "2", "-C", "128", staged])
        os.replace(staged, path)
    finally:
        for part in parts:
            os.remove(part)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    jobs = []
    texts = spoken_texts()
    for folder, voice in VOICES.items():
        target = os.path.join(out, "sound", folder)
        os.makedirs(target, exist_ok=True)
        for name, text in texts.items():
            path = os.path.join(target, name + ".wav")
            if not os.path.exists(path):
                jobs.append((make_voice, path, text, voice))
    effects = os.path.join(out, "res", "sound")
    os.makedirs(effects, exist_ok=True)
    for resource, chain in EFFECTS.items():
        path = os.path.join(effects, "%d.wav" % resource)
        if not os.path.exists(path):
            jobs.append((make_effect, path, chain))
    files = os.path.join(out, "sound")
    for name, chain in SOUND_FILES.items():
        path = os.path.join(files, name + ".wav")
        if not os.path.exists(path):
            jobs.append((make_effect, path, chain))
    for skin, (notes, beat) in MUSIC.items():
        folder = os.path.join(files, skin)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "default.mp3")
        if not os.path.exists(path):
            jobs.append((make_music, path, notes, beat))
    with ThreadPoolExecutor(max_workers=3) as pool:
        for done in [pool.submit(job[0], *job[1:]) for job in jobs]:
            done.result()


if __name__ == "__main__":
    main()
