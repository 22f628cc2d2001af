#!/usr/bin/env python3
"""store_faults.py: the headless program on a settings file another process holds locked, and
on a disk with no room: the file is kept, no write is answered as kept, the player is told.
usage: store_faults.py TAVORA WORKDIR
"""
import glob
import os
import resource
import shutil
import signal
import sqlite3
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from tavora_driver import HEADLESS_ENV, Check, Program, headless_args  # noqa: E402


def busy_file_is_kept(exe, work, ck):
    data = os.path.join(work, "busy")
    shutil.rmtree(data, ignore_errors=True)
    g = Program(headless_args(exe, data))
    g.cmd("set coins int 1234")
    g.close()
    db = os.path.join(data, "settings.db")
    # Another process holds the file locked for longer than the program waits.
    holder = sqlite3.connect(db, isolation_level=None, timeout=0)
    holder.execute("PRAGMA locking_mode=EXCLUSIVE")
    holder.execute("BEGIN EXCLUSIVE")
    holder.execute("UPDATE settings SET value=value WHERE key='coins'")
    g = Program(headless_args(exe, data), env=dict(os.environ, **HEADLESS_ENV))
    a = g.cmd("set coins int 1", check=False)
    ck.true("a write that reaches no file is not answered as kept", not a.get("ok"))
    msgs = g.cmd("messages")["messages"]
    ck.true("the player is told progress is not saved", any(m["title"] == "Progress not saved" for m in msgs))
    g.close()
    holder.execute("ROLLBACK")
    holder.close()
    ck.eq("the healthy file is not moved aside", glob.glob(db + ".corrupt-*"), [])
    g = Program(headless_args(exe, data))
    ck.eq("the saved coins are still there", g.cmd("get coins")["value"], 1234)
    g.close()


def no_room_is_not_kept(exe, work, ck):
    data = os.path.join(work, "full")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)

    def no_room():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (0, resource.RLIM_INFINITY))

    import subprocess
    p = subprocess.run(headless_args(exe, data), input="set coins int 5\nmessages\nquit\n", text=True,
                       capture_output=True, env=dict(os.environ, **HEADLESS_ENV), preexec_fn=no_room, timeout=120)
    answers = [l for l in p.stdout.splitlines() if l.startswith("{")]
    ck.true("the program answered", len(answers) >= 2)
    if len(answers) >= 2:
        ck.true("a write to a disk without room is not answered as kept", '"ok":false' in answers[0])
        ck.true("the player is told", "Progress not saved" in answers[1])
    ck.eq("the program still exits cleanly", p.returncode, 0)


def damaged_file_is_told_in_game(exe, work, ck):
    """Where the system has no dialogs, the player reads the message in the game and closes it."""
    data = os.path.join(work, "damaged")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    with open(os.path.join(data, "settings.db"), "wb") as f:
        f.write(bytes((i * 131 + 7) & 0xFF for i in range(8192)))
    g = Program(headless_args(exe, data), env=dict(os.environ, TAVORA_NO_SYSTEM_DIALOGS="1", **HEADLESS_ENV))
    g.cmd("settle")
    g.cmd("step 6")  # past the splash: the message stays above the next scene
    msg = g.tree("in-game-message")
    ck.true("the message is on screen after the scene changed", msg is not None and msg["visible"])
    kinds = [(m["kind"], m["title"]) for m in g.cmd("messages")["messages"]]
    ck.true("reported as an in-game message", ("in-game", "Saved game damaged") in kinds)
    ck.eq("the damaged file is kept", len(glob.glob(os.path.join(data, "settings.db.corrupt-*"))) >= 1, True)
    if msg:
        panel = next(c for c in msg["children"] if c["name"] == "in-game-message-panel")
        ok = next(c for c in panel["children"] if c["name"] == "in-game-message-ok")
        x = msg["position"][0] + panel["position"][0] + ok["position"][0] + ok["size"][0] / 2
        y = msg["position"][1] + panel["position"][1] + ok["position"][1] + ok["size"][1] / 2
        g.cmd("tap %g %g" % (x, y))
        g.cmd("step 0.2")
        ck.true("OK closes it", g.tree("in-game-message") is None)
    g.close()


def main():
    exe, work = sys.argv[1:3]
    os.makedirs(work, exist_ok=True)
    ck = Check()
    for scenario in (busy_file_is_kept, no_room_is_not_kept, damaged_file_is_told_in_game):
        try:
            scenario(exe, work, ck)
        except Exception as e:
            ck.failures.append("%s: error: %s" % (scenario.__name__, e))
    for f in ck.failures:
        print("FAIL", f)
    return 1 if ck.failures else 0


if __name__ == "__main__":
    sys.exit(main())
