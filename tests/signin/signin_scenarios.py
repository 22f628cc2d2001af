#!/usr/bin/env python3
"""signin_scenarios.py: the desktop sign-in end to end through `tavora --headless --real-sign-in`
against a real tavora-server over TLS.

The player opens the side menu and taps "Login to Facebook"; the game asks the server for a
device code and opens its link page (recorded headless, read with `links`). This script is the
browser: it fetches that page and signs in and approves through the server's own forms with a
test account. The game's poll gets {uid, atkn}: the login callbacks fire, the cloud save starts
(a fresh account: one forced upload carrying the daily quizzes) and the row reads "Log Out of
Facebook". A restart signs in again from the kept login without the browser; "Log Out" revokes
the token on the server. A refused link, a code left to expire and a server that cannot be
reached each leave the game signed out with a message.
usage: signin_scenarios.py TAVORA SERVER WORKDIR
"""
import json
import os
import re
import shutil
import stat
import sys
import urllib.parse

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "server"))
from server_client import Client  # noqa: E402
from server_fixture import Server  # noqa: E402
from tavora_driver import Check, Program, headless_args  # noqa: E402

EMAIL, PASSWORD = "desk-player@example.org", "a long desk password"
LOG_IN, LOG_OUT = "Login to Facebook", "Log Out of Facebook"


class Game(Program):
    answer_limit = 400

    def __init__(self, exe, work, server):
        self.data = os.path.join(work, "player")
        self.work = work
        shutil.rmtree(self.data, ignore_errors=True)
        server.config(self.data)
        super().__init__(headless_args(exe, self.data) + ["--real-sign-in"])
        self.boot()
        # A player past the first session: no first-run overlays over the lobby.
        self.cmd("set tutorial-hint-shown bool true")
        self.restart()

    def launch(self):
        super().launch()
        if hasattr(self, "booted"):
            self.boot()

    def boot(self):
        self.booted = True
        self.cmd("settle")
        self.step(4)
        # No catalogue on this server: the downloadable categories fall back to the copy on disk.
        for _ in range(3):
            self.cmd('callback onDownloadProgressChanged "category-metadata.json" -1')
        self.cmd("settle")

    def sync(self):
        return self.cmd("sync")

    def sign_in_state(self):
        return self.cmd("sign-in")

    def links(self):
        return self.cmd("links")["links"]

    def messages(self):
        return [m for m in self.cmd("messages")["messages"] if m["title"] == "Log in"]

    def calls(self, method):
        return [c for c in self.cmd("calls")["calls"] if c["method"] == method]

    def wait(self, pred, limit=60.0, dt=1.0):
        """Steps the game's clock (its poll runs on it) until pred holds."""
        t = 0.0
        while t <= limit:
            self.cmd("settle")
            if pred():
                return True
            self.step(dt)
            t += dt
        return False

    # ---- the side menu, by taps ----
    def open_menu(self):
        menu = self.tree("SlideMenu")
        button = next(c for c in menu["children"] if c.get("name") == "menu-button")
        self.cmd("tap %g %g" % (button["position"][0] + button["size"][0] / 2,
                                 button["position"][1] + button["size"][1] / 2))
        self.step(0.8)

    def login_row(self):
        """The social row's label and its centre on screen (the panel is a layer: its position is
        its lower-left corner)."""
        panel = self.tree("menu-panel")
        row = next(c for c in panel["children"] if c.get("name") == "menu-row-5")
        label = next(c for c in row["children"] if c.get("name") == "menu-label")
        return label["text"], (panel["position"][0] + row["position"][0] + row["size"][0] / 2,
                               panel["position"][1] + row["position"][1] + row["size"][1] / 2)

    def menu_label(self):
        """What the row reads when the menu opens (it refreshes then); the menu is closed again."""
        self.open_menu()
        text, _ = self.login_row()
        self.cmd("tap 100 300")  # left of the panel: closes it
        self.step(0.5)
        return text

    def tap_login_row(self):
        self.open_menu()
        text, (x, y) = self.login_row()
        self.cmd("tap %g %g" % (x, y))
        self.step(0.5)
        self.cmd("settle")
        return text

    def kept(self):
        path = os.path.join(self.data, "account.json")
        if not os.path.exists(path):
            return None
        with open(path) as f:
            return json.load(f), stat.S_IMODE(os.stat(path).st_mode)


