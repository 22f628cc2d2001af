#!/usr/bin/env python3
"""crash_trials.py: kills tavora-server with SIGKILL during sync traffic, restarts it, and checks
that every write it answered "sxs":1 is still there and that the database opens clean.

    crash_trials.py SERVER_BIN [--trials N] [--seed S]

Each trial: start the server on the same data folder, sign in, send ordinary uploads (each
adds a category record of its own name) and daily-quiz reports (each a day of its own) from
several threads, kill the server after a random moment, restart it (the session, a row too,
must still be accepted), open the SQLite file, run its integrity check and compare the saved
game with every write that was answered. Prints one line of figures at the end; exits 1 on the
first lost write.
"""
import argparse
import json
import os
import random
import sqlite3
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from server_client import Client  # noqa: E402


def start(binary, data, database=""):
    port_file = os.path.join(data, "port")
    if os.path.exists(port_file):
        os.remove(port_file)
    args = [binary, "--listen", "127.0.0.1:0", "--plain-http", "--data-dir", data, "--port-file", port_file]
    if database:
        args += ["--database", database]
    proc = subprocess.Popen(args, stderr=subprocess.DEVNULL)
    for _ in range(500):
        if os.path.exists(port_file):
            with open(port_file) as f:
                return proc, int(f.read())
        if proc.poll() is not None:
            raise SystemExit("server exited with %d at start" % proc.returncode)
        time.sleep(0.01)
    raise SystemExit("server did not start")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("server")
    ap.add_argument("--trials", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--threads", type=int, default=4)
    a = ap.parse_args()
    rnd = random.Random(a.seed)
    data = tempfile.mkdtemp(prefix="tavora-crash-")
    proc, port = start(a.server, data, "")
    client = Client("http://127.0.0.1:%d/" % port)
    uid, atkn = client.link_new_player("crash%d@example.org" % a.seed)
    proc.kill()
    proc.wait()

    acked_cats, acked_days = set(), set()
    serial = [0]
    lock = threading.Lock()
    total_acked = 0
    db_file = os.path.join(data, "tavora-server.sqlite")
    stkn = None
    for trial in range(a.trials):
        proc, port = start(a.server, data, "")
        client = Client("http://127.0.0.1:%d/" % port, timeout=3)
        if stkn is None:
            stkn, _ = client.init(uid, atkn)  # sign-ins are rate limited: one session for all trials
        alive = client.run(action="setquizstatus", uid=uid, stkn=stkn, tstmp="1", qname="19990101", status="0")
        if alive.get("sxs") != 1:
            print("trial %d: the restarted server refused the session: %r" % (trial, alive))
            proc.kill()
            return 1
        # Everything answered before must have survived the last kill.
        with sqlite3.connect(db_file) as con:
            cats_text, dqz_text = con.execute("SELECT cats, dqz FROM game_state WHERE uid = ?", (uid,)).fetchone()
        cats, days = set(json.loads(cats_text).keys()), set(json.loads(dqz_text).keys())
        lost = (acked_cats - cats) | (acked_days - days)
        if lost:
            print("trial %d: lost %d acknowledged writes, e.g. %s" % (trial, len(lost), sorted(lost)[:5]))
            proc.kill()
            return 1
        stop = threading.Event()

        def traffic(worker):
            c = Client("http://127.0.0.1:%d/" % port, timeout=3)
            while not stop.is_set():
                with lock:
                    serial[0] += 1
                    n = serial[0]
                ts = str(1700000000000 + n)
                try:
                    if n % 2:
                        name = "c%d" % n
                        props = json.dumps({"coins": n, "cats": {name: {"li": n % 10}}}, separators=(",", ":"))
                        r = c.run(action="syncgame", uid=uid, stkn=stkn, tstmp=ts, props=props)
                        if r.get("sxs") == 1:
                            with lock:
                                acked_cats.add(name)
                    else:
                        day = "2%07d" % n
                        r = c.run(action="setquizstatus", uid=uid, stkn=stkn, tstmp=ts, qname=day, status="1")
                        if r.get("sxs") == 1:
                            with lock:
                                acked_days.add(day)
                except Exception:
                    return  # the server is gone

        threads = [threading.Thread(target=traffic, args=(i,)) for i in range(a.threads)]
        for t in threads:
            t.start()
        time.sleep(rnd.uniform(0.02, 0.25))
        os.kill(proc.pid, signal.SIGKILL)
        proc.wait()
        stop.set()
        for t in threads:
            t.join()
        check = subprocess.run(["sqlite3", db_file, "PRAGMA integrity_check"], capture_output=True, text=True)
        if check.stdout.strip() != "ok":
            print("trial %d: integrity check says %r" % (trial, check.stdout.strip()))
            return 1
    # A last start to check the final kill too.
    proc, port = start(a.server, data, "")
    client = Client("http://127.0.0.1:%d/" % port)
    stkn, state = client.init(uid, atkn)
    lost = (acked_cats - set(state["cats"].keys())) | (acked_days - set(state["dqz"].keys()))
    proc.kill()
    proc.wait()
    total_acked = len(acked_cats) + len(acked_days)
    print("crash trials: %d kills, %d acknowledged writes, %d lost, %d requests sent" %
          (a.trials, total_acked, len(lost), serial[0]))
    subprocess.run(["rm", "-rf", data])
    return 1 if lost else 0


if __name__ == "__main__":
    sys.exit(main())
