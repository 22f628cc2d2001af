#!/usr/bin/env python3
"""window_signin.py: the desktop sign-in in the real window under Xvfb, with a real browser.

The game runs in its window against tavora-server over TLS. The side menu's "Login to
Facebook" makes the game open the server's link page through xdg-open, which starts chromium
(the test's default browser, trusting exactly the test server's key). browser_user.js then acts
as the player at that browser: signs in with a test account and links the device. The game's
poll signs it in: the login is kept, the cloud save uploads, and the menu's row reads "Log Out
of Facebook". The display is screenshot at each step (the game on the left, the browser on the
right) into OUT; with --docs DIR, half-size copies of two of them and the link form go to DIR.
  xvfb-run -a -s "-screen 0 1340x1136x24" python3 window_signin.py --tavora EXE --server EXE \\
      --resources DIR --out DIR [--docs docs/screenshots]
"""
import argparse
import json
import os
import shutil
import signal
import socket
import stat
import subprocess
import sys
import time
import zlib

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "menus"))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "rewards"))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "server"))
from reward_screens import read_png  # noqa: E402
from server_client import Client  # noqa: E402
from server_fixture import Server  # noqa: E402
from signin_scenarios import EMAIL, PASSWORD, Game  # noqa: E402
from window_replay import click_at, grab_screen, xdo  # noqa: E402

W, H = 640, 1136
BROWSER_X = 660  # the browser's window sits right of the game's


def spki_of(cert):
    """Base64 SHA-256 of the certificate's public key: the one key the browser trusts."""
    pub = subprocess.run(["openssl", "x509", "-in", cert, "-pubkey", "-noout"], check=True,
                         capture_output=True).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=pub, check=True,
                         capture_output=True).stdout
    digest = subprocess.run(["openssl", "dgst", "-sha256", "-binary"], input=der, check=True,
                            capture_output=True).stdout
    return subprocess.run(["openssl", "base64", "-A"], input=digest, check=True, capture_output=True).stdout.decode()


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def write_browser(out, spki, port):
    """The test's default browser for xdg-open: chromium on the same display, with a debugging
    port for browser_user.js. It notes each address it is asked to open and its own pid."""
    path = os.path.join(out, "browser.sh")
    profile = os.path.join(out, "chromium-profile")
    # A fresh profile that does not offer to keep the test account's password over the page.
    os.makedirs(os.path.join(profile, "Default"))
    with open(os.path.join(profile, "Default", "Preferences"), "w") as f:
        json.dump({"credentials_enable_service": False, "profile": {"password_manager_enabled": False}}, f)
    # --test-type: no bar about the flags a test browser runs with.
    flags = ["--no-first-run", "--no-default-browser-check", "--password-store=basic", "--disable-gpu",
             "--test-type", "--user-data-dir=" + profile,
             "--ignore-certificate-errors-spki-list=" + spki, "--remote-debugging-port=%d" % port,
             "--window-position=%d,0" % BROWSER_X, "--window-size=680,1136"]
    if os.getuid() == 0:
        flags.append("--no-sandbox")  # chromium refuses root otherwise
    with open(path, "w") as f:
        f.write("#!/bin/sh\n")
        f.write('echo "$1" >> "%s"\n' % os.path.join(out, "opened.txt"))
        f.write('echo $$ > "%s"\n' % os.path.join(out, "browser.pid"))
        f.write('exec chromium %s "$1" >/dev/null 2>&1\n' % " ".join("'%s'" % a for a in flags))
    os.chmod(path, 0o755)
    return path


def half_size_png(src, dst):
    """A half-size copy (2 x 2 averages) for the documentation folder."""
    w, h, rows = read_png(src)
    out = []
    for y in range(0, h - 1, 2):
        a, b = rows[y], rows[y + 1]
        line = bytearray(b"\0")
        for x in range(0, w - 1, 2):
            for k in range(3):
                line.append((a[x][k] + a[x + 1][k] + b[x][k] + b[x + 1][k]) // 4)
        out.append(bytes(line))

    def chunk(t, data):
        c = t + data
        return len(data).to_bytes(4, "big") + c + (zlib.crc32(c) & 0xFFFFFFFF).to_bytes(4, "big")
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", (w // 2).to_bytes(4, "big") + (h // 2).to_bytes(4, "big") +
                                       bytes([8, 2, 0, 0, 0]))
    png += chunk(b"IDAT", zlib.compress(b"".join(out), 9)) + chunk(b"IEND", b"")
    with open(dst, "wb") as f:
        f.write(png)


