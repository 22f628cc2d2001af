#!/usr/bin/env python3
"""completion_scenarios.py: answering, coins, hints and level completion through `tavora --headless`.

Each scenario drives the program one command at a time on the real "popculture" levels: it reads
the layout from `grid`, swipes words open, reads the answer and keys from `question state`, taps
keys and hint buttons at their screen positions (from `tree`), and checks coins and progress in the
settings store (`get`) and the platform calls the game made (`calls`).
usage: completion_scenarios.py TAVORA SCENARIO WORKDIR   (SCENARIO "list" prints the names)
"""
import json
import os
import shutil
import sys

sys.dont_write_bytecode = True  # no cache folders in the source tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from png_pixels import world_centre  # noqa: E402
from tavora_driver import GridProgram, find_path, headless_args, run_named  # noqa: E402

CATEGORY = "popculture"
# The one level of the real content with a word whose every cell another word holds.
COVERED_CATEGORY, COVERED_LEVEL = "animals", 1
COSTS = {"expose": 20, "remove": 20, "solve": 35}
START_COINS = 100


class Game(GridProgram):
    answer_limit = 300

    def __init__(self, exe, work, size="640x1136", seed=7):
        self.data = os.path.join(work, "data")
        shutil.rmtree(self.data, ignore_errors=True)
        super().__init__(headless_args(exe, self.data, size, seed), work)

    def close_and_restart(self, settings=(), tutorial_done=True):
        """Writes settings, then starts the program again on the same data (a fresh scene)."""
        for x in settings:
            self.cmd("set " + x)
        self.restart()
        self.boot(tutorial_done=tutorial_done)

    # ---- set-up ----
    def open(self, level=0, wait=2.0):
        self.cmd("open-level %s %d" % (CATEGORY, level))
        self.level = level
        self.cmd("step %g" % wait)
        return self.read()

    def get(self, key):
        return self.cmd("get " + key).get("value")

    def coins(self):
        v = self.get("coins")
        return START_COINS if v is None else v

    def calls(self, clear=True):
        return self.cmd("calls clear" if clear else "calls")["calls"]

    # ---- layout ----
    def covered(self, w):
        """True when every cell of word w is also a cell of another word."""
        others = set()
        for i in range(len(self.words)):
            if i != w:
                others |= set(self.cells_of(i))
        return all(c in others for c in self.cells_of(w))

    # ---- playing ----
    def select(self, w, wait=2.5, require=True):
        if self.dialog_shown("Rate"):
            # The rate dialog (after the sixth answered question of the install) would take the
            # swipe: the player closes it first.
            self.cmd("key back")
            self.cmd("step 0.5")
        cells = self.cells_of(w)
        x1, y1 = self.centre(*cells[0])
        x2, y2 = self.centre(*cells[-1])
        self.cmd("swipe %g %g %g %g %d" % (x1, y1, x2, y2, 12 * max(1, len(cells) - 1)))
        self.cmd("step %g" % wait)
        q = self.question()
        if require and not q.get("showing"):
            raise RuntimeError("word %d did not open its question" % w)
        return q

    def question(self):
        return self.cmd("question state", check=False)

    def type_answer(self, wait=0.6):
        """Taps, for every empty slot in order, a keyboard key carrying its letter."""
        q = self.question()
        used = set()
        for s in q["slots"]:
            if s["ch"] != "^":
                continue
            for i, k in enumerate(q["keys"]):
                if i in used or k["moved"] != -1 or not k["visible"] or k["letter"] != s["value"]:
                    continue
                used.add(i)
                self.cmd("question tap-key %d" % i)
                self.cmd("step %g" % wait)
                break

    def solve(self, w, after=6.0):
        self.select(w)
        self.type_answer()
        self.cmd("step %g" % after)

    # ---- screen positions from the node tree ----
    def world(self, name):
        """Screen centre of the named node: the transforms of its ancestors composed."""
        tree = self.cmd("tree")["tree"]
        path = find_path(tree, name)
        if path is None:
            raise RuntimeError("no node named " + name)
        return world_centre(path, ignores_anchor)

    def tap(self, name, wait=0.1):
        x, y = self.world(name)
        self.cmd("tap %g %g" % (x, y))
        self.cmd("step %g" % wait)

    def node(self, name):
        return self.cmd("tree " + name)["tree"]

    def hint(self, kind, pay="coins", wait=1.5):
        """Taps a hint button, then (after the tutorial) the dialog's coins or video button."""
        self.tap("hint-" + kind, wait=0.4)
        if pay:
            self.tap("coins-button" if pay == "coins" else "video-button", wait=0.4)
        self.cmd("step %g" % wait)


