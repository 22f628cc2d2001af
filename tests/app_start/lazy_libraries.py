#!/usr/bin/env python3
"""lazy_libraries.py: the first frame is drawn without the sound, network, image and zip libraries.

SDL_mixer, libcurl, SDL_image and libzip (and the dozens of libraries behind them) are opened when
first needed, so they must not be in the process when the first answer comes (the first frame
is drawn before any command is read). The splash then preloads its sounds, so SDL_mixer is
there once it is over: the sounds still load, off the main thread.
usage: lazy_libraries.py TAVORA WORKDIR
"""
import os
import shutil
import sys

sys.dont_write_bytecode = True  # no cache folders in the source tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from tavora_driver import Program, headless_args  # noqa: E402

LAZY = {"sound": "libSDL2_mixer", "network": "libcurl", "images": "libSDL2_image", "archives": "libzip"}


def mapped(pid):
    with open("/proc/%d/maps" % pid) as f:
        return {os.path.basename(line.split()[-1]) for line in f if "/" in line}


def loaded(pid, prefix):
    return any(name.startswith(prefix) for name in mapped(pid))


def main():
    exe, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    p = Program(headless_args(exe, os.path.join(work, "data")))
    failures = []
    p.cmd("scene")
    for what, prefix in LAZY.items():
        if loaded(p.p.pid, prefix):
            failures.append("%s library %s loaded before the first frame" % (what, prefix))
    p.cmd("settle")
    p.step(3.5)
    if not loaded(p.p.pid, LAZY["sound"]):
        failures.append("the splash's sounds did not load SDL_mixer")
    p.close()
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
