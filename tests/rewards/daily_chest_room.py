#!/usr/bin/env python3
"""daily_chest_room.py: the chest room after a daily quiz, through `tavora --headless`.

The daily scenarios' local time and content server and their day archive bring a player from
the lobby's Play Now through the whole day's puzzle; the finished quiz opens the chest room,
where the player opens three chests by touch, loses the rest and lands on the calendar of the
quiz's month with nothing left stacked under it.
usage: daily_chest_room.py --tavora EXE --resources DIR --content-tool EXE --out DIR
"""
import argparse
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "menus"))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "daily"))
import daily_scenarios as ds  # noqa: E402
from tavora_driver import Check  # noqa: E402
from whole_game import solve_level, world_centre  # noqa: E402


def chest_room_after_the_daily_quiz(g, ck):
    g.server.mode = "up"
    g.boot()
    ck.true("synced", g.wait_synced())
    hit = world_centre(g.cmd("tree")["tree"], "btn-play-daily")
    g.tap(hit[0], hit[1], 1.0)
    for _ in range(2):
        got = world_centre(g.cmd("tree")["tree"], "got-it")
        if got:
            g.tap(got[0], got[1], 0.5)
    cal = g.daily()["calendar"]
    g.tap(cal["actionAt"][0], cal["actionAt"][1], 0.2)
    g.deliver(ds.day_archive(g.args.content_tool, g.args.resources, g.data, "1225"))
    g.step(1)
    ck.eq("the day's grid", g.cmd("scene")["tag"], 4)
    ck.true("every word solved", solve_level(g, ck, g.args.out))
    s = g.wait_for_scene([11], limit=20)
    ck.eq("the finished quiz opens the chest room", s.get("tag"), 11)
    r = g.cmd("rewards")
    ck.eq("the room knows it follows a daily quiz", r["daily"], True)
    before = g.cmd("get coins")["value"]
    for i in (2, 4, 6):
        g.tap(r["chests"][i][0], r["chests"][i][1], 2.5)
    r = g.cmd("rewards")
    ck.eq("three chests opened", r["opened"], [2, 4, 6])
    ck.eq("paid", g.cmd("get coins")["value"], before + sum(r["paid"]))
    g.cmd("shot " + os.path.join(g.args.out, "daily-chest-room.png"))
    g.tap(r["lose"][0], r["lose"][1], 1.0)
    s = g.wait_for_scene([5], limit=5)
    ck.eq("leaving opens the calendar", s.get("tag"), 5)
    cal = g.daily()["calendar"]
    ck.eq("of the quiz's month", (cal.get("year"), cal.get("month")), (2026, 12))
    ck.eq("nothing stacked under the calendar", g.cmd("rewards")["scenes"], 1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tavora", required=True)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--content-tool", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    os.environ["TZ"] = "UTC"
    os.makedirs(os.path.join(args.out, "content"), exist_ok=True)
    server = ds.TimeServer(os.path.join(args.out, "content"))
    g = ds.Daily(args, server, "640x1136", "chest")
    g.work = args.out
    ck = Check(verbose=True)
    try:
        chest_room_after_the_daily_quiz(g, ck)
    except Exception as e:
        ck.failures.append("error: %s" % e)
    finally:
        g.close()
        server.httpd.shutdown()
    for f in ck.failures:
        print("FAIL", f)
    return 1 if ck.failures else 0


if __name__ == "__main__":
    sys.exit(main())