def ignores_anchor(n):
    c = n["class"]
    return "Layer" in c or "Scene" in c or c in ("Hint", "Rate", "ModalDialog")


def events(calls, method=None):
    """(method, name, payload) of the analytics calls."""
    out = []
    for c in calls:
        if c["method"] in ("trackEvent", "trackFirebaseEvent") and (method is None or c["method"] == method):
            out.append((c["method"], c["args"][0], c["args"][1] if len(c["args"]) > 1 else ""))
    return out


def names(calls):
    return [e[1] for e in events(calls)]


def ads(calls):
    return [c["args"] for c in calls if c["method"] == "showFullscreenAd"]


def use_covered_level():
    global CATEGORY
    CATEGORY = COVERED_CATEGORY


def progress(level, solved, hints=()):
    """Settings of a level in progress: the indices of its solved and hint-used words."""
    return ["category_%s_level_%d_progress_saved bool true" % (CATEGORY, level),
            "category_%s_level_%d_progress_saved_data string %s" % (
                CATEGORY, level, json.dumps({"solved_words": list(solved), "hint_used_words": list(hints)},
                                            separators=(",", ":")))]


def saved(g, level=0):
    """(solved, hint-used) word indices of the level's saved progress, None when there is none."""
    v = g.get("category_%s_level_%d_progress_saved_data" % (CATEGORY, level))
    if v is None:
        return None
    d = json.loads(v)
    return d["solved_words"], d["hint_used_words"]


# ---- scenarios ----

def plain_word_pays_each_empty_cell(g, ck):
    g.boot()
    g.open()
    w = next(i for i in range(len(g.words)) if not g.covered(i))
    g.calls()
    before = g.coins()
    g.solve(w)
    ck.eq("coins for a word on an empty board", g.coins(), before + g.words[w][4])
    st = g.read()
    ck.true("word solved", st["solved"][w])
    ck.eq("progress saved at placement", saved(g)[0], [w])
    ck.eq("questions completed", g.get("total_question_completed_count"), 1)
    ck.true("question event", "Question Completed" in names(g.calls(clear=False)))


def covered_word_pays_nothing(g, ck):
    # Only this level of the real content has a word every letter of which another word holds.
    use_covered_level()
    g.boot()
    g.open(COVERED_LEVEL)
    w = next(i for i in range(len(g.words)) if g.covered(i))
    others = [i for i in range(len(g.words)) if i != w and set(g.cells_of(i)) & set(g.cells_of(w))]
    g.close_and_restart(settings=progress(COVERED_LEVEL, others))
    g.open(COVERED_LEVEL)
    before = g.coins()
    # Every slot is known, so the question answers itself as soon as its letters have landed.
    g.select(w, require=False)
    g.cmd("step 6")
    ck.eq("a word already on the board pays nothing", g.coins(), before)
    ck.true("word solved", g.read()["solved"][w])
    ck.eq("no coin flies", g.cmd("tree flying-coin", check=False).get("ok"), False)


