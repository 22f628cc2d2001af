#!/usr/bin/env python3
"""check_layers.py: the include rules that keep dependencies running one way.

- The platform side (PlatformSide, its backends, the pass-through calls, the answer receiver)
  includes only the engine, itself, the configuration and the privacy rules: nothing of the game.
- The content layer includes nothing of the game state, the scenes or the bridge's rule calls.
- No include cycle spans more than one of app/, content/ and platform/.
Usage: check_layers.py SOURCE_ROOT
"""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else "."
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def side_sources():
    text = open(os.path.join(root, "platform/CMakeLists.txt")).read()
    m = re.search(r"set\(PLATFORM_SIDE_SOURCES([^)]*)\)", text)
    files = m.group(1).split()
    stems = {"platform/" + os.path.splitext(f)[0] for f in files}
    return stems | {"platform/PlatformSide"}


def includes_of(stem):
    out = set()
    for ext in (".h", ".cpp"):
        p = os.path.join(root, stem + ext)
        if os.path.exists(p):
            out |= set(INCLUDE.findall(open(p, encoding="utf-8").read()))
    return out


def stems_in(folder):
    found = set()
    for dirpath, _, names in os.walk(os.path.join(root, folder)):
        for n in names:
            if n.endswith((".h", ".cpp")):
                found.add(os.path.relpath(os.path.join(dirpath, os.path.splitext(n)[0]), root))
    return found


faults = []

side = side_sources()
side_allowed = {s + ".h" for s in side} | {"app/GameConfig.h", "privacy/PrivacyRules.h"}
for stem in sorted(side):
    for inc in sorted(includes_of(stem)):
        if inc.startswith("engine/") or inc in side_allowed:
            continue
        if os.path.exists(os.path.join(root, inc)):
            faults.append(f"{stem} (platform side) includes {inc}")

content_allowed = {"app/GameConfig.h", "platform/PlatformCalls.h", "platform/PlatformSide.h"}
game = ("app/", "platform/", "menus/", "play/", "rewards/", "sync/", "privacy/")
for stem in sorted(stems_in("content")):
    for inc in sorted(includes_of(stem)):
        if inc.startswith(game) and inc not in content_allowed:
            faults.append(f"{stem} (content) includes {inc}")

# Cycles across folders, on file pairs.
nodes = set().union(*(stems_in(f) for f in ("app", "content", "platform")))
graph = {}
for n in nodes:
    graph[n] = {os.path.splitext(i)[0] for i in includes_of(n)} & nodes - {n}
index, low, stack, on, counter = {}, {}, [], set(), [0]
sys.setrecursionlimit(10000)


def strong(v):
    index[v] = low[v] = counter[0]
    counter[0] += 1
    stack.append(v)
    on.add(v)
    for w in graph[v]:
        if w not in index:
            strong(w)
            low[v] = min(low[v], low[w])
        elif w in on:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        comp = []
        while True:
            w = stack.pop()
            on.discard(w)
            comp.append(w)
            if w == v:
                break
        if len({c.split("/")[0] for c in comp}) > 1:
            faults.append("include cycle across folders: " + " ".join(sorted(comp)))


for n in sorted(nodes):
    if n not in index:
        strong(n)

for f in faults:
    print("FAIL", f)
print(f"{len(side)} platform-side files, {len(nodes)} file pairs checked; {len(faults)} faults")
sys.exit(1 if faults else 0)
