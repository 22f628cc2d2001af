#!/usr/bin/env python3
"""download_scenarios.py: downloadable categories through `tavora --headless --real-downloads`
against a real tavora-server over TLS.

The script lays out the server's content tree: a catalogue of five categories (one good
archive, three hostile ones and one the server does not have), its icon pack, and the
archives. It then plays first starts, catalogue ages, an icon pack update, the download path by
taps, and the fault table, each ending with the dialog closed, nothing left that counts as
downloaded, and a retry that succeeds.
usage: download_scenarios.py --tavora EXE --server EXE --resources DIR --content-tool EXE --out DIR
"""
import argparse
import json
import os
import shutil
import stat
import subprocess
import sys
import time
import zipfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "menus"))
from server_fixture import Server  # noqa: E402
from tavora_driver import Check, find_named  # noqa: E402
from whole_game import Game, world_centre  # noqa: E402

# The catalogue is read at start, before a script could set the clock: ages are measured on
# the real one.
def now():
    return int(time.time())
IDS = ["space", "nofolder", "dotdot", "symlink", "missing"]


def build_content(args, root, icon_version=1):
    """The server's content tree under ROOT: catalogue, icon pack and category archives."""
    shutil.rmtree(root, ignore_errors=True)
    meta = os.path.join(root, "content/main-puzzle")
    store = os.path.join(root, "store/main-puzzle/categories")
    os.makedirs(meta)
    os.makedirs(store)
    cats = [{"id": i, "title": i.upper(), "description": "A category to download", "img": i} for i in IDS]
    with open(os.path.join(meta, "category-metadata.json"), "w") as f:
        json.dump({"icon-pack-version": icon_version, "categories": cats}, f)
    icon = os.path.join(args.resources, "w800/puzzles/daily_default/daily_default.webp")
    with zipfile.ZipFile(os.path.join(meta, "iconpack_webp.zip"), "w") as z:
        z.writestr("iconpack_webp/", "")
        for i in IDS:
            z.write(icon, "iconpack_webp/%s.webp" % i)
    # The good archive: a packaged level file with the pictures its words use.
    level_file = os.path.join(args.resources, "common/puzzles/en_80s.json")
    plain = os.path.join(root, "levels.json")
    subprocess.run([args.content_tool, "unscramble", level_file, plain], check=True)
    with zipfile.ZipFile(os.path.join(store, "space.zip"), "w") as z:
        for d in ("space/", "space/images/", "space/emojis/"):
            z.writestr(d, "")
        z.write(level_file, "space/en_space.json")
        seen = set()
        for level in json.load(open(plain)):
            for w in level:
                kind = "emojis" if w.get("hint-type") == "emojis" else "images"
                for pic in w.get("images", []):
                    src = os.path.join(args.resources, "common/puzzles", kind, pic)
                    if (kind, pic) not in seen and os.path.exists(src):
                        seen.add((kind, pic))
                        z.write(src, "space/%s/%s" % (kind, pic))
    os.remove(plain)
    with zipfile.ZipFile(os.path.join(store, "nofolder.zip"), "w") as z:
        z.write(level_file, "en_nofolder.json")
    with zipfile.ZipFile(os.path.join(store, "dotdot.zip"), "w") as z:
        z.write(level_file, "dotdot/en_dotdot.json")
        z.writestr("dotdot/../../escaped.json", "x")
    with zipfile.ZipFile(os.path.join(store, "symlink.zip"), "w") as z:
        z.write(level_file, "symlink/en_symlink.json")
        info = zipfile.ZipInfo("symlink/images")
        info.create_system = 3
        info.external_attr = (stat.S_IFLNK | 0o777) << 16
        z.writestr(info, "/etc")