def exposed_letters_pay_again(g, ck):
    g.boot()
    g.open()
    # A word with one crossing solved: that letter stays, every other cell pays.
    w = next(i for i in range(len(g.words)) if g.words[i][4] >= 5 and not g.covered(i))
    crossing = [i for i in range(len(g.words)) if i != w and set(g.cells_of(i)) & set(g.cells_of(w))]
    g.close_and_restart(settings=progress(0, crossing[:1]))
    g.open()
    shared = len(set(g.cells_of(crossing[0])) & set(g.cells_of(w)))
    c0 = g.coins()
    g.select(w)
    g.hint("expose")
    g.hint("expose")
    ck.eq("two exposes cost", g.coins(), c0 - 2 * COSTS["expose"])
    g.cmd("key back")
    g.cmd("step 2.5")
    ck.eq("exposed letters stay on the board", sum(ch != "." and ch != "#" for ch in "".join(g.read()["rows"])), len(g.cells_of(crossing[0])) + 2)
    g.select(w)
    g.hint("expose")
    g.type_answer()
    c1 = g.coins()
    g.cmd("step 6")
    ck.eq("every cell not held by a solved crossing pays", g.coins(), c1 + g.words[w][4] - shared)
    hints = json.loads(g.get("saved_used_hints_information_%s_%d_%d" % (CATEGORY, 0, w)) or "[]")
    ck.eq("used hints recorded", hints, [1, 1, 1])
    ck.true("word marked hint-used", w in saved(g)[1])


def last_word_completes_level(g, ck):
    g.boot()
    g.open()
    n = len(g.words)
    last = n - 1
    g.close_and_restart(settings=progress(0, range(n - 1)))
    g.open()
    g.calls()
    g.solve(last, after=1.0)
    ck.eq("not complete before the placement", g.cmd("scene")["tag"], 4)
    g.cmd("step 6")
    calls = g.calls()
    ev = names(calls)
    for e in ["Level Completed", "Puzzle Completed", "First Puzzle Completed"]:
        ck.true("event " + e, e in ev)
    lc = [e for e in events(calls) if e[1] == "Level Completed"]
    ck.eq("level event payload", lc[0][2] if lc else None, '{"Category Name":"popculture","Total Completed Levels":1}')
    ck.eq("next level unlocked", g.get("category_%s_level" % CATEGORY), 1)
    ck.eq("progress record closed", saved(g), None)
    ck.true("left the grid", g.cmd("scene")["tag"] in (3, 9))


def completes_through_crossings(g, ck):
    use_covered_level()
    g.boot()
    g.open(COVERED_LEVEL)
    n = len(g.words)
    w = next(i for i in range(n) if g.covered(i))
    # Every word but w and the last crossing x of it is solved; answering x puts w on the board.
    crossings = [i for i in range(n) if i != w and set(g.cells_of(i)) & set(g.cells_of(w))]
    x = crossings[-1]
    rest = [i for i in range(n) if i not in (w, x)]
    g.close_and_restart(settings=progress(COVERED_LEVEL, rest))
    g.open(COVERED_LEVEL)
    g.calls()
    g.solve(x, after=7.0)
    ck.true("level completed", "Level Completed" in names(g.calls()))
    ck.eq("next level unlocked", g.get("category_%s_level" % CATEGORY), COVERED_LEVEL + 1)
    ck.true("w never answered", not g.get("saved_used_hints_information_%s_%d_%d" % (CATEGORY, COVERED_LEVEL, w)))


def next_word_wraps_to_first(g, ck):
    g.boot()
    g.open()
    n = len(g.words)
    last = n - 1
    g.close_and_restart(settings=progress(0, range(1, n - 1)))
    g.open()
    g.solve(last, after=6.0)
    st = g.read()
    o = g.words[0][3]
    ck.true("indicator on word 0's direction", st["across"] if o == 1 else st["down"])
    ind = g.node("indicator-across" if o == 1 else "indicator-down")
    number = next((c["text"] for c in ind["children"] if c["tag"] == 1), None)
    ck.eq("the indicator shows word 0's number", number, str(g.words[0][0]))
    ck.eq("level not complete", g.cmd("scene")["tag"], 4)