def main():
    ap = argparse.ArgumentParser()
    for a in ("--tavora", "--server", "--resources", "--out"):
        ap.add_argument(a, required=True)
    ap.add_argument("--docs", help="also keep half-size copies of the shots in this folder")
    args = ap.parse_args()
    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    # An empty downloadable catalogue: the lobby has nothing to add and nothing to complain of.
    content = os.path.join(out, "content")
    os.makedirs(os.path.join(content, "content", "main-puzzle"))
    os.makedirs(os.path.join(content, "store"))
    with open(os.path.join(content, "content", "main-puzzle", "category-metadata.json"), "w") as f:
        json.dump({"icon-pack-version": 1, "categories": []}, f)
    server = Server(args.server, os.path.join(out, "server"), content)
    failures = []

    def check(what, ok):
        print("%s %s" % ("ok  " if ok else "FAIL", what))
        if not ok:
            failures.append(what)

    game = browser_pid = None
    debug_port = free_port()
    user = os.path.join(HERE, "browser_user.js")
    shots = {}
    try:
        account = Client(server.base, ca_file=server.ca)
        account.page("account")
        status, _ = account.page("account/signup", {"email": EMAIL, "password": PASSWORD})
        check("the test account exists", status == 200)

        # A player past the first session with the consent answered; the catalogue falls back.
        g = Game(args.tavora, out, server)
        g.cmd("set desktop_ad_consent int 1")
        g.cmd("set coins int 310")
        data = g.data
        g.close()

        env = dict(os.environ, SDL_AUDIODRIVER="dummy",
                   BROWSER=write_browser(out, spki_of(os.path.join(server.folder, "server.pem")), debug_port),
                   # No desktop's own URL handlers: xdg-open goes to BROWSER.
                   XDG_DATA_DIRS=os.path.join(out, "no-handlers"), XDG_DATA_HOME=os.path.join(out, "no-handlers"),
                   XDG_CONFIG_HOME=os.path.join(out, "xdg-config"))
        env.pop("SDL_VIDEODRIVER", None)
        for k in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"):
            env.pop(k, None)
        game = subprocess.Popen([args.tavora, "--size", "%dx%d" % (W, H), "--seed", "7", "--data-dir", data,
                                 "--resources", args.resources], env=env, stderr=subprocess.DEVNULL)
        win = xdo("search", "--sync", "--onlyvisible", "--pid", game.pid).split("\n")[0]
        xdo("windowmove", "--sync", win, 0, 0)
        geo = dict(line.split("=") for line in xdo("getwindowgeometry", "--shell", win).splitlines() if "=" in line)
        ox, oy = int(geo.get("X", 0)), int(geo.get("Y", 0))
        print("the game's window: %s" % geo)

        def tap(x, y):
            click_at(ox + x, oy + H - y)

        def shot(label):
            png = os.path.join(out, "window-signin-%s.png" % label)
            grab_screen(out, png)
            shots[label] = png

        def white_in_row_end(label):
            """White text pixels at the right end of the social row: "Log Out of Facebook" reaches
            there, "Login to Facebook" does not."""
            _, _, rows = read_png(shots[label])
            return sum(1 for y in range(oy + 262, oy + 290) for x in range(ox + 596, ox + 630)
                       if min(rows[y][x]) > 200)

        def node(*a):
            r = subprocess.run(["node", user, str(debug_port)] + [str(v) for v in a], capture_output=True, text=True,
                               timeout=60)
            sys.stdout.write(r.stdout)
            check("browser step %s" % a[0], r.returncode == 0)
            if r.returncode:
                sys.stdout.write(r.stderr)

        time.sleep(9.0)  # the splash and its sheets
        tap(590, 1086)  # the menu button
        time.sleep(1.2)
        shot("menu-signed-out")
        tap(475, 861)  # "Login to Facebook"
        opened = os.path.join(out, "opened.txt")
        for _ in range(150):
            if os.path.exists(opened) and os.path.exists(os.path.join(out, "browser.pid")):
                break
            time.sleep(0.1)
        links = open(opened).read().split() if os.path.exists(opened) else []
        check("the game opened one page through xdg-open", len(links) == 1)
        link = links[0] if links else ""
        check("the server's link page", link.startswith(server.base + "link?code="))
        if os.path.exists(os.path.join(out, "browser.pid")):
            browser_pid = int(open(os.path.join(out, "browser.pid")).read())
        for _ in range(100):  # the browser's debugging port
            try:
                socket.create_connection(("127.0.0.1", debug_port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.2)
        node("shown", link, os.path.join(out, "page-link.png"))
        shot("page-opened")
        node("approve", EMAIL, PASSWORD, os.path.join(out, "page-"))
        shot("linked")

        # The game polls every few seconds, then the cloud save signs in and uploads.
        kept = os.path.join(data, "account.json")
        for _ in range(300):
            if os.path.exists(kept):
                break
            time.sleep(0.1)
        check("the game kept the login", os.path.exists(kept))
        login = json.load(open(kept)) if os.path.exists(kept) else {}
        check("readable by its owner only", os.path.exists(kept) and stat.S_IMODE(os.stat(kept).st_mode) & 0o077 == 0)
        uploaded = {}
        for _ in range(100):
            uploaded = Client(server.base, ca_file=server.ca).run(action="initmobile", uid=login.get("uid", ""),
                                                                  atkn=login.get("atkn", "")).get("data", {})
            if uploaded.get("lts", 0) > 0:
                break
            time.sleep(0.2)
        check("the cloud save uploaded the game (%s)" % {k: uploaded.get(k) for k in ("lts", "coins")},
              uploaded.get("lts", 0) > 0 and uploaded.get("coins") == 310)
        # The browser steps aside; the game's menu shows the account.
        tap(590, 1086)
        time.sleep(1.2)
        shot("menu-signed-in")
        check("the menu row turned to Log Out of Facebook",
              white_in_row_end("menu-signed-in") > 20 and white_in_row_end("menu-signed-out") < 5)
        node("close")
    finally:
        if game:
            game.terminate()
            try:
                game.wait(timeout=20)
            except subprocess.TimeoutExpired:
                game.kill()
        if browser_pid:
            try:
                os.kill(browser_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        server.stop()
    if args.docs and not failures:
        os.makedirs(args.docs, exist_ok=True)
        for label in ("page-opened", "menu-signed-in"):
            half_size_png(shots[label], os.path.join(args.docs, "window-signin-%s.png" % label))
        shutil.copy(os.path.join(out, "page-confirm.png"), os.path.join(args.docs, "window-signin-link-form.png"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