class Browser(Client):
    """The player's browser: keeps the web session's cookie and each form's CSRF token."""

    def __init__(self, server):
        super().__init__(server.base, ca_file=server.ca)
        self.server = server

    def open(self, link):
        """GET of the page the game opened; its user code."""
        ck_base = self.server.base
        assert link.startswith(ck_base), link
        status, body = self.page(link[len(ck_base):])
        code = urllib.parse.parse_qs(urllib.parse.urlparse(link).query)["code"][0]
        return status, body, code

    def decide(self, code, decision):
        return self.page("link", {"code": code, "decision": decision})


def initmobile(server, uid, atkn):
    return Client(server.base, ca_file=server.ca).run(action="initmobile", uid=uid, atkn=atkn)


def approve_through_browser(g, ck, server, browser):
    """The first sign-in of a fresh install on an empty account."""
    g.cmd("set daily_quiz_status_20231110 int 2")
    g.cmd("set coins int 420")
    g.cmd("links clear")
    g.cmd("calls clear")
    ck.eq("signed out at first: the row", g.menu_label(), LOG_IN)
    ck.eq("the row asks the desktop side", g.tap_login_row(), LOG_IN)
    ck.eq("connectFB was called once", len(g.calls("connectFB")), 1)
    links = g.links()
    ck.eq("one page opened", len(links), 1)
    link = links[0] if links else ""
    ck.true("the page is the server's link page", link.startswith(server.base + "link?code="))
    ck.true("the game waits for the approval", g.sign_in_state()["active"])
    # A second tap while waiting opens the same page: one code, not a new one.
    g.tap_login_row()
    ck.eq("a second tap reopens the same page", g.links(), [link, link])
    g.step(6)
    g.cmd("settle")
    ck.eq("nothing signed in before the approval", g.sync()["uid"], "")

    status, body, code = browser.open(link)
    ck.eq("the link page opens", status, 200)
    ck.true("it asks to sign in, with the game's code", 'id="signin"' in body and code in body)
    status, body = browser.page("account/signin", {"email": EMAIL, "password": PASSWORD, "code": code})
    ck.true("signing in leads to the link form", status == 200 and 'id="link"' in body)
    status, body = browser.decide(code, "link")
    ck.true("the device is linked", status == 200 and 'id="linked"' in body)

    ck.true("the game's poll signs it in", g.wait(lambda: g.sync()["uid"] != ""))
    uid = g.sync()["uid"]
    ck.true("the uid is the account's", re.match(r"tv[0-9a-f]{24}$", uid) is not None)
    kept = g.kept()
    ck.true("the login is kept in account.json", kept is not None and kept[0].get("uid") == uid)
    ck.eq("readable by its owner only", kept[1] & 0o077 if kept else None, 0)
    ck.eq("the login callback reached the game", g.cmd("get fb-user")["value"], True)
    ck.eq("and was reported once", len([c for c in g.calls("trackEvent") if c["args"][:1] == ["Facebook Login"]]), 1)
    ck.true("the cloud save synced", g.wait(lambda: g.sync()["synced"]))
    atkn = kept[0]["atkn"] if kept else ""
    data = initmobile(server, uid, atkn).get("data", {})
    ck.true("the server holds the upload", data.get("lts", 0) > 0)
    ck.eq("with the device's coins", data.get("coins"), 420)
    ck.eq("and its quizzes: the forced upload of a fresh account", data.get("dqz"), {"20231110": 1})
    ck.eq("the row now logs out", g.menu_label(), LOG_OUT)
    g.open_menu()
    g.cmd("shot " + os.path.join(g.work, "menu-signed-in.png"))
    g.cmd("tap 100 300")
    g.step(0.5)
    ck.eq("no message on success", g.messages(), [])
    return uid, atkn


def kept_login_after_restart(g, ck, server, uid):
    g.restart()
    g.cmd("links clear")
    ck.true("the kept login signs in again", g.wait(lambda: g.sync()["uid"] == uid, limit=10))
    ck.true("and syncs", g.wait(lambda: g.sync()["synced"], limit=20))
    ck.eq("without the browser", g.links(), [])
    ck.eq("without a new code", g.sign_in_state()["active"], False)
    ck.eq("the row logs out", g.menu_label(), LOG_OUT)