def replay_keeps_level(g, ck):
    g.boot()
    g.open()
    n = len(g.words)
    g.close_and_restart(settings=progress(0, range(n - 1)))
    g.open()
    # The player's current level moves on under the running grid: this level is now a replay.
    g.cmd("completion current-level 1")
    g.calls()
    g.solve(n - 1, after=7.0)
    ev = names(g.calls())
    ck.true("statistics still counted", "First Puzzle Completed" in ev)
    for e in ("Level Completed", "Puzzle Completed", "Category Completed"):
        ck.true("no %s on a replay" % e, e not in ev)
    ck.eq("no level unlocked", g.get("category_%s_level" % CATEGORY), 1)
    ck.eq("progress record closed", saved(g), None)
    ck.eq("back to the level selection", g.cmd("scene")["tag"], 3)


def double_reward_offer(g, ck):
    cfg = json.dumps({"double_your_rewards_interval": "2,3"}, separators=(",", ":"))
    g.boot(settings=["total_question_completed_count int 1"])
    g.cmd("callback handleRemoteConfig " + cfg)
    g.cmd("callback script videoReady true")
    g.open()
    n = len(g.words)
    w = next(i for i in range(n) if not g.covered(i))
    g.solve(w, after=0.1)
    g.cmd("step 3.0")
    pop = g.node("double-reward")
    ck.true("offer shown at count 2", pop["visible"])
    g.cmd("step 5")
    ck.true("offer gone after 5 s", not g.node("double-reward")["visible"])
    # Tapping it: a video for the double reward, paid back one coin per placed cell.
    w2 = next(i for i in range(n) if i != w and not (set(g.cells_of(i)) & set(g.cells_of(w))))
    g.solve(w2, after=3.0)
    ck.true("offer shown at count 3", g.node("double-reward")["visible"])
    before = g.coins()
    g.calls()
    g.tap("double-button", wait=4.0)
    ck.true("video for the double reward", any(c["method"] == "watchVideoAd" and c["args"] == [6] for c in g.calls()))
    ck.eq("double reward pays the placed cells", g.coins(), before + g.words[w2][4])
    # Count 4 is not in the list.
    w3 = next(i for i in range(n) if i not in (w, w2) and not (set(g.cells_of(i)) & (set(g.cells_of(w)) | set(g.cells_of(w2)))))
    g.solve(w3, after=3.0)
    ck.true("no offer at count 4", not g.node("double-reward")["visible"])


def double_reward_not_on_completion(g, ck):
    cfg = json.dumps({"double_your_rewards_interval": "1,2,3,4,5"}, separators=(",", ":"))
    g.boot()
    g.open()
    n = len(g.words)
    g.close_and_restart(settings=progress(0, range(n - 1)))
    g.cmd("callback handleRemoteConfig " + cfg)
    g.cmd("callback script videoReady true")
    g.open()
    g.solve(n - 1, after=3.0)
    node = g.cmd("tree double-reward", check=False)
    ck.true("no offer after the last word", not node.get("ok") or not node["tree"]["visible"])


def interstitials(g, ck):
    # A tutorial category played past its first level turns interstitials on.
    g.boot(settings=["category_music_level int 1", "category_%s_level int 1" % CATEGORY])
    g.open(level=1)
    n = len(g.words)
    free = [i for i in range(n) if not g.covered(i)]
    g.calls()
    g.solve(free[0])
    ck.eq("interstitial after a plain word", ads(g.calls()), [["QUESTION_COMPELTE", True]])
    g.select(free[1])
    g.hint("solve", wait=7.0)
    ck.eq("no interstitial after solve-it", ads(g.calls()), [])


