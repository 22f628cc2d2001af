#!/usr/bin/env python3
"""daily_scenarios.py: the daily quiz through `tavora --headless` against a local server.

The server answers the time service and serves the metadata; the recording platform's
downloads are carried out by this script as the platform side would (the archive is copied to
the destination the game asked for, then the progress callbacks are delivered). The day's
puzzle is a packaged level, unscrambled with the content tool.
usage: daily_scenarios.py --tavora EXE --resources DIR --content-tool EXE --out DIR [NAME]
"""
import argparse
import http.server
import json
import os
import shutil
import subprocess
import sys
import threading
import time
import zipfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "menus"))
from tavora_driver import Check, headless_args  # noqa: E402
from server_fixture import Server  # noqa: E402
from whole_game import Game, solve_level, world_centre  # noqa: E402

# 2026-12-25 12:00 UTC.
NOON = 1798200000


class TimeServer:
    """/time answers what `mode` says and counts the requests; /content/... serves files."""

    def __init__(self, root):
        self.mode = "down"
        self.seconds = NOON
        self.requests = 0
        self.root = root
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *a):
                pass

            def do_GET(self):
                if self.path == "/time":
                    outer.requests += 1
                    if outer.mode == "down":
                        return self.reply(503, b"{}")
                    body = {"up": {"dateString": str(outer.seconds)},
                            "garbage": {"dateString": "abc"}}[outer.mode]
                    return self.reply(200, json.dumps(body).encode())
                path = os.path.normpath(os.path.join(outer.root, self.path.lstrip("/")))
                if path.startswith(outer.root) and os.path.isfile(path):
                    with open(path, "rb") as f:
                        return self.reply(200, f.read())
                self.reply(404, b"")

            def reply(self, status, body):
                self.send_response(status)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, path):
        return "http://127.0.0.1:%d/%s" % (self.port, path)


def day_archive(tool, resources, work, name):
    """A day archive NAME.zip holding popculture's first level as NAME/quiz.json with its pictures."""
    plain = os.path.join(work, "level.json")
    subprocess.run([tool, "unscramble", os.path.join(resources, "common/puzzles/en_popculture.json"), plain], check=True)
    level = json.load(open(plain))[0]
    path = os.path.join(work, name + ".zip")
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(name + "/", "")
        z.writestr(name + "/quiz.json", json.dumps([level]))
        for w in level:
            kind = "emojis" if w.get("hint-type") == "emojis" else "images"
            for pic in w.get("images", []):
                src = os.path.join(resources, "common/puzzles", kind, pic)
                if os.path.exists(src):
                    z.write(src, "%s/%s/%s" % (name, kind, pic))
    return path


class Daily(Game):
    def __init__(self, args, server, size="640x1136", name="run"):
        self.data = os.path.join(args.out, name)
        shutil.rmtree(self.data, ignore_errors=True)
        os.makedirs(self.data)
        with open(os.path.join(self.data, "config.json"), "w") as f:
            json.dump({"time_service_url": server.url("time"), "content_server_url": server.url("content/")}, f)
        super().__init__(args.tavora, args.resources, self.data, size, [])
        self.args, self.server = args, server
        self.cmd("clock set %d" % NOON)

    def boot(self):
        """A second launch: the first session's overlays are behind the player."""
        self.cmd("settle")
        self.step(4)
        self.cmd("set tutorial-hint-shown bool true")
        self.restart()
        self.cmd("clock set %d" % NOON)
        self.cmd("settle")
        self.step(4)

    def shot(self, name):
        self.cmd("shot " + os.path.join(self.args.out, name))

    def daily(self):
        return self.cmd("daily")

    def wait_synced(self, limit=70):
        t = 0
        while t < limit and not self.daily()["synced"]:
            self.step(1)
            self.cmd("settle")
            t += 1
        return self.daily()["synced"]

    def deliver(self, archive):
        """Carries out the game's last day-archive download, as the platform side would."""
        calls = [c for c in self.cmd("calls")["calls"] if c["method"] == "downloadFileFromAWS"]
        if not calls:
            raise RuntimeError("no download was asked for")
        key, dest = calls[-1]["args"]
        shutil.copy(archive, dest)
        for p in (0, 50, 100):
            self.cmd('callback onDownloadProgressChanged "%s" %d' % (key, p))
        return key


