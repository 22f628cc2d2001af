#!/usr/bin/env python3
"""run_scenario.py: runs one scenario script through `tavora --headless` and checks answers.

A scenario is an automation command file. A line `#> TEXT` after a command lists fragments
(separated by ` && `) that must each appear in that command's JSON answer; `#! TEXT` lists
fragments that must not. Every answer must have "ok":true unless the command line ends with
`# may-fail`. A line `restart` ends the program there (it should `quit` first) and starts it
again on the same data directory: a later launch of the same install.
usage: run_scenario.py TAVORA SCRIPT WORKDIR
"""
import json
import os
import shutil
import subprocess
import sys


def main():
    exe, script, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    commands = []  # [line, must, must_not, may_fail]
    with open(script) as f:
        for raw in f:
            line = raw.strip()
            if line.startswith("#>") and commands:
                commands[-1][1] += [p.strip() for p in line[2:].split(" && ") if p.strip()]
            elif line.startswith("#!") and commands:
                commands[-1][2] += [p.strip() for p in line[2:].split(" && ") if p.strip()]
            elif line and not line.startswith("#"):
                may_fail = line.endswith("# may-fail")
                commands.append([line, [], [], may_fail])
    runs = [[]]
    for c in commands:
        if c[0] == "restart":
            runs.append([])
        else:
            runs[-1].append(c)
    commands = [c for run in runs for c in run]
    answers, stderr = [], ""
    for run in runs:
        cmds = "\n".join(c[0].split(" # ")[0].replace("$WORK", work) for c in run) + "\n"
        p = subprocess.run([exe, "--headless", "--data-dir", os.path.join(work, "data")],
                           input=cmds, capture_output=True, text=True, timeout=110)
        got = [a for a in p.stdout.splitlines() if a.startswith("{")]
        # A run that answered short leaves the rest unanswered rather than misaligned.
        answers += got[:len(run)]
        stderr += p.stderr
        if len(got) < len(run):
            break
    failures = []
    for i, (line, must, must_not, may_fail) in enumerate(commands):
        if i >= len(answers):
            failures.append("no answer for: " + line)
            break
        a = answers[i]
        try:
            ok = json.loads(a).get("ok")
        except ValueError:
            failures.append("not JSON for %s: %s" % (line, a))
            continue
        if not ok and not may_fail:
            failures.append("failed: %s -> %s" % (line, a))
        for frag in must:
            if frag not in a:
                failures.append("%s: answer lacks %s: %s" % (line, frag, a[:400]))
        for frag in must_not:
            if frag in a:
                failures.append("%s: answer has %s: %s" % (line, frag, a[:400]))
    for f in failures:
        print(f)
    if failures:
        print(stderr[-2000:], file=sys.stderr)
        return 1
    print("%d commands checked" % len(commands))
    return 0


if __name__ == "__main__":
    sys.exit(main())