def chest_word_has_no_interstitial(g, ck):
    cfg = json.dumps({"chest_string": "1,2,3,4,5,6,7,8,9,10"}, separators=(",", ":"))
    g.boot(settings=["category_music_level int 1"])
    g.cmd("callback handleRemoteConfig " + cfg)
    st = g.open()
    if st["chest"] < 0:
        raise RuntimeError("no chest on this level")
    cell = (st["chest"] // 8, st["chest"] % 8)
    w = next(i for i in range(len(g.words)) if cell in g.cells_of(i))
    g.calls()
    g.solve(w, after=7.0)
    ck.eq("no interstitial after the chest letter", ads(g.calls()), [])
    ck.eq("chest room pushed", g.cmd("scene")["tag"], 11)


def remove_letters_counts(g, ck):
    g.boot(settings=["coins int 1000"])
    g.open()
    by_len = {}
    for i, w in enumerate(g.words):
        by_len.setdefault(w[4], i)
    for length, left in ((3, 3), (4, 2), (5, 0)):
        if length not in by_len:
            ck.failures.append("no word of %d letters" % length)
            continue
        w = by_len[length]
        q = g.select(w)
        answer = q["word"]
        g.hint("remove")
        q = g.question()
        kb = [k for k in q["keys"] if k["moved"] == -1 and not k["removed"]]
        ck.eq("%d letters: decoys left" % length, sum(k["letter"] not in answer for k in kb), left)
        ck.true("%d letters: no answer letter removed" % length,
                all(k["letter"] not in answer for k in q["keys"] if k["removed"]))
        ck.true("%d letters: remove used" % length, q["removeUsed"])
        g.cmd("key back")
        g.cmd("step 2.5")


def second_remove_ignored(g, ck):
    g.boot()
    g.open()
    w = next(i for i, x in enumerate(g.words) if x[4] == 5)
    g.select(w)
    g.hint("remove")
    c = g.coins()
    g.tap("hint-remove", wait=0.5)
    ck.true("no dialog the second time", g.cmd("tree hint-dialog")["tree"]["children"][0]["opacity"] == 0)
    ck.eq("nothing charged", g.coins(), c)
    g.cmd("key back")
    g.cmd("step 2.5")
    g.select(w)
    ck.true("remove used after reopening", g.question()["removeUsed"])
    g.tap("hint-remove", wait=0.5)
    ck.true("no dialog after reopening", g.cmd("tree hint-dialog")["tree"]["children"][0]["opacity"] == 0)
    ck.eq("nothing charged after reopening", g.coins(), c)


def expose_random_and_completes(g, ck):
    g.boot(settings=["coins int 1000"])
    g.open()
    w = next(i for i, x in enumerate(g.words) if x[4] >= 5 and not g.covered(i))
    g.select(w)
    firsts = []
    for _ in range(g.words[w][4]):
        q = g.question()
        empty = [i for i, s in enumerate(q["slots"]) if s["ch"] == "^"]
        g.hint("expose", wait=1.6)
        q2 = g.question()
        now = [i for i, s in enumerate(q2["slots"]) if s["ch"] == "^"]
        got = [i for i in empty if i not in now]
        ck.eq("one slot exposed", len(got), 1)
        if got:
            firsts.append(got[0] == empty[0])
    ck.true("expose is not always the first empty slot", not all(firsts))
    g.cmd("step 6")
    ck.true("the last exposed letter completes the word", g.read()["solved"][w])


def solve_takes_back_wrong(g, ck):
    g.boot()
    g.open()
    w = next(i for i, x in enumerate(g.words) if x[4] >= 4 and not g.covered(i))
    q = g.select(w)
    wrong = [i for i, k in enumerate(q["keys"]) if k["letter"] not in q["word"]][:2]
    for i in wrong:
        g.cmd("question tap-key %d" % i)
        g.cmd("step 0.6")
    c = g.coins()
    g.hint("solve", wait=0.2)
    q = g.question()
    ck.true("every slot right", all(s["ch"] == s["value"] for s in q["slots"]))
    ck.eq("solve charged", g.coins(), c - COSTS["solve"])
    g.cmd("step 6")
    ck.true("reported correct", g.read()["solved"][w])


def one_video_expose_per_word(g, ck):
    g.boot()
    g.cmd("callback script videoReady true")
    g.open()
    w = next(i for i, x in enumerate(g.words) if x[4] >= 5)
    g.select(w)
    c = g.coins()
    g.calls()
    g.tap("hint-expose", wait=0.4)
    ck.true("video offered", g.node("video-button")["visible"])
    g.tap("video-button", wait=1.5)
    ck.true("video asked for", any(c2["method"] == "watchVideoAd" and c2["args"] == [1] for c2 in g.calls()))
    ck.eq("video expose is free", g.coins(), c)
    ck.eq("one letter exposed", sum(k["exposed"] for k in g.question()["keys"]), 1)
    g.tap("hint-expose", wait=0.4)
    ck.true("no second video for the word", not g.node("video-button")["visible"])


def too_few_coins_refuses(g, ck):
    g.boot(settings=["coins int 5"])
    g.open()
    w = next(i for i, x in enumerate(g.words) if x[4] >= 4)
    g.select(w)
    g.calls()
    for kind in ("expose", "remove", "solve"):
        g.hint(kind)
    q = g.question()
    ck.eq("coins unchanged", g.coins(), 5)
    ck.eq("nothing exposed", sum(k["exposed"] for k in q["keys"]), 0)
    ck.eq("nothing removed", sum(k["removed"] for k in q["keys"]), 0)
    ck.eq("no hint event", [e for e in names(g.calls()) if "int" in e and "Hint" in e or e == "hintUsed"], [])


def hint_events(g, ck):
    g.boot()
    g.open()
    w = next(i for i, x in enumerate(g.words) if x[4] >= 5)
    g.select(w)
    g.calls()
    g.hint("expose")
    ev = events(g.calls())
    tag = g.words[w][0]
    d = "A" if g.words[w][3] == 1 else "D"
    want = [("trackEvent", "Hint Used"), ("trackFirebaseEvent", "hint_used"), ("trackEvent", "hintUsed")]
    ck.eq("hint events", [(e[0], e[1]) for e in ev if "int" in e[1]], want)
    detail = [json.loads(e[2]) for e in ev if e[1] == "hintUsed"]
    if detail:
        ck.eq("hintUsed payload", detail[0], {"coinBalance": START_COINS - COSTS["expose"], "exposeHint": 1,
                                               "removeHint": 0, "solveHint": 0, "hintType": "EXPOSE_A_LETTER",
                                               "questionCategory": CATEGORY, "questionLevelNumber": 1,
                                               "questionNumber": "%d%s" % (tag, d)})
    remote = [json.loads(e[2]) for e in ev if e[1] == "hint_used"]
    if remote:
        ck.eq("hint_used payload", remote[0], {"hint_type": "EXPOSE_A_LETTER", "category_name": CATEGORY, "level_number": 1})


def saves_on_background_and_exit(g, ck):
    g.boot()
    g.open()
    w = next(i for i, x in enumerate(g.words) if x[4] >= 5)
    g.select(w)
    g.hint("expose")
    ck.eq("nothing saved yet", saved(g), None)
    g.cmd("callback background")
    g.cmd("step 0.2")
    ck.eq("background saves the hint-used word", saved(g), ([], [w]))
    ck.true("background saves the key layout", g.get("saved_keys_string_%s_%d_%d" % (CATEGORY, 0, w)) is not None)
    g.cmd("callback foreground")
    g.cmd("step 0.5")
    w2 = next(i for i, x in enumerate(g.words) if i != w and x[4] >= 4)
    g.cmd("key back")
    g.cmd("step 2.5")
    g.select(w2)
    g.hint("expose")
    g.cmd("key back")
    g.cmd("step 2.5")
    g.cmd("key back")  # leaves the grid: saved on exit
    g.cmd("step 1.0")
    ck.eq("exit saves", saved(g), ([], sorted([w, w2])))


def tutorial_keys_first(g):
    """In the first tutorial step only the raised tutorial keys take taps: type with them."""
    q = g.question()
    for s in q["slots"]:
        if s["ch"] != "^":
            continue
        for i, k in enumerate(q["keys"]):
            if k["moved"] == -1 and k["visible"] and k["letter"] == s["value"] and k["z"] > 1003:
                g.cmd("question tap-key %d" % i)
                g.cmd("step 0.6")
                q = g.question()
                break


def open_tutorial_word(g, orientation):
    """Swipes each word of the orientation until the tutorial lets one open."""
    for w in [i for i, x in enumerate(g.words) if x[3] == orientation]:
        g.select(w, require=False)
        if g.question().get("showing"):
            return w
    raise RuntimeError("no tutorial word opened")


def whole_popculture_level(g, ck):
    """A fresh install plays level 1 of "popculture": both tutorial steps, then every word."""
    g.boot(tutorial_done=False)
    st = g.open()
    active = sum(ch != "#" for ch in "".join(st["rows"]))
    n = len(g.words)
    g.calls()
    # Tutorial step 0: the across word, typed with the highlighted keys.
    w1 = open_tutorial_word(g, 1)
    ck.eq("first question is tutorial step 0", g.cmd("completion state")["tutorialStep"], 0)
    tutorial_keys_first(g)
    g.cmd("step 6")
    ck.true("tutorial word 1 solved", g.read()["solved"][w1])
    ck.eq("tutorial step after word 1", g.get("tutorial-hint-show-next-" + CATEGORY), 1)
    # Tutorial step 1: the hint tutorial, on the down word; a hint is applied at once and free.
    c = g.coins()
    w2 = open_tutorial_word(g, 0)
    g.cmd("step 1.2")
    cs = g.cmd("completion state")
    ck.eq("second question is tutorial step 1", cs["tutorialStep"], 1)
    ck.true("hint tutorial shown", cs["hintTutorial"])
    exposed = sum(k["exposed"] for k in g.question()["keys"])
    g.hint("expose", pay=None, wait=1.6)
    cs = g.cmd("completion state")
    ck.true("no dialog in the tutorial", not cs["hintDialog"])
    ck.eq("hint tutorial over", (cs["tutorialStep"], cs["hintTutorial"]), (2, False))
    ck.eq("the tutorial hint is free", g.coins(), c)
    ck.eq("one letter exposed", sum(k["exposed"] for k in g.question()["keys"]), exposed + 1)
    g.type_answer()
    g.cmd("step 6")
    ck.true("tutorial word 2 solved", g.read()["solved"][w2])
    ck.eq("tutorial done", g.get("tutorial-hint-shown"), True)
    ev = names(g.calls())
    ck.true("tutorial events", "Tutorial Complete" in ev and "tutorial_complete" in ev)
    # Every other word, in order.
    for w in range(n):
        if w in (w1, w2) or g.read()["solved"][w]:
            continue
        g.solve(w, after=6.0)
        if g.cmd("scene")["tag"] != 4:
            break
    calls = g.calls()
    # The slot machine after the level pays its prize as soon as it is drawn.
    prize = g.cmd("rewards").get("won", 0) if g.cmd("scene")["tag"] == 9 else 0
    ck.eq("coins: one for every cell of the board, and the slot's prize", g.coins(), START_COINS + active + prize)
    ck.eq("questions completed", g.get("total_question_completed_count"), n)
    ck.eq("next level unlocked", g.get("category_%s_level" % CATEGORY), 1)
    ck.eq("progress record closed", saved(g), None)
    ck.eq("no interstitial before a tutorial category's first level is done", ads(calls), [])
    ev = names(calls)
    for e in ("Level Completed", "Puzzle Completed", "First Puzzle Completed"):
        ck.true("event " + e, e in ev)
    ck.true("left for the next screen", g.cmd("scene")["tag"] in (3, 9))
    g.shot("after_level.png")


def hint_tutorial_ok(g, ck):
    """The hint tutorial's "OK" closes it without a hint; the keys then take taps again."""
    g.boot(tutorial_done=False)
    g.open()
    open_tutorial_word(g, 1)
    tutorial_keys_first(g)
    g.cmd("step 6")
    open_tutorial_word(g, 0)
    g.cmd("step 1.2")
    ck.true("hint tutorial shown", g.cmd("completion state")["hintTutorial"])
    ck.eq("hint buttons raised", g.node("hint-solve")["z"], 1007)
    q = g.question()
    free = next(i for i, k in enumerate(q["keys"]) if k["moved"] == -1 and k["visible"])
    g.cmd("question tap-key %d" % free)
    g.cmd("step 0.6")
    ck.eq("keys refuse taps in the hint tutorial", g.question()["keys"][free]["moved"], -1)
    g.tap("hint-tutorial-ok", wait=0.3)
    cs = g.cmd("completion state")
    ck.eq("OK ends the hint tutorial", (cs["tutorialStep"], cs["hintTutorial"]), (2, False))
    ck.eq("hint buttons back down", g.node("hint-solve")["z"], 0)
    g.cmd("question tap-key %d" % free)
    g.cmd("step 0.6")
    ck.true("keys take taps again", g.question()["keys"][free]["moved"] != -1)
    ck.eq("nothing charged", g.coins(), START_COINS + len(g.cells_of(next(i for i, x in enumerate(g.words) if g.read()["solved"][i]))))


def exposed_count(g):
    return sum(k["exposed"] for k in g.question()["keys"])


def double_tap_pays_once(g, ck):
    # With a video on offer the coins button lies over the "Solve It" button of the question.
    g.boot()
    g.cmd("callback script videoReady true")
    g.open()
    w = next(i for i, x in enumerate(g.words) if x[4] >= 5)
    g.select(w)
    c = g.coins()
    g.tap("hint-expose", wait=0.4)
    ck.eq("expose dialog", g.cmd("completion state")["hintType"], 0)
    x, y = g.world("coins-button")
    g.cmd("tap %g %g" % (x, y))
    g.cmd("tap %g %g" % (x, y))  # the second tap of a quick double tap, two frames later
    g.cmd("step 1.5")
    cs = g.cmd("completion state")
    q = g.question()
    ck.eq("one expose paid", g.coins(), c - COSTS["expose"])
    ck.eq("one letter exposed", exposed_count(g), 1)
    ck.true("not solved", not q["answered"])
    ck.true("no dialog left over", not cs["hintDialog"])
    ck.true("question still up", q["showing"])


def back_key_hides_hint_dialog_first(g, ck):
    g.boot()
    g.open()
    w = next(i for i, x in enumerate(g.words) if x[4] >= 5)
    g.select(w)
    c = g.coins()
    g.tap("hint-expose", wait=0.4)
    ck.true("dialog up", g.cmd("completion state")["hintDialog"])
    g.cmd("key back")
    g.cmd("step 0.5")
    ck.true("dialog hidden", not g.cmd("completion state")["hintDialog"])
    ck.true("question still showing", g.question()["showing"])
    g.cmd("key back")
    g.cmd("step 2.5")
    ck.true("second back closes the question", not g.question()["visible"])
    # A choice made just before the question closes pays for nothing: it is refused.
    g.select(w)
    g.tap("hint-expose", wait=0.4)
    g.tap("coins-button", wait=0.0)
    g.cmd("key back")
    g.cmd("step 1.0")
    ck.true("question closed", not g.question()["visible"])
    ck.eq("no coins spent", g.coins(), c)
    ck.eq("nothing exposed", exposed_count(g), 0)
    ck.eq("no hint recorded", g.get("saved_used_hints_information_%s_%d_%d" % (CATEGORY, 0, w)), None)


SCENARIOS = {f.__name__: f for f in [
    plain_word_pays_each_empty_cell, covered_word_pays_nothing, exposed_letters_pay_again, last_word_completes_level,
    completes_through_crossings, next_word_wraps_to_first, replay_keeps_level, double_reward_offer, double_reward_not_on_completion,
    interstitials, chest_word_has_no_interstitial, remove_letters_counts, second_remove_ignored,
    expose_random_and_completes, solve_takes_back_wrong, one_video_expose_per_word, too_few_coins_refuses,
    hint_events, saves_on_background_and_exit, whole_popculture_level, hint_tutorial_ok,
    double_tap_pays_once, back_key_hides_hint_dialog_first,
]}


def main():
    exe, name, work = sys.argv[1:4]
    return run_named(SCENARIOS, exe, name, work, Game)


if __name__ == "__main__":
    sys.exit(main())