def quiet(g):
    """The calendar past its hints: a still screen, so long waits draw nothing."""
    g.cmd("set tutorials_shown_daily_quizzes bool true")
    g.cmd("daily calendar")
    g.step(0.5)


def time_down_then_up(g, ck):
    g.boot()
    ck.eq("not synced while the service is down", g.daily()["synced"], False)
    hit = world_centre(g.cmd("tree")["tree"], "btn-play-daily")
    g.tap(hit[0], hit[1], 0.5)
    ck.eq("the lobby's Play Now stays in the lobby without the time", g.cmd("scene")["tag"], 1)
    quiet(g)
    before = g.server.requests
    # Replies come back in real time: settle after each virtual second so none is outrun.
    for _ in range(60):
        g.step(1)
        g.cmd("settle")
    sent = g.server.requests - before
    ck.true("a bounded number of time requests in 60 s (%d)" % sent, 1 <= sent <= 8)
    g.server.mode = "up"
    ck.true("synced once the service answers", g.wait_synced())
    d = g.daily()
    ck.eq("quiz clock from the server (+4 h)", d["quizTime"][:13], "2026-12-25 16")


def garbage_is_ignored(g, ck):
    g.server.mode = "garbage"
    g.boot()
    quiet(g)
    for _ in range(20):
        g.step(1)
        g.cmd("settle")
    ck.eq("a garbage dateString is no answer", g.daily()["synced"], False)
    g.server.mode = "up"
    ck.true("a later good answer syncs", g.wait_synced())


def device_clock_does_not_move_the_day(g, ck):
    g.server.mode = "up"
    g.server.seconds = NOON + 7 * 3600 + 59 * 60  # 19:59 UTC: 23:59 on the quiz clock
    g.boot()
    ck.true("synced", g.wait_synced())
    ck.eq("19:59 local is still the 25th", g.daily()["quizTime"][:10], "2026-12-25")
    g.cmd("clock advance 86400")
    ck.eq("device clock +1 day: same quiz day", g.daily()["quizTime"][:10], "2026-12-25")
    quiet(g)
    g.step(65)
    ck.eq("a minute later the quiz day turns", g.daily()["quizTime"][:10], "2026-12-26")


def whole_path(g, ck):
    g.server.mode = "up"
    g.boot()
    ck.true("synced", g.wait_synced())
    hit = world_centre(g.cmd("tree")["tree"], "btn-play-daily")
    ck.true("the lobby shows the daily panel's Play Now", bool(hit))
    g.tap(hit[0], hit[1], 1.0)
    ck.eq("Play Now opens the calendar", g.cmd("scene")["tag"], 5)
    # The first visit's hints: the Got It button twice.
    for _ in range(2):
        got = world_centre(g.cmd("tree")["tree"], "got-it")
        if got:
            g.tap(got[0], got[1], 0.5)
    cal = g.daily()["calendar"]
    ck.eq("today selected", cal["selected"], 25)
    ck.eq("today's action", cal["action"], "Play Now")
    g.shot("calendar-today.png")
    g.tap(cal["actionAt"][0], cal["actionAt"][1], 0.2)
    ck.eq("downloading text", g.daily()["calendar"]["progress"], "Downloading[0%]...")
    archive = day_archive(g.args.content_tool, g.args.resources, g.data, "1225")
    key = g.deliver(archive)
    ck.eq("the key of today's archive", key, "daily-quiz/quizzes/1225.zip")
    g.step(1)
    ck.eq("the grid opens", g.cmd("scene")["tag"], 4)
    ck.eq("status 1 while playing", g.cmd("get daily_quiz_status_20261225")["value"], 1)
    ck.true("the day's folder is installed", os.path.isfile(os.path.join(g.data, "daily-quiz/1225/quiz.json")))
    ck.true("every word solved", solve_level(g, ck, g.args.out))
    g.step(3)
    ck.eq("status 2 after the last word", g.cmd("get daily_quiz_status_20261225")["value"], 2)
    ck.eq("one quiz completed", g.cmd("get total_completed_daily_quizzes")["value"], 1)
    ck.true("the day's folder is removed", not os.path.exists(os.path.join(g.data, "daily-quiz/1225")))
    g.cmd("daily calendar")
    g.step(1)
    cal = g.daily()["calendar"]
    ck.eq("the calendar marks the day completed", cal["completed"], "Completed!")
    g.shot("calendar-completed.png")