def logout_revokes(g, ck, server, uid, atkn):
    ck.eq("the token works before logout", initmobile(server, uid, atkn).get("sxs"), 1)
    g.cmd("calls clear")
    ck.eq("the row logs out", g.tap_login_row(), LOG_OUT)
    ck.eq("fbLogout was called", len(g.calls("fbLogout")), 1)
    s = g.sync()
    ck.eq("the cloud save forgot the account", (s["uid"], s["synced"]), ("", False))
    ck.eq("the kept login is gone", g.kept(), None)
    ck.eq("a request with the old token is refused", initmobile(server, uid, atkn).get("sxs"), 0)
    ck.eq("the row logs in again", g.menu_label(), LOG_IN)
    g.restart()
    g.step(2)
    g.cmd("settle")
    ck.eq("a restart after logout stays signed out", g.sync()["uid"], "")


def refused_in_the_browser(g, ck, server, browser):
    g.cmd("links clear")
    g.cmd("messages clear")
    g.tap_login_row()
    links = g.links()
    ck.eq("a new page opened", len(links), 1)
    status, body, code = browser.open(links[0] if links else server.base + "link?code=x")
    ck.true("signed in already: the link form", status == 200 and 'id="link"' in body and "Don't link" in body)
    status, body = browser.decide(code, "deny")
    ck.true("the player refuses", status == 200 and 'id="refused"' in body)
    ck.true("the game stops waiting", g.wait(lambda: not g.sign_in_state()["active"], limit=20))
    msgs = g.messages()
    ck.true("it says so", len(msgs) == 1 and "not linked" in msgs[0]["message"])
    ck.eq("and stays signed out", (g.sync()["uid"], g.kept()), ("", None))
    ck.eq("the row still logs in", g.menu_label(), LOG_IN)


def left_to_expire(g, ck, server, browser):
    g.cmd("links clear")
    g.cmd("messages clear")
    g.tap_login_row()
    links = g.links()
    ck.true("the game waits", g.sign_in_state()["active"])
    # Nobody confirms the page for longer than the code lives.
    g.cmd("clock advance 660")
    ck.true("the game gives up", g.wait(lambda: not g.sign_in_state()["active"], limit=12))
    msgs = g.messages()
    ck.true("it says the page was not confirmed in time", len(msgs) == 1 and "in time" in msgs[0]["message"])
    # A late approval in the browser (the server's code may still live) signs nothing in here.
    if links:
        _, _, code = browser.open(links[0])
        browser.decide(code, "link")
    g.step(12)
    g.cmd("settle")
    ck.eq("a late approval changes nothing", (g.sync()["uid"], g.kept()), ("", None))


def server_unreachable(g, ck, server):
    g.cmd("messages clear")
    server.kill()
    g.tap_login_row()
    ck.true("the game stops at once", g.wait(lambda: not g.sign_in_state()["active"], limit=10))
    msgs = g.messages()
    ck.true("and says the server could not be reached",
            len(msgs) == 1 and "could not be reached" in msgs[0]["message"])
    ck.eq("still signed out", g.sync()["uid"], "")
    ck.true("the program still answers", g.cmd("scene")["tag"] == 1)


def main():
    exe, server_bin, work = sys.argv[1], sys.argv[2], sys.argv[3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    content = os.path.join(work, "content")
    os.makedirs(os.path.join(content, "content"))
    os.makedirs(os.path.join(content, "store"))
    server = Server(server_bin, os.path.join(work, "server"), content)
    ck = Check(verbose=True)
    g = None
    try:
        # The test account, made in the browser before the game asks.
        browser = Browser(server)
        browser.page("account")
        status, _ = browser.page("account/signup", {"email": EMAIL, "password": PASSWORD})
        assert status == 200, status
        browser.page("account/signout", {})
        g = Game(exe, work, server)
        uid, atkn = approve_through_browser(g, ck, server, browser)
        kept_login_after_restart(g, ck, server, uid)
        logout_revokes(g, ck, server, uid, atkn)
        refused_in_the_browser(g, ck, server, browser)
        left_to_expire(g, ck, server, browser)
        server_unreachable(g, ck, server)
    except Exception as e:  # a command that failed or a page the scenario cannot use
        ck.failures.append("error: %r" % e)
    finally:
        if g:
            g.close()
        server.stop()
    for f in ck.failures:
        print("FAIL", f)
    print("%d failures" % len(ck.failures))
    return 1 if ck.failures else 0


if __name__ == "__main__":
    sys.exit(main())
