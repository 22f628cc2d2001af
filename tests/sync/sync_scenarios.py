#!/usr/bin/env python3
"""sync_scenarios.py: the cloud save through two (and three) `tavora --headless` programs, each on
its own data folder, against one real tavora-server over TLS with a local certificate authority.

A fresh install on an empty account uploads once (with its daily quizzes); a second install on
the same account is offered the choice, sends nothing before it, answers "no" then "Existing";
a third (screen type 0) chooses "New"; a device in the middle of a level restores the newer state
and is returned to the lobby without its exit-save reaching the server; a refused token and
server faults change nothing. Shots of the dialog on types 0 and 2 go to WORKDIR.
usage: sync_scenarios.py TAVORA SERVER WORKDIR
"""
import json
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "server"))
from png_pixels import world_centre  # noqa: E402
from tavora_driver import Check, Program, find_path, headless_args  # noqa: E402
from server_client import Client  # noqa: E402


def make_ca(d):
    cmd = (
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=SyncTestCA "
        "-addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign && "
        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1 && "
        "printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > ext.cnf && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
        "-extfile ext.cnf")
    subprocess.run(cmd, shell=True, cwd=d, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def start_server(binary, d):
    port_file = os.path.join(d, "port")
    proc = subprocess.Popen([binary, "--listen", "127.0.0.1:0", "--port-file", port_file, "--data-dir", d,
                             "--tls-cert", os.path.join(d, "server.pem"), "--tls-key", os.path.join(d, "server.key"),
                             "--test-faults", "--base-url", "https://127.0.0.1/"], stderr=subprocess.DEVNULL)
    for _ in range(1000):
        if os.path.exists(port_file):
            with open(port_file) as f:
                text = f.read().strip()
            if text:
                return proc, int(text)
        if proc.poll() is not None:
            raise SystemExit("server exited at start")
        time.sleep(0.01)
    raise SystemExit("server did not start")


def ignores_anchor(n):
    c = n["class"]
    return "Layer" in c or "Scene" in c or c in ("SyncOption",)


class Device(Program):
    answer_limit = 400

    def __init__(self, exe, work, name, base, ca, size="640x1136"):
        self.data = os.path.join(work, name)
        self.work = work
        shutil.rmtree(self.data, ignore_errors=True)
        os.makedirs(os.path.join(self.data, "server"))
        shutil.copy(ca, os.path.join(self.data, "server", "ca.pem"))
        with open(os.path.join(self.data, "config.json"), "w") as f:
            json.dump({"ca_file": "server/ca.pem", "game_server_url": base}, f)
        super().__init__(headless_args(exe, self.data, size))
        self.ready()
        self.cmd("set tutorial-hint-shown bool true")

    def ready(self):
        self.cmd("settle")
        self.step(4)
        # No content server here: the downloadable catalogue falls back to the copy on disk.
        for _ in range(3):
            self.cmd('callback onDownloadProgressChanged "category-metadata.json" -1')

    def relaunch(self, kill=False):
        """Ends the program (SIGKILL, or quit) and starts it again on the same data folder."""
        if kill:
            self.p.kill()
            self.p.wait(timeout=30)
        else:
            self.close()
        self.launch()
        self.ready()

    def sync(self):
        return self.cmd("sync")

    def sign_in(self, uid, atkn):
        self.cmd('callback handleFBAuthParams {"uid":"%s","atkn":"%s"}' % (uid, atkn))

    def wait(self, pred, limit=40.0):
        t = 0.0
        while t < limit:
            self.cmd("settle")
            if pred(self.sync()):
                return True
            self.step(0.5)
            t += 0.5
        return False

    def world(self, name):
        path = find_path(self.cmd("tree")["tree"], name)
        if not path:
            raise RuntimeError("no node named " + name)
        return world_centre(path, ignores_anchor)

    def tap_node(self, name, wait=0.3):
        x, y = self.world(name)
        self.cmd("tap %g %g" % (x, y))
        self.step(wait)

    def confirms(self):
        return [c for c in self.cmd("calls")["calls"] if c["method"] == "showConfirmDialog"]

    def coins(self):
        v = self.cmd("get coins").get("value")
        return 100 if v is None else v

    def shot(self, name):
        self.cmd("shot " + os.path.join(self.work, name))


def server_data(client, uid, atkn):
    reply = client.run(action="initmobile", uid=uid, atkn=atkn)
    return reply.get("data", {})


def main():
    exe, server_bin, work = sys.argv[1], sys.argv[2], sys.argv[3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    srv_dir = os.path.join(work, "server")
    os.makedirs(srv_dir)
    make_ca(srv_dir)
    proc, port = start_server(server_bin, srv_dir)
    base = "https://127.0.0.1:%d/" % port
    ca = os.path.join(srv_dir, "ca.pem")
    client = Client(base, ca_file=ca)
    uid, atkn = client.link_new_player("sync-player@example.org", "a long sync password")
    ck = Check(verbose=True)
    devices = []
    try:
        # ---- a fresh install on an empty account ----
        a = Device(exe, work, "device-a", base, ca)
        devices.append(a)
        a.cmd("set daily_quiz_status_20231110 int 2")
        a.cmd("set coins int 640")
        a.sign_in(uid, atkn)
        ck.true("A synced after its first sign-in", a.wait(lambda s: s["synced"]))
        d = server_data(client, uid, atkn)
        ck.true("the server holds A's upload", d.get("lts", 0) > 0)
        ck.eq("A's coins on the server", d.get("coins"), 640)
        ck.eq("A's quiz travelled with the forced upload", d.get("dqz"), {"20231110": 1})
        ck.eq("A stays in the lobby", a.cmd("scene")["tag"], 1)
        lts_a = d.get("lts", 0)

        # ---- a second install on the same account: the choice, nothing sent before it ----
        b = Device(exe, work, "device-b", base, ca)
        devices.append(b)
        b.cmd("set coins int 35")
        b.sign_in(uid, atkn)
        ck.true("B is offered the choice", b.wait(lambda s: s["option"]))
        b.step(1.5)
        ck.true("the dialog is up on B", b.sync()["dialog"])
        ck.eq("nothing was written before the choice", server_data(client, uid, atkn).get("lts"), lts_a)
        b.shot("sync-dialog-type2.png")
        b.cmd("calls clear")
        b.tap_node("sync-body", wait=0.2)
        ck.eq("a tap on the body asks nothing", len(b.confirms()), 0)
        b.tap_node("button-Existing")
        ck.eq("Existing asks for a confirmation", len(b.confirms()), 1)
        b.cmd("callback handleConfirmAction 0")
        b.step(0.2)
        ck.eq("'no' clears the choice", b.sync()["choice"], 0)
        ck.true("both buttons are still there", find_path(b.cmd("tree")["tree"], "button-New") is not None)
        b.tap_node("button-Existing")
        b.cmd("callback handleConfirmAction 1")
        b.step(1.0)
        ck.true("the spinner turns in the kept panel", find_path(b.cmd("tree")["tree"], "spinner") is not None)
        b.shot("sync-dialog-working-type2.png")
        ck.true("B restored and synced", b.wait(lambda s: s["synced"]))
        b.step(1.0)
        ck.eq("B has A's coins", b.coins(), 640)
        ck.eq("B's quiz status came from the server", b.cmd("get daily_quiz_status_20231110").get("value"), 2)
        ck.eq("a restore uploads nothing", server_data(client, uid, atkn).get("lts"), lts_a)
        ck.true("the dialog is gone on B", not b.sync()["dialog"])

        # ---- a third install on screen type 0 chooses New ----
        c = Device(exe, work, "device-c", base, ca, size="640x900")
        devices.append(c)
        c.cmd("set coins int 77")
        c.sign_in(uid, atkn)
        ck.true("C is offered the choice", c.wait(lambda s: s["option"]))
        c.step(1.5)
        c.shot("sync-dialog-type0.png")
        scale = find_path(c.cmd("tree")["tree"], "sync-body")[-1]["scale"][0]
        ck.true("the dialog settles at 0.9 on type 0 (%g)" % scale, abs(scale - 0.9) < 1e-3)
        c.tap_node("button-New")
        c.cmd("callback handleConfirmAction 1")
        c.step(2.5)
        ck.true("C's upload went through", c.wait(lambda s: s["synced"]))
        d = server_data(client, uid, atkn)
        ck.eq("the server holds C's coins", d.get("coins"), 77)
        lts_c = d.get("lts", 0)
        ck.true("C's upload is newer", lts_c > lts_a)

        # ---- "New" whose upload fails puts the choices back with a word on why ----
        f = Device(exe, work, "device-f", base, ca)
        devices.append(f)
        f.sign_in(uid, atkn)
        ck.true("F is offered the choice", f.wait(lambda s: s["option"]))
        f.step(1.5)
        client.request("test/fault", {"kind": "drop", "path": "/engine/run.php", "count": "1", "ms": "0"})
        f.tap_node("button-New")
        f.cmd("callback handleConfirmAction 1")
        f.step(2.2)
        f.cmd("settle")
        f.step(0.1)
        msg = find_path(f.cmd("tree")["tree"], "message")
        ck.eq("the failure is said", msg and msg[-1].get("text"), "Could not reach the server.\nPlease choose again.")
        ck.true("the buttons are back", find_path(f.cmd("tree")["tree"], "button-New") is not None)
        ck.true("no spinner is left", find_path(f.cmd("tree")["tree"], "spinner") is None)
        f.shot("sync-dialog-failed-type2.png")
        lts_before = server_data(client, uid, atkn).get("lts")
        f.step(10)
        f.cmd("settle")
        ck.eq("nothing is uploaded behind the player's back", server_data(client, uid, atkn).get("lts"), lts_before)
        f.close()
        devices.remove(f)

        # ---- A is in the middle of a level when it restores C's newer state ----
        a.cmd("open-level popculture")
        a.step(2.0)
        ck.eq("A plays the grid", a.cmd("scene")["tag"], 4)
        a.sign_in(uid, atkn)
        ok = False
        for _ in range(40):
            a.cmd("settle")
            a.step(0.5)
            if a.cmd("scene")["tag"] == 1:
                ok = True
                break
        ck.true("A is back in the lobby", ok)
        a.cmd("settle")
        ck.eq("A has C's coins", a.coins(), 77)
        ck.eq("the grid's exit uploaded nothing over the restore", server_data(client, uid, atkn).get("lts"), lts_c)
        ck.eq("A's history is the server's", a.sync()["lastChanged"], lts_c)

        # ---- a refused token and server faults change nothing ----
        e = Device(exe, work, "device-e", base, ca)
        devices.append(e)
        e.cmd("set coins int 5")
        e.sign_in(uid, "+&%=" + "0" * 60)
        e.cmd("settle")
        e.step(3)
        e.cmd("settle")
        ck.eq("a refused token is not synced", e.sync()["synced"], False)
        ck.eq("a refused token offers nothing", e.sync()["option"], False)
        ck.eq("a refused token leaves the coins", e.coins(), 5)
        for kind in ("drop", "redirect", "notjson", "sxs0", "baddata"):
            client.request("test/fault", {"kind": kind, "path": "/engine/run.php", "count": "1", "ms": "0"})
            b.cmd("set coins int 9")
            b.cmd("callback handleGiveMoreCoins {}", check=False)
            b.sign_in(uid, atkn)
            b.cmd("settle")
            b.step(0.5)
            ck.true("B still runs after %s" % kind, b.cmd("scene")["ok"])
        ck.true("B signs in again after the faults", b.wait(lambda s: s["synced"], 80))
        ck.eq("the server's record was not touched by the faults", server_data(client, uid, atkn).get("coins"), 77)

        # ---- coin reports whose answers never come, then a later run of the program ----
        # Killed while the server holds the report: it is carried out with nobody listening.
        client.request("test/fault", {"kind": "delay", "path": "/engine/run.php", "count": "1", "ms": "3000"})
        b.cmd('callback handleGiveMoreCoins {"coins":25}')
        time.sleep(1.0)
        b.relaunch(kill=True)
        time.sleep(3.0)
        ck.eq("the report arrived after B was killed", server_data(client, uid, atkn).get("coins"), 102)
        ck.eq("B's next run knows of one report without an answer", b.sync()["unanswered"], 1)
        b.sign_in(uid, atkn)
        ck.true("B synced again", b.wait(lambda s: s["synced"] and s["unanswered"] == 0))
        ck.eq("the killed report counts once", server_data(client, uid, atkn).get("coins"), 102)
        ck.eq("B agrees", b.coins(), 102)
        # Carried out, its answer lost; the program quits before its retry.
        client.request("test/fault", {"kind": "lostreply", "path": "/engine/run.php", "count": "1", "ms": "0"})
        b.cmd('callback handleGiveMoreCoins {"coins":10}')
        b.cmd("settle")
        ck.eq("the lost answer holds B back", b.sync()["synced"], False)
        b.relaunch()
        b.sign_in(uid, atkn)
        ck.true("B synced after its restart", b.wait(lambda s: s["synced"] and s["unanswered"] == 0))
        ck.eq("the report with the lost answer counts once", server_data(client, uid, atkn).get("coins"), 112)
        ck.eq("B agrees again", b.coins(), 112)
    finally:
        for dv in devices:
            try:
                dv.close()
            except Exception:
                pass
        proc.terminate()
        proc.wait()
    for f in ck.failures:
        print("FAIL", f)
    print("%d passed, %d failed" % (0 if ck.failures else 1, 1 if ck.failures else 0))
    return 1 if ck.failures else 0


if __name__ == "__main__":
    sys.exit(main())