def unlock_yesterday(g, ck):
    g.server.mode = "up"
    g.boot()
    g.cmd("set tutorials_shown_daily_quizzes bool true")
    g.cmd("set coins int 25")
    g.cmd("daily calendar")
    g.step(1)
    cal = g.daily()["calendar"]
    cell = [c for c in cal["cells"] if c[0] == 24][0]
    ck.eq("yesterday is locked", cell[1], 4)
    g.tap(cell[2], cell[3], 0.2)
    cal = g.daily()["calendar"]
    ck.eq("yesterday offers Unlock", cal["action"], "Unlock")
    ck.eq("for 25", cal["cost"], "25")
    g.shot("calendar-unlock.png")
    g.tap(cal["actionAt"][0], cal["actionAt"][1], 0.5)
    cal = g.daily()["calendar"]
    ck.eq("exactly 25 coins unlock it", [c[1] for c in cal["cells"] if c[0] == 24][0], 2)
    ck.eq("coins spent", g.cmd("get coins")["value"], 0)
    ck.eq("then Play Now", cal["action"], "Play Now")


def leave_during_download(g, ck):
    g.server.mode = "up"
    g.boot()
    g.cmd("set tutorials_shown_daily_quizzes bool true")
    g.cmd("daily calendar")
    g.step(1)
    cal = g.daily()["calendar"]
    g.tap(cal["actionAt"][0], cal["actionAt"][1], 0.2)
    g.cmd("key back")
    g.step(0.5)
    ck.eq("the back key waits for the download", g.cmd("scene")["tag"], 5)
    g.cmd('callback onDownloadProgressChanged "daily-quiz/quizzes/1225.zip" -1')
    g.step(0.2)
    ck.eq("a failed download gives input back", g.daily()["calendar"]["input"], True)
    cal = g.daily()["calendar"]
    g.tap(cal["actionAt"][0], cal["actionAt"][1], 0.2)
    ck.eq("a second try downloads again", g.daily()["calendar"]["progress"], "Downloading[0%]...")
    x = world_centre(g.cmd("tree")["tree"], "x-button")
    g.tap(x[0], x[1], 0.2)
    g.step(1)
    ck.eq("the close button leaves during the download", g.cmd("scene")["tag"], 1)
    archive = day_archive(g.args.content_tool, g.args.resources, g.data, "1225")
    g.deliver(archive)
    g.step(1)
    ck.eq("a late report does not open the grid from the lobby", g.cmd("scene")["tag"], 1)


def screens(g, ck):
    g.server.mode = "up"
    g.boot()
    g.cmd("daily calendar")
    g.step(1)
    g.shot("calendar-hints-%s.png" % g.size_name)
    for _ in range(2):
        got = world_centre(g.cmd("tree")["tree"], "got-it")
        if got:
            g.tap(got[0], got[1], 0.5)
    g.shot("calendar-%s.png" % g.size_name)
    ck.eq("hints done", g.daily()["calendar"]["hintStep"], 2)


