#!/usr/bin/env python3
"""Every name that one subsystem offers the others is defined, and once.

  check_names.py <source folder> <names file> <open file>

The names file lists, a line each, the folder of the subsystem that owns a
name and the name (a function, a type, a member as type::member, a
constant, a message key, or a word such as a command, a control or an
environment variable, which the code holds as a quoted text).  A name is
defined when the code under src/ defines it (read with universal ctags), the
message catalogue holds it as a key, or the code holds it as a text.
Universal ctags is the reader ($KV_CTAGS, else ctags on the search path).

A name is defined twice when source files of two subsystem folders define
a function or variable of that name that other files may call (not static,
not in an unnamed namespace, not a member of a class): two copies of one
service that callers may reach either way.

The open file lists the names not built yet ("missing NAME") and the
copies not yet merged ("twice NAME").  The run fails on a name missing or
defined twice that the open file does not list, and on a line of the open
file that no longer holds, so that the list only shrinks.
"""
import collections
import os
import re
import subprocess
import sys

DEFINING_KINDS = {"function", "class", "struct", "union", "enum", "enumerator", "variable", "typedef",
                  "macro", "member", "namespace", "alias"}
# Kinds whose second definition in another folder is a second copy; types
# and members may share a name across folders without meaning the same.
COPY_KINDS = {"function", "variable"}


def read_tags(src):
    out = subprocess.run(
        [os.environ.get("KV_CTAGS") or "ctags", "-R", "--languages=C++", "--langmap=C++:+.h", "--kinds-C++=+p-l", "--fields=+KsZfn",
         "--extras=-q", "-f", "-", src],
        check=True, capture_output=True, text=True).stdout
    defs = collections.defaultdict(list)  # name or type::name -> [(folder, kind, own_file)]
    for line in out.splitlines():
        if line.startswith("!_"):
            continue
        cols = line.split("\t")
        name, path = cols[0], cols[1]
        fields = {}
        for c in cols[3:]:
            if ":" in c:
                k, v = c.split(":", 1)
                fields[k] = v
            elif c in DEFINING_KINDS or c in ("prototype", "externvar", "local", "parameter"):
                fields["kind"] = c
        kind = fields.get("kind", "")
        if kind not in DEFINING_KINDS:
            continue
        rel = os.path.relpath(path, src)
        folder = rel.split(os.sep)[0]
        scope = fields.get("scope", "")
        scope_name = scope.split(":", 1)[1] if ":" in scope else ""
        # What only one file reaches, a member of a class, and what a header
        # defines (the inline forwarders through which a lower floor calls a
        # higher one carry the name of what they call) are no second copy.
        scope_kind = scope.split(":", 1)[0] if ":" in scope else ""
        own_file = ("file" in fields or "__anon" in scope_name or scope_kind in ("class", "struct", "union")
                    or not rel.endswith((".cpp", ".c")))
        # Names in two namespaces are two names.
        qualified = scope_name + "::" + name if scope_kind == "namespace" else name
        defs[name].append((folder, kind, own_file, qualified))
        if scope_name and "__anon" not in scope_name:
            last = scope_name.split("::")[-1]
            defs[last + "::" + name].append((folder, kind, own_file, qualified))
    return defs


def read_texts(src):
    texts = set()
    keys = set()
    quoted = re.compile(r'"([A-Za-z_@$-][\w@.$-]*)"')
    for root, _, files in os.walk(src):
        for f in files:
            path = os.path.join(root, f)
            if f.endswith((".cpp", ".h", ".c")):
                with open(path, encoding="utf-8", errors="replace") as h:
                    texts.update(quoted.findall(h.read()))
            elif f.endswith(".cfg"):
                with open(path, encoding="utf-8", errors="replace") as h:
                    keys.update(re.findall(r"\(msg\s+(\w+)", h.read()))
    return texts, keys


def main():
    src, names_file, open_file = sys.argv[1:4]
    wanted = collections.OrderedDict()
    with open(names_file) as h:
        for line in h:
            if line.startswith("#") or not line.strip():
                continue
            folder, name = line.split()
            wanted.setdefault(name, []).append(folder)
    listed = set()
    with open(open_file) as h:
        for line in h:
            if line.startswith("#") or not line.strip():
                continue
            listed.add(tuple(line.split()))
    try:
        defs = read_tags(src)
    except (OSError, subprocess.CalledProcessError) as e:
        print(f"universal ctags could not read {src} ({e}); scripts/install-deps.sh installs it")
        return 2
    texts, keys = read_texts(src)

    found = set()
    for name in wanted:
        short = name.split("::")[-1].lstrip("~")
        if name in defs or name in keys or name in texts:
            continue
        if "::" in name and short == name.split("::")[0]:  # a constructor
            if name.split("::")[0] in defs:
                continue
        found.add(("missing", name))
    copies = {}
    for name in wanted:
        by_name = collections.defaultdict(set)
        for f, kind, own, qualified in defs.get(name, []):
            if kind in COPY_KINDS and not own:
                by_name[qualified].add(f)
        folders = set().union(*[fs for fs in by_name.values() if len(fs) > 1])
        if folders:
            found.add(("twice", name))
            copies[name] = folders

    new = sorted(found - listed)
    stale = sorted(listed - found)
    for what, name in new:
        where = ", ".join(sorted(set(wanted.get(name, []))))
        if what == "missing":
            print(f"missing: {name} (owned by src/{where}) is defined nowhere")
        else:
            folders = sorted(copies[name])
            print(f"twice: {name} (owned by src/{where}) is defined in " + ", ".join("src/" + f for f in folders))
    for what, name in stale:
        print(f"done: '{what} {name}' no longer holds; take it off {os.path.basename(open_file)}")
    missing = sum(1 for w, _ in found if w == "missing")
    twice = len(found) - missing
    print(f"{len(wanted)} names: {missing} missing, {twice} defined twice; {len(new)} not listed, {len(stale)} listed but done")
    return 1 if new or stale else 0


if __name__ == "__main__":
    sys.exit(main())
