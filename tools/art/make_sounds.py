#!/usr/bin/env python3
"""make_sounds.py: synthesises every sound of assets/art/sounds.json with sox, normalised alike."""
import json, os, re, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor

NOTES = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
RATE = "44100"


def note_hz(note, step=0):
    base = NOTES[note[0]] + (1 if "#" in note else 0)
    octave = int(note[-1])
    semis = base + 12 * (octave - 4) + step
    return 440.0 * 2 ** (semis / 12.0)


def sox(args):
    subprocess.run(["sox", "-V1"] + args, check=True)


def levels(path):
    """(RMS, peak) of a file in dBFS."""
    text = subprocess.run(["sox", path, "-n", "stats"], capture_output=True, text=True).stderr
    rms = float(re.search(r"RMS lev dB\s+(-?[\d.]+|-inf)", text).group(1))
    peak = float(re.search(r"Pk lev dB\s+(-?[\d.]+|-inf)", text).group(1))
    return rms, peak


# Every sound is brought to this RMS level unless its peak would pass PEAK_DB first, so that
# short clicks and long chords sound about equally loud.
TARGET_RMS_DB = -16.0
PEAK_DB = -1.0


def render_part(part, index, tmp):
    """One part (or one hit of a train) as a mono wav, padded by its start time."""
    out = []
    repeat = part.get("repeat", 1)
    for r in range(repeat):
        dur = part["dur"]
        wave = part["wave"]
        step = part.get("step", 0) * r
        if "sweep" in part:
            f0, f1 = part["sweep"]
            freq = f"{f0}-{f1}"
        elif "note" in part:
            freq = f"{note_hz(part['note'], step):.2f}"
        elif "freq" in part:
            freq = f"{part['freq'] * 2 ** (step / 12.0):.2f}"
        else:
            freq = None
        synth = ["synth", f"{dur}", wave] + ([freq] if freq and "noise" not in wave else [])
        at = part.get("at", 0.0) + r * part.get("every", 0.0)
        fx = ["gain", "-8"]
        if not part.get("noenvelope"):
            fx += ["fade", "q", "0.004", f"{dur}", f"{min(dur * 0.6, 0.08):.3f}"]
        fx += part.get("fx", "").split()
        fx += ["gain", f"{part.get('gain', 0)}", "pad", f"{at}"]
        path = os.path.join(tmp, f"p{index}_{r}.wav")
        sox(["-n", "-r", RATE, "-c", "1", "-b", "16", path] + synth + fx)
        out.append(path)
    return out


def make(sound, out_root):
    dest = os.path.join(out_root, sound["name"])
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        parts = []
        for i, part in enumerate(sound["parts"]):
            parts += render_part(part, i, tmp)
        mixed = os.path.join(tmp, "mix.wav")
        if len(parts) == 1:
            os.replace(parts[0], mixed)
        else:
            sox(["-m"] + parts + [mixed])
        shaped = os.path.join(tmp, "shaped.wav")
        sox([mixed, "-b", "32", "-e", "floating-point", shaped] + sound.get("fx", "").split())
        rms, peak = levels(shaped)
        gain = min(TARGET_RMS_DB - rms, PEAK_DB - peak)
        if dest.endswith(".mp3"):
            sox([shaped, "-C", "128", dest, "gain", f"{gain:.2f}"])
        else:
            sox([shaped, "-b", "16", dest, "gain", f"{gain:.2f}"])
    return dest


def main():
    if len(sys.argv) != 3:
        print("usage: make_sounds.py sounds.json out-dir", file=sys.stderr)
        return 2
    with open(sys.argv[1]) as f:
        sounds = json.load(f)["sounds"]
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        list(pool.map(lambda s: make(s, sys.argv[2]), sounds))
    return 0


if __name__ == "__main__":
    sys.exit(main())
