#!/usr/bin/env python3
"""Writes viewer/pages/extdata/gl-doc-files.tsv: which text file of
the public OpenGL registry documents each OpenGL, OpenGL ES, WGL and GLX
extension name, and the extension numbers, as the registry's own index (extensions/registry.py, a
literal Python dictionary read as data) lists it, aliases included.

Usage: make_gl_doc_index.py GIT_DIR OUT
GIT_DIR is a clone (bare or not) of KhronosGroup/OpenGL-Registry; the file
names HEAD's commit. A name whose file is not in that commit's tree is left
out (no link is better than a dead one); a file the index places in a
sibling registry of the same site (../EGL/...) is kept as it stands."""
import ast
import subprocess
import sys


def git(git_dir, *args):
    return subprocess.run(["git", "--git-dir", git_dir, *args], check=True, capture_output=True,
                          text=True).stdout


def main():
    git_dir, out = sys.argv[1], sys.argv[2]
    commit = git(git_dir, "rev-parse", "HEAD").strip()
    date = git(git_dir, "log", "-1", "--format=%cs", "HEAD").strip()
    files = set(git(git_dir, "ls-tree", "-r", "--name-only", "HEAD", "extensions").split("\n"))
    module = ast.parse(git(git_dir, "show", "HEAD:extensions/registry.py"))
    index = None
    for node in module.body:
        if isinstance(node, ast.Assign) and any(getattr(t, "id", "") == "registry" for t in node.targets):
            index = ast.literal_eval(node.value)
    if index is None:
        sys.exit("no 'registry' dictionary in extensions/registry.py")
    rows = {}
    dropped = []
    for name, entry in index.items():
        path = entry.get("url", "")
        if not path:
            continue
        if path.startswith("../"):
            path = path[3:]  # another registry of the same site (EGL)
        elif path in files:
            path = "OpenGL/" + path
        else:
            dropped.append(name)
            continue
        numbers = (str(entry.get("number", "")), str(entry.get("esnumber", "")))
        for each in [name, *sorted(entry.get("alias", ()))]:
            rows.setdefault(each, (path, *numbers))
    with open(out, "w", newline="\n") as f:
        f.write("# Text file of each extension name in the public OpenGL registry\n")
        f.write("# (https://registry.khronos.org/<file>), taken from the registry's\n")
        f.write("# index extensions/registry.py by tools/make_gl_doc_index.py.\n")
        f.write(f"# source: https://github.com/KhronosGroup/OpenGL-Registry commit {commit} ({date})\n")
        f.write("# name\tfile\tOpenGL extension number\tOpenGL ES extension number (an alias has its document's)\n")
        for name in sorted(rows):
            f.write(name + "\t" + "\t".join(rows[name]) + "\n")
    print(f"{len(rows)} names, {len(dropped)} left out (file missing): {' '.join(sorted(dropped))}")


main()
