"""tavora_driver.py: drives `tavora --headless` one command line at a time, for the scenario scripts.

The program answers every command line with one JSON line (log lines may come before it); an
answer with "ok":false is an error unless the caller passes check=False.
"""
import json
import os
import subprocess

# A headless run has no sound card and no display.
HEADLESS_ENV = {"SDL_AUDIODRIVER": "dummy", "SDL_VIDEODRIVER": "dummy"}


def headless_args(exe, data, size="640x1136", seed=7, resources=""):
    """Command line of a headless run on the data folder DATA; the fixed seed makes runs repeat."""
    args = [exe, "--headless", "--size", size, "--seed", str(seed), "--data-dir", data]
    if resources:
        args += ["--resources", resources]
    return args


class Program:
    answer_limit = None  # characters of a refused answer kept in the error; None keeps it whole

    def __init__(self, argv, env=None, stderr=None):
        self.argv = list(argv)
        self.env = dict(os.environ, **HEADLESS_ENV) if env is None else env
        self.stderr = stderr
        self.launch()

    def launch(self):
        self.p = subprocess.Popen(self.argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr,
                                  text=True, env=self.env)

    def cmd(self, line, check=True):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        while True:
            out = self.p.stdout.readline()
            if not out:
                raise RuntimeError("the program stopped before answering " + line)
            if out.startswith("{"):
                a = json.loads(out)
                if check and not a.get("ok"):
                    raise RuntimeError("%s -> %s" % (line, out.strip()[:self.answer_limit]))
                return a

    def step(self, s):
        if s > 0:
            self.cmd("step %g" % s)

    def tree(self, name):
        """The named node's tree, None when no node has that name."""
        a = self.cmd("tree " + name, check=False)
        return a.get("tree") if a.get("ok") else None

    def dialog_shown(self, name):
        """A modal dialog is up while its dimming is not transparent."""
        d = find_named(self.cmd("tree")["tree"], name)
        dim = d and find_named(d, "dialog-dim")
        return bool(dim) and dim["visible"] and dim["opacity"] > 0

    def close(self):
        try:
            self.cmd("quit")
        except Exception:
            pass
        self.p.wait(timeout=30)

    def restart(self):
        """Quits and starts the same command line again: a later launch of the same install."""
        self.close()
        self.launch()


class GridProgram(Program):
    """A program whose scenarios play the grid board of a level; shots go to the folder WORK."""

    def __init__(self, argv, work):
        self.work = work
        super().__init__(argv)

    def boot(self, tutorial_done=True, settings=()):
        """Past the splash into the lobby, with the first-play tutorial done unless asked for."""
        self.cmd("settle")
        self.cmd("step 4")
        if tutorial_done:
            self.cmd("set tutorial-hint-shown bool true")
        for s in settings:
            self.cmd("set " + s)

    def read(self):
        g = self.cmd("grid")
        self.rows = g["rows"]
        self.words = g["words"]  # [tag, row, column, orientation, size]
        return g

    def cells_of(self, w):
        tag, r, c, o, n = self.words[w]
        return [(r, c + i) if o == 1 else (r + i, c) for i in range(n)]

    def centre(self, r, c):
        a = self.cmd("cell %d %d" % (r, c))
        return a["x"], a["y"]

    def shot(self, name):
        self.cmd("shot " + os.path.join(self.work, name))


def find(node, pred):
    """The first node of the tree, depth first, that PRED holds for."""
    if node is None:
        return None
    if pred(node):
        return node
    for c in node.get("children", []):
        r = find(c, pred)
        if r:
            return r
    return None


def find_named(node, name):
    return find(node, lambda n: n.get("name") == name)


def find_path(tree, name):
    """The nodes from the root down to the first one named NAME, None when there is none."""
    if tree.get("name") == name:
        return [tree]
    for c in tree.get("children", []):
        p = find_path(c, name)
        if p is not None:
            return [tree] + p
    return None


class Check:
    """Failures gathered over a whole scenario, so one run reports every broken expectation."""

    def __init__(self, verbose=False):
        self.failures = []
        self.verbose = verbose  # print every check as it is made, passed or not

    def eq(self, what, got, want):
        ok = got == want
        if self.verbose:
            print("%s %s: %r%s" % ("ok  " if ok else "FAIL", what, got, "" if ok else " (want %r)" % (want,)))
        if not ok:
            self.failures.append("%s: got %r, want %r" % (what, got, want))

    def true(self, what, cond):
        if self.verbose:
            print("%s %s" % ("ok  " if cond else "FAIL", what))
        if not cond:
            self.failures.append(what)


def run_named(scenarios, exe, name, work, make_game):
    """Runs scenario NAME (a function of the game and a Check) on make_game(exe, work) and prints
    its failures; NAME "list" prints the names. Returns the exit status."""
    if name == "list":
        print("\n".join(scenarios))
        return 0
    os.makedirs(work, exist_ok=True)
    g = make_game(exe, work)
    ck = Check()
    try:
        scenarios[name](g, ck)
    except Exception as e:  # a command that failed or a layout the scenario cannot use
        ck.failures.append("error: %s" % e)
    finally:
        g.close()
    for f in ck.failures:
        print("FAIL", name, f)
    return 1 if ck.failures else 0