class Player(Game):
    def __init__(self, args, server, name):
        self.data = os.path.join(args.out, name)
        shutil.rmtree(self.data, ignore_errors=True)
        server.config(self.data)
        self.args, self.server = args, server
        super().__init__(args.tavora, args.resources, self.data, "640x1136", [])

    def launch(self):
        # Every launch fetches for real from the server, still recording the calls.
        if "--real-downloads" not in self.argv:
            self.argv.append("--real-downloads")
        super().launch()

    def start(self, first=False):
        self.cmd("settle")
        self.wait_for_scene([1])
        if first:
            self.cmd("set tutorial-hint-shown bool true")
            for i in IDS:
                self.cmd("set is_category_locked_%s bool false" % i)
            # Unlocking them by hand is not an achievement to announce over the lobby.
            for a in ("unlock_1_category", "unlock_5_categories", "unlock_10_categories"):
                self.cmd("set in_game_achievement_%s bool true" % a)
        self.settle_downloads()

    def settle_downloads(self, seconds=3):
        for _ in range(int(seconds * 4)):
            self.step(0.25)
            self.cmd("settle")

    def fetched(self):
        return [c["args"][2] for c in self.cmd("calls")["calls"] if c["method"] == "downloadFile"]

    def dialog(self):
        return self.cmd("menu-dialog")

    def downloaded(self, cid):
        return os.path.isfile(os.path.join(self.data, "main-puzzle", cid, "en_%s.json" % cid))

    def leftovers(self):
        dl = os.path.join(self.data, "main-puzzle")
        return sorted(n for n in os.listdir(dl) if n.endswith(".zip") or n.endswith(".staging") or
                      (n in IDS and n != "space"))

    def tap_tile(self, cid):
        scroll = self.tree("lobby-scroll")
        inner = scroll["children"][0]
        tile = find_named(inner, cid)
        if not tile:
            raise RuntimeError("no tile " + cid)
        x = scroll["position"][0] + inner["position"][0] + tile["position"][0]
        y = scroll["position"][1] + inner["position"][1] + tile["position"][1]
        if y < 80 or y > 1000:  # scroll the tile into view as a player would
            self.swipe(320, 300, 320, 800, 1.0)
            return self.tap_tile(cid)
        self.tap(x, y, 0.3)

    def wait_dialog_closed(self, limit=20):
        for _ in range(limit * 4):
            if not self.dialog().get("download"):
                return True
            self.step(0.25)
            self.cmd("settle")
        return False

    def wait_complete(self, limit=10):
        """Steps until the dialog says "Download Complete!" (or LIMIT seconds went by)."""
        for _ in range(limit * 4):
            if self.dialog().get("downloadComplete"):
                return True
            self.step(0.25)
            self.cmd("settle")
        return False

    def shot(self, name):
        self.cmd("shot " + os.path.join(self.args.out, name))


def first_start(g, ck):
    g.start(first=True)
    f = g.fetched()
    ck.true("the catalogue is fetched first (%s)" % f, f[:1] == ["category-metadata.json"])
    ck.true("then the icon pack", "iconpack_webp.zip" in f)
    stored = g.cmd("get category_metadata_last_updated_time_new")["value"]
    ck.true("its time is stored (%s)" % stored, stored is not None and abs(stored - now()) < 600)
    ck.eq("the icon pack's version is kept", g.cmd("get icon_pack_local_version")["value"], 1)
    ck.true("the icons are unpacked", os.path.isfile(os.path.join(g.data, "main-puzzle/iconpack_webp/space.webp")))
    ck.eq("the pack's zip is gone", os.path.exists(os.path.join(g.data, "main-puzzle/iconpack_webp.zip")), False)
    g.restart()
    g.start()
    ck.true("a second start shows the remote tiles", g.tree("space") is not None)
    g.swipe(320, 300, 320, 800, 1.0)
    g.shot("lobby-remote-tiles.png")


def catalogue_age(g, ck):
    g.start(first=True)
    for hours, again in ((13, False), (15, True)):
        g.cmd("set category_metadata_last_updated_time_new double %d" % (now() - hours * 3600))
        g.restart()
        g.start()
        f = g.fetched()
        ck.eq("a %d h old catalogue is fetched again" % hours, "category-metadata.json" in f, again)
        ck.true("its tiles show either way", g.tree("space") is not None)


def icon_pack_bump(g, ck):
    g.start(first=True)
    build_content(g.args, g.server.content, icon_version=2)
    g.cmd("set category_metadata_last_updated_time_new double %d" % (now() - 20 * 3600))
    g.restart()
    g.start()
    ck.true("the newer icon pack is fetched", "iconpack_webp.zip" in g.fetched())
    ck.eq("its version is kept", g.cmd("get icon_pack_local_version")["value"], 2)
    build_content(g.args, g.server.content, icon_version=1)


def download_path(g, ck):
    g.start(first=True)
    g.restart()
    g.start()
    # A slow answer, so the dialog is seen in progress.
    g.server.fault("delay", "/store/main-puzzle/categories/space.zip", 1, 1500)
    g.tap_tile("space")
    ck.eq("the dialog opens", g.dialog().get("download"), True)
    g.shot("download-in-progress.png")
    g.wait_complete()
    ck.eq("Download Complete!", g.dialog().get("downloadComplete"), True)
    g.shot("download-complete.png")
    ck.true("the category is installed", g.downloaded("space"))
    done = world_centre(g.cmd("tree")["tree"], "done")
    g.tap(done[0], done[1], 3.0)
    ck.true("Done opens the category (scene %s)" % g.cmd("scene")["tag"], g.cmd("scene")["tag"] in (3, 4))


