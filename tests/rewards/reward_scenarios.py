#!/usr/bin/env python3
"""reward_scenarios.py: the reward scenes and dialogs through `tavora --headless`, by touch.

Each scenario plays as a player would: it finishes a level on the real "popculture" content by
swiping and tapping keys (the completion scenarios' driver), wins a chest letter, taps chests,
buttons and the coin bar at the screen positions the `rewards` command reports, and checks coins,
day records and the platform calls the game made.
usage: reward_scenarios.py TAVORA SCENARIO WORKDIR   (SCENARIO "list" prints the names)
"""
import json
import os
import sys

sys.dont_write_bytecode = True  # no cache folders in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "play_completion"))
import completion_scenarios as cs  # noqa: E402
from tavora_driver import run_named  # noqa: E402

DAY = 86400


class Game(cs.Game):
    def rewards(self):
        return self.cmd("rewards")

    def tap_at(self, p, wait=0.1):
        if p is None:
            raise RuntimeError("nothing to tap there")
        self.cmd("tap %g %g" % (p[0], p[1]))
        self.step(wait)

    def scene(self):
        return self.cmd("scene")["tag"]

    def video_calls(self):
        return [c for c in self.calls() if c["method"] == "watchVideoAd"]

    def past_first_run(self, questions=5, first_open=None):
        """A player who has learned the game, on a later launch: tutorial done, some questions
        answered (the first launch's lobby shows its first-run overlays)."""
        self.boot()
        self.cmd("set total_question_completed_count int %d" % questions)
        if first_open is not None:
            self.cmd("set first_app_open_time double %d" % first_open)
        self.restart()
        self.boot()

    def push(self, what):
        self.cmd("reward-scene " + what)
        self.step(0.1)


def make_game(exe, work):
    return Game(exe, work)


def spin_time(selected):
    return 1.52 + 0.09 * (24 + selected)


# ---- scenarios ----

def level_unlock_slot_continue(g, ck):
    """Finishing a level that unlocks the next: slot machine, spin, coins +w, Continue, levels."""
    g.boot()
    g.open()
    n = len(g.words)
    g.close_and_restart(settings=cs.progress(0, range(n - 1)))
    g.open()
    g.solve(n - 1, after=7.0)
    ck.eq("slot machine after the level", g.scene(), 9)
    r = g.rewards()
    ck.eq("level table, not daily", r["daily"], False)
    ck.eq("roll again offered after a level", r["rollAgain"], True)
    before = g.coins()
    w = r["won"]
    ck.true("a prize of the level table", w in (20, 30, 40, 50))
    ck.eq("prize won is the slot drawn", [p[0] for p in r["table"]][r["selected"]], w)
    g.step(spin_time(r["selected"]) + 2.5)
    label = g.tree("coin-text")
    ck.eq("coin bar counted up to the balance", label and label.get("text"), "{:,}".format(before))
    r = g.rewards()
    g.tap_at(r["continue"], wait=1.0)
    ck.eq("Continue leads to the level selection", g.scene(), 3)
    ck.eq("coins kept", g.coins(), before)


def slot_double_watch_rolls_once(g, ck):
    g.boot()
    g.push("slot")
    r = g.rewards()
    g.step(spin_time(r["selected"]) + 2.0)
    first = g.coins()
    g.calls()
    r = g.rewards()
    g.tap_at(r["watch_ad"], wait=0.02)
    g.tap_at(r["watch_ad"], wait=0.3)
    ck.eq("one video asked for", len(g.video_calls()), 1)
    r2 = g.rewards()
    ck.eq("rolled again once", r2["rolls"], 2)
    ck.true("not the same slot again", r2["selected"] != r["selected"])
    g.step(spin_time(r2["selected"]) + 2.0)
    ck.eq("second prize paid", g.coins(), first + r2["won"])
    ck.eq("no third roll offered", g.rewards()["watch_ad"], None)