def real_server(args):
    """Today's puzzle from tavora-server over TLS: its time, metadata, icon pack and archive."""
    ck = Check(verbose=True)
    print("== real_server", flush=True)
    q = time.gmtime(time.time() + 4 * 3600)  # today on the quiz clock (the run is in UTC)
    name = "%02d%02d" % (q.tm_mon, q.tm_mday)
    root = os.path.join(args.out, "server-content")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "content/daily-quiz"))
    os.makedirs(os.path.join(root, "store/daily-quiz/quizzes"))
    # The category catalogue comes first: the daily quiz's metadata follows once it is settled.
    os.makedirs(os.path.join(root, "content/main-puzzle"))
    with open(os.path.join(root, "content/main-puzzle/category-metadata.json"), "w") as f:
        json.dump({"icon-pack-version": 0, "categories": []}, f)
    month = time.strftime("%B", q)
    with open(os.path.join(root, "content/daily-quiz/metadata.json"), "w") as f:
        json.dump({"smiley-pack-version": 1,
                   "year": {"Current Year": {month: [[q.tm_mday, "Test Day", "star.png"]]}}}, f)
    icon = os.path.join(args.resources, "w800/puzzles/daily_default/daily_default.webp")
    with zipfile.ZipFile(os.path.join(root, "content/daily-quiz/smileypack_webp.zip"), "w") as z:
        z.writestr("smileypack_webp/", "")
        z.write(icon, "smileypack_webp/star.webp")
    shutil.move(day_archive(args.content_tool, args.resources, args.out, name),
                os.path.join(root, "store/daily-quiz/quizzes", name + ".zip"))
    server = Server(args.server, os.path.join(args.out, "server-real"), root)
    data = os.path.join(args.out, "real-server")
    shutil.rmtree(data, ignore_errors=True)
    server.config(data)
    g = Game(args.tavora, args.resources, data, "640x1136", [])
    g.argv.append("--real-downloads")
    try:
        g.restart()
        g.cmd("settle")
        g.step(4)
        g.cmd("set tutorial-hint-shown bool true")
        g.cmd("set tutorials_shown_daily_quizzes bool true")
        g.restart()
        for _ in range(40):
            g.cmd("settle")
            g.step(0.25)
            d = g.cmd("daily")
            if d["synced"] and d["iconPack"]:
                break
        d = g.cmd("daily")
        ck.eq("the quiz clock is set by the server", d["synced"], True)
        ck.eq("the server's metadata is loaded", d["metadata"], True)
        ck.eq("and its icon pack", d["iconPack"], True)
        ck.eq("the icon pack's version is kept", g.cmd("get smiley_pack_local_version")["value"], 1)
        g.wait_for_scene([1])
        g.step(1)
        hit = world_centre(g.cmd("tree")["tree"], "btn-play-daily")
        g.tap(hit[0], hit[1], 1.0)
        cal = g.cmd("daily")["calendar"]
        ck.eq("today is selected", cal and cal["selected"], q.tm_mday)
        ck.eq("with the server's label", cal and cal["label"], "Test Day")
        g.cmd("shot " + os.path.join(args.out, "calendar-real-server.png"))
        g.tap(cal["actionAt"][0], cal["actionAt"][1], 0.2)
        for _ in range(40):
            if g.cmd("scene")["tag"] == 4:
                break
            g.cmd("settle")
            g.step(0.25)
        ck.eq("the downloaded day opens in the grid", g.cmd("scene")["tag"], 4)
        ck.eq("the day's folder is installed", os.path.isfile(os.path.join(data, "daily-quiz", name, "quiz.json")), True)
    except Exception as e:
        ck.failures.append("error: %s" % e)
    finally:
        g.close()
        server.stop()
    for f in ck.failures:
        print("FAIL real_server", f)
    return len(ck.failures)


SCENARIOS = {
    "time_down_then_up": time_down_then_up,
    "garbage_is_ignored": garbage_is_ignored,
    "device_clock_does_not_move_the_day": device_clock_does_not_move_the_day,
    "whole_path": whole_path,
    "unlock_yesterday": unlock_yesterday,
    "leave_during_download": leave_during_download,
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tavora", required=True)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--content-tool", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--server", default="")
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    os.environ["TZ"] = "UTC"
    os.makedirs(args.out, exist_ok=True)
    content = os.path.join(args.out, "content")
    os.makedirs(content, exist_ok=True)
    failures = 0
    runs = [(n, "640x1136") for n in (args.names or SCENARIOS) if n in SCENARIOS] + [("screens", s) for s in ("640x1136", "768x1024")]
    for name, size in runs:
        server = TimeServer(content)
        g = Daily(args, server, size, "%s-%s" % (name, size))
        g.size_name = size
        g.work = args.out
        ck = Check(verbose=True)
        print("==", name, size, flush=True)
        try:
            (SCENARIOS.get(name) or screens)(g, ck)
        except Exception as e:
            ck.failures.append("error: %s" % e)
        finally:
            g.close()
            server.httpd.shutdown()
        for f in ck.failures:
            print("FAIL", name, f)
        failures += len(ck.failures)
    if args.server and (not args.names or "real_server" in args.names):
        failures += real_server(args)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
