#!/usr/bin/env python3
"""run_bridge_test.py: compiles the test bridge class, BridgeTest and HostMain with javac and
runs them in a JVM on the game's JNI library: BridgeTest checks both directions of the bridge;
the desktop program's whole-game scenario (tests/menus/whole_game.py) then plays a fresh install
through HostMain, the same flow through the JVM as through the desktop program.
usage: run_bridge_test.py --lib LIB --resources DIR --out DIR
"""
import argparse
import os
import shutil
import stat
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--lib", required=True)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    javac, java = shutil.which("javac"), shutil.which("java")
    if not javac or not java:
        print("SKIP: no JDK (javac and java) on this machine")
        return 0
    lib, resources = os.path.abspath(a.lib), os.path.abspath(a.resources)
    classes = os.path.join(a.out, "classes")
    shutil.rmtree(a.out, ignore_errors=True)
    os.makedirs(classes)
    sources = [os.path.join(HERE, f) for f in ("BridgeTest.java", "HostMain.java")] + [
        os.path.join(HERE, "org/tavora/crossword", f) for f in ("PlatformBridge.java", "GameHost.java")]
    subprocess.run([javac, "-encoding", "UTF-8", "-d", classes] + sources, check=True)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")

    data = os.path.join(a.out, "bridge-data") + "/"
    os.makedirs(data)
    status = subprocess.run([java, "-Dfile.encoding=UTF-8", "-cp", classes, "BridgeTest", lib, resources, data],
                            env=env).returncode

    # The JVM as the program the scenario scripts start.
    launcher = os.path.join(a.out, "tavora-jvm")
    with open(launcher, "w") as f:
        f.write('#!/bin/sh\nexec "%s" -Dfile.encoding=UTF-8 -cp "%s" HostMain "%s" "$@"\n' % (java, classes, lib))
    os.chmod(launcher, os.stat(launcher).st_mode | stat.S_IXUSR)
    whole = subprocess.run([sys.executable, os.path.join(TESTS, "menus/whole_game.py"), "--tavora", launcher,
                            "--resources", resources, "--out", os.path.join(a.out, "whole-game")], env=env)
    print("whole game through the JVM:", "passed" if whole.returncode == 0 else "FAILED")
    return status or whole.returncode


if __name__ == "__main__":
    sys.exit(main())
