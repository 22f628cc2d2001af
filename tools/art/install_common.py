#!/usr/bin/env python3
"""install_common.py: puts the scale-free resources into <res>/common: fonts and their map,
bitmap fonts (through fntgen), copied sources such as the confetti emitter, and the licences."""
import json, os, shutil, subprocess, sys


def main():
    if len(sys.argv) != 4:
        print("usage: install_common.py manifest.json fntgen-binary common-dir", file=sys.stderr)
        return 2
    manifest_path, fntgen, out = sys.argv[1:]
    src_dir = os.path.dirname(os.path.abspath(manifest_path))
    with open(manifest_path) as f:
        m = json.load(f)

    def put(src, name):
        dest = os.path.join(out, name)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        shutil.copyfile(src, dest)

    for font in m.get("fonts", []):
        put(font["source"], font["name"])
    for copy in m.get("copies", []):
        put(os.path.join(src_dir, copy["source"]), copy["name"])
    for bmf in m.get("bitmap_fonts", []):
        face = os.path.basename(bmf["name"]).split("-%d")[0]
        for size in bmf["values"]:
            dest = os.path.join(out, bmf["name"] % size)
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            subprocess.run([fntgen, bmf["source"], str(size), face, dest], check=True)

    lines = ["Credits for the files in this folder that were not made by this project.",
             "Everything else (sprite frames, atlases, pictures, sounds, particles) is drawn or",
             "synthesised by the project's own tools from the sources in assets/art.", ""]
    for lic in m.get("licenses", []):
        # Sources are system files (absolute) or files kept beside the manifest (relative).
        put(os.path.join(src_dir, lic["source"]), lic["file"])
        lines += [lic["covers"], "  licence text: " + lic["file"], ""]
    with open(os.path.join(out, "LICENSES.txt"), "w") as f:
        f.write("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