def chest_letter_chest_room(g, ck):
    """The grid's chest letter opens the chest room; three chests by touch, a video, three more."""
    cfg = json.dumps({"chest_string": "1,2,3,4,5,6,7,8,9,10"}, separators=(",", ":"))
    g.boot(settings=["category_music_level int 1"])
    g.cmd("callback handleRemoteConfig " + cfg)
    cs.CATEGORY = "music"
    st = g.open()
    cell = (st["chest"] // 8, st["chest"] % 8)
    w = next(i for i in range(len(g.words)) if cell in g.cells_of(i))
    g.solve(w, after=7.0)
    ck.eq("chest room pushed", g.scene(), 11)
    r = g.rewards()
    before = g.coins()
    for i in (0, 4, 8):
        g.tap_at(r["chests"][i], wait=2.5)
    r = g.rewards()
    ck.eq("three opened", r["opened"], [0, 4, 8])
    ck.eq("coins paid", g.coins(), before + sum(r["paid"]))
    ck.true("never the best in the first three", all(5 <= v <= 10 for v in r["paid"]))
    ck.eq("choice shown", r["allowed"], False)
    g.tap_at(r["chests"][1], wait=0.5)
    ck.eq("no chest while the choice shows", len(g.rewards()["opened"]), 3)
    g.calls()
    g.tap_at(r["watch_ad"], wait=0.02)
    g.tap_at(r["watch_ad"], wait=0.3)
    ck.eq("one video asked for", len(g.video_calls()), 1)
    r = g.rewards()
    ck.eq("three more allowed", r["allowed"], True)
    for i in (1, 2, 3):
        g.tap_at(r["chests"][i], wait=2.5)
    r = g.rewards()
    ck.eq("six opened", len(r["opened"]), 6)
    g.tap_at(r["lose"], wait=1.0)
    ck.eq("back on the grid", g.scene(), 4)
    ck.eq("all six paid", g.coins(), before + sum(r["paid"]))


def chest_room_double_close(g, ck):
    g.boot()
    ck.eq("lobby", g.scene(), 1)
    g.push("chest")
    r = g.rewards()
    g.tap_at(r["close"], wait=0.02)
    g.tap_at(r["close"], wait=0.02)
    g.cmd("key back")
    g.step(1.0)
    ck.eq("back on the lobby, once", g.scene(), 1)
    ck.eq("one scene left", g.rewards()["scenes"], 1)
    g.cmd("key back")  # the program still answers: nothing ended it


def daily_chest_room_leaves_to_the_calendar(g, ck):
    """The daily quiz's chest room pops off and replaces what was under it by the calendar."""
    g.boot()
    g.push("chest daily")
    r = g.rewards()
    g.tap_at(r["close"], wait=0.02)
    g.tap_at(r["close"], wait=1.0)
    ck.eq("the calendar", g.scene(), 5)
    ck.eq("no scene left behind", g.rewards()["scenes"], 1)


def today_reward_by_touch(g, ck):
    """Coin bar → Today's Reward → roll → slot machine (the day's table) → Continue → back."""
    g.past_first_run(questions=5)
    # Written by the first launch's splash. The clock runs on while the player taps, so the
    # scenario stands a few seconds inside each day; the rules test holds the exact edges.
    t = g.get("first_app_open_time")
    g.cmd("clock set %.3f" % (t + 86_390))
    g.cmd("lobby")
    g.step(1.0)
    icon = g.tree("todays-reward-icon")
    ck.eq("notice shown", icon and icon["visible"], True)
    g.tap("btn-coin", wait=0.5)
    r = g.rewards()
    ck.eq("today's reward open", r.get("todayReward"), True)
    g.tap_at(r["roll"], wait=0.5)
    ck.eq("slot machine pushed", g.scene(), 9)
    r = g.rewards()
    ck.eq("day 1 (T + 86 390 s and a few taps)", r["day"], 1)
    ck.eq("day 1 table", sorted(p[0] for p in r["table"]), [20, 50, 80, 100])
    ck.eq("day recorded before the spin", g.get("day_1_reward"), r["won"])
    g.step(spin_time(r["selected"]) + 2.0)
    ck.eq("no roll again before day 31", g.rewards()["watch_ad"], None)
    g.tap_at(g.rewards()["continue"], wait=1.0)
    ck.eq("popped back to the lobby", g.scene(), 1)
    ck.eq("lobby underneath, not stacked", g.rewards()["scenes"], 1)
    g.tap("btn-coin", wait=0.5)
    ck.eq("taken today: the coin bar opens nothing", g.rewards().get("todayReward", False), False)
    g.cmd("clock set %.3f" % (t + DAY))
    g.cmd("lobby")
    g.step(0.5)
    g.tap("btn-coin", wait=0.5)
    r = g.rewards()
    ck.eq("day 2 (T + 86 400 s) offers again", r.get("todayReward"), True)
    g.cmd("clock set %.3f" % (t + 10))  # wound back: day 2 stays
    g.tap_at(r["roll"], wait=0.5)
    ck.eq("recorded on day 2", g.rewards()["day"], 2)
    ck.eq("day 1 untouched", g.get("day_1_reward") > 0, True)


def rate_and_coin_dialogs(g, ck):
    g.past_first_run()
    g.cmd("set coins int 100")
    g.cmd("dialog rate")
    g.step(0.5)
    r = g.rewards()
    g.calls()
    g.tap_at(r["rateTheApp"], wait=0.5)
    ck.true("rating page asked for", any(c["method"] == "onRateApp" for c in g.calls()))
    ck.eq("rate dialog closed", g.rewards()["rate"], False)
    before = g.coins()
    g.cmd("dialog enjoy-coins")
    g.step(0.5)
    g.tap_at(g.rewards()["claim"], wait=3.0)
    ck.eq("claimed and closed", g.rewards()["enjoyCoins"], False)
    ck.eq("the dialog pays nothing itself", g.coins(), before)
    g.cmd("callback handleRemoteConfig " + json.dumps({"bonus_coin_range": "5,5"}, separators=(",", ":")))
    g.cmd("dialog bonus-coins")
    g.step(4.0)
    ck.eq("bonus of 5", g.coins(), before + 5)
    ck.eq("burst gone", g.tree("BonusCoins"), None)
    g.cmd("callback handleDeeplink /videoad0")
    g.step(1.0)
    ck.eq("a video for 0 coins pays nothing", g.coins(), before + 5)


SCENARIOS = {f.__name__: f for f in [
    level_unlock_slot_continue, slot_double_watch_rolls_once, chest_letter_chest_room, chest_room_double_close,
    daily_chest_room_leaves_to_the_calendar, today_reward_by_touch, rate_and_coin_dialogs]}


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    exe, name = sys.argv[1], sys.argv[2]
    work = sys.argv[3] if len(sys.argv) > 3 else "/tmp/tavora-rewards"
    return run_named(SCENARIOS, exe, name, work, make_game)


if __name__ == "__main__":
    sys.exit(main())