def fault_table(g, ck):
    g.start(first=True)
    g.restart()
    g.start()
    # Archives that are wrong in themselves, and one the server does not have.
    for cid in ("nofolder", "dotdot", "symlink", "missing"):
        g.tap_tile(cid)
        ck.true("%s: the dialog closes" % cid, g.wait_dialog_closed())
        ck.eq("%s: nothing counts as downloaded" % cid, g.downloaded(cid), False)
        ck.eq("%s: nothing left behind" % cid, g.leftovers(), [])
        ck.eq("%s: nothing escaped" % cid, os.path.exists(os.path.join(g.data, "escaped.json")), False)
    # No Content-Length (a chunked answer): no progress on the way, and the category installs.
    g.server.fault("nolength", "/store/main-puzzle/categories/space.zip", 1, 1)
    g.tap_tile("space")
    ck.true("no Content-Length: the download completes", g.wait_complete())
    ck.eq("no Content-Length: installed", g.downloaded("space"), True)
    done = world_centre(g.cmd("tree")["tree"], "done")
    g.tap(done[0], done[1], 3.0)
    g.cmd("lobby")
    g.step(1.0)
    shutil.rmtree(os.path.join(g.data, "main-puzzle", "space"))
    # Transfers that break, each followed by a retry that succeeds.
    for kind, ms in (("truncate", 1), ("stall", 3000), ("drop", 1)):
        g.server.fault(kind, "/store/main-puzzle/categories/space.zip", 1, ms)
        g.tap_tile("space")
        ck.true("%s: the dialog closes" % kind, g.wait_dialog_closed())
        ck.eq("%s: not downloaded" % kind, g.downloaded("space"), False)
        ck.eq("%s: nothing left behind" % kind, g.leftovers(), [])
    # The server dies mid-download: the transfer fails, the retry after its restart succeeds.
    g.server.fault("stall", "/store/main-puzzle/categories/space.zip", 1, 5000)
    g.tap_tile("space")
    g.step(0.5)
    g.server.kill()
    ck.true("server killed: the dialog closes", g.wait_dialog_closed())
    ck.eq("server killed: not downloaded", g.downloaded("space"), False)
    g.server.start()
    g.tap_tile("space")
    g.wait_complete()
    ck.eq("the retry succeeds", g.downloaded("space"), True)


def killed_during_unpack(g, ck):
    g.start(first=True)
    # What a kill during the unpack leaves: the staging folder with part of the category.
    dl = os.path.join(g.data, "main-puzzle")
    os.makedirs(os.path.join(dl, ".space.staging/space/images"), exist_ok=True)
    open(os.path.join(dl, ".space.staging/space/en_space.json"), "w").write("part")
    os.makedirs(os.path.join(dl, "space/images"), exist_ok=True)  # an older build's half folder
    g.p.kill()
    g.p.wait()
    g.launch()
    g.start()
    ck.eq("relaunched: the staging folder is gone", os.path.exists(os.path.join(dl, ".space.staging")), False)
    g.tap_tile("space")
    ck.eq("the half folder does not count: the dialog downloads", g.dialog().get("download"), True)
    g.wait_complete()
    ck.eq("and installs", g.downloaded("space"), True)


SCENARIOS = [first_start, catalogue_age, icon_pack_bump, download_path, fault_table, killed_during_unpack]


def main():
    ap = argparse.ArgumentParser()
    for a in ("--tavora", "--server", "--resources", "--content-tool", "--out"):
        ap.add_argument(a, required=True)
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    failures = 0
    for fn in SCENARIOS:
        if args.names and fn.__name__ not in args.names:
            continue
        content = os.path.join(args.out, "content-" + fn.__name__)
        build_content(args, content)
        server = Server(args.server, os.path.join(args.out, "server-" + fn.__name__), content)
        g = Player(args, server, fn.__name__)
        ck = Check(verbose=True)
        print("==", fn.__name__, flush=True)
        try:
            fn(g, ck)
        except Exception as e:
            ck.failures.append("error: %s" % e)
        finally:
            g.close()
            server.stop()
        for f in ck.failures:
            print("FAIL", fn.__name__, f)
        failures += len(ck.failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
