#!/usr/bin/env python3
"""server_scenario.py: the headless game against a real tavora-server over TLS.

The game trusts the server through the CA file of its configuration, takes its daily-quiz
clock from the server's /time, and with --real-downloads really downloads the day's archive
from the server's /store (the call still shows in `calls`), unpacks it and opens the grid.
usage: server_scenario.py --tavora EXE --server EXE --resources DIR --content-tool EXE --out DIR
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "menus"))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "daily"))
from tavora_driver import Check, Program, headless_args  # noqa: E402
from daily_scenarios import NOON, Daily, day_archive  # noqa: E402


def make_ca(work):
    cmds = [
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=TestCA "
        "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign",
        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1",
        "printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > ext.cnf",
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile ext.cnf",
    ]
    for c in cmds:
        subprocess.run(c, shell=True, cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class ServerDaily(Daily):
    """The daily-quiz driver, its game pointed at tavora-server and downloading for real."""

    def __init__(self, args, base, ca, data):
        self.data = data
        shutil.rmtree(data, ignore_errors=True)
        os.makedirs(data)
        with open(os.path.join(data, "config.json"), "w") as f:
            json.dump({"ca_file": ca, "time_service_url": base + "time", "content_server_url": base + "content/",
                       "content_store_url": base + "store/", "game_server_url": base}, f)
        Program.__init__(self, headless_args(args.tavora, data, "640x1136", resources=args.resources) +
                         ["--real-downloads"], stderr=subprocess.DEVNULL)
        self.log = []
        self.args, self.server = args, None
        self.cmd("clock set %d" % NOON)


def main():
    ap = argparse.ArgumentParser()
    for a in ("--tavora", "--server", "--resources", "--content-tool", "--out"):
        ap.add_argument(a, required=True)
    args = ap.parse_args()
    os.environ["TZ"] = "UTC"
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    make_ca(args.out)
    tree = os.path.join(args.out, "tree")
    os.makedirs(os.path.join(tree, "content", "daily-quiz"))
    os.makedirs(os.path.join(tree, "store", "daily-quiz", "quizzes"))
    archive = day_archive(args.content_tool, args.resources, args.out, "1225")
    shutil.copy(archive, os.path.join(tree, "store", "daily-quiz", "quizzes", "1225.zip"))
    port_file = os.path.join(args.out, "port")
    log_path = os.path.join(args.out, "server.log")
    server = subprocess.Popen([args.server, "--listen", "127.0.0.1:0", "--port-file", port_file,
                               "--data-dir", args.out, "--content", tree, "--test-faults", "--test-clock", str(NOON),
                               "--tls-cert", os.path.join(args.out, "server.pem"),
                               "--tls-key", os.path.join(args.out, "server.key")],
                              stderr=open(log_path, "w"))
    for _ in range(500):
        if os.path.exists(port_file):
            break
        time.sleep(0.01)
    base = "https://127.0.0.1:%d/" % int(open(port_file).read())
    ck = Check(verbose=True)
    g = ServerDaily(args, base, os.path.join(args.out, "ca.pem"), os.path.join(args.out, "game"))
    try:
        g.boot()
        ck.true("the quiz clock is synced from the server's /time over TLS", g.wait_synced(20))
        g.cmd("set tutorials_shown_daily_quizzes bool true")
        g.cmd("daily calendar")
        g.step(1)
        cal = g.daily()["calendar"]
        ck.eq("today is the server's day", cal["selected"], 25)
        g.cmd("calls clear")
        g.tap(cal["actionAt"][0], cal["actionAt"][1], 0.2)
        scene = None
        for _ in range(80):
            g.cmd("settle")
            g.step(0.25)
            scene = g.cmd("scene")["tag"]
            if scene == 4:
                break
        calls = [c for c in g.cmd("calls")["calls"] if c["method"] == "downloadFileFromAWS"]
        ck.eq("the download is still recorded", [c["args"][0] for c in calls], ["daily-quiz/quizzes/1225.zip"])
        ck.eq("the real download opens the grid", scene, 4)
        ck.true("the day's folder came from the server",
                os.path.isfile(os.path.join(g.data, "daily-quiz", "1225", "quiz.json")))
        g.step(2)
        g.shot(os.path.join(args.out, "grid-from-server.png"))
    except Exception as e:
        ck.failures.append("error: %s" % e)
    finally:
        g.close()
        server.terminate()
        server.wait()
    log = open(log_path).read()
    ck.true("the server answered the time", "GET /time 200" in log)
    ck.true("the server sent the archive", "GET /store/daily-quiz/quizzes/1225.zip 200" in log)
    for f in ck.failures:
        print("FAIL", f)
    return 1 if ck.failures else 0


if __name__ == "__main__":
    sys.exit(main())
