#!/usr/bin/env python3
"""Fails when an object of the build read, or a target links, against the room rules
(cmake/Rooms.cmake). What an object read is what the compiler recorded for it in Ninja's
dependency log; paths are taken as the file system resolves them.

  CheckRooms.py --ninja NINJA --model BUILD/rooms/model.txt --stamp FILE
"""
import argparse
import os
import re
import subprocess
import sys

TEST_SIDE = {"tests", "tools", "gallery", "testing"}
RECORD = re.compile(r"^(.*): #deps \d+, deps mtime \d+ \((?:VALID|STALE)\)$")


def split_list(text):
    return [item for item in text.split(";") if item]


def under(path, folder):
    return path == folder or path.startswith(folder.rstrip("/") + "/")


class Model:
    def __init__(self, path):
        self.parents = {}  # parent -> the folders outside it that it may use
        self.rules = {}  # (parent, folder) -> the parent's folders it may use
        self.targets = {}
        for line in open(path, encoding="utf-8").read().splitlines():
            kind, *fields = line.split("\t")
            if kind == "root":
                self.root = os.path.realpath(fields[0])
            elif kind == "build":
                self.build_as_given = fields[0]
                self.build = os.path.realpath(fields[0])
            elif kind == "product":
                self.product = split_list(fields[0])
            elif kind == "system":
                self.system = [os.path.realpath(folder) for folder in split_list(fields[0])]
            elif kind == "parent":
                self.parents[fields[0]] = split_list(fields[1])
            elif kind == "rule":
                self.rules[(fields[0], fields[1])] = split_list(fields[2])
            elif kind == "target":
                name, target_type, source_dir, folders, links, autogen, objects = fields
                self.targets[name] = {
                    "folder": self.common_folder(split_list(folders) or [source_dir]),
                    "bundle": target_type == "INTERFACE_LIBRARY" and not folders,
                    "links": split_list(links),
                    "autogen": os.path.realpath(autogen) if autogen else None,
                    "objects": split_list(objects),
                }
        for target in self.targets.values():
            target["links"] = [link for link in target["links"] if link in self.targets]

    def common_folder(self, folders):
        """The folder, from the root, that holds every given folder; None for the root and outside it."""
        common = os.path.commonpath([os.path.realpath(folder) for folder in folders])
        return os.path.relpath(common, self.root) if common != self.root and under(common, self.root) else None


class Rules:
    def __init__(self, model):
        self.model = model

    @staticmethod
    def test_side(path):
        """The folder of the test side that PATH (from the root) lies in, or None for product code."""
        parts = path.split("/")[:-1]
        for index, part in enumerate(parts):
            if part in TEST_SIDE:
                return "/".join(parts[: index + 1])
        return None

    def parent(self, path):
        found = [parent for parent in self.model.parents if path.startswith(parent + "/")]
        return max(found, key=len) if found else None

    @staticmethod
    def folder_in(parent, path):
        """The folder of PARENT that PATH lies in, or None for a file directly in PARENT."""
        inner = path[len(parent) + 1 :]
        return inner.split("/")[0] if "/" in inner else None

    def misplaced(self, path):
        """Why PATH (a file from the root) lies where no rule can place it, or None."""
        parent = self.parent(path)
        if not parent:
            return None
        folder = self.folder_in(parent, path)
        if folder is None:
            return f"lies in no folder of {parent}"
        if (parent, folder) not in self.model.rules:
            return f"lies in {parent}/{folder}, a folder no rule names"
        return None

    def refusal(self, user, used):
        """Why the file USER may not use the file USED (both from the root), or None."""
        own = self.test_side(user)
        used_side = self.test_side(used)
        product = own is None and any(under(user, top) for top in self.model.product)
        if used_side and product:
            return "product code uses nothing of tests/, tools/, gallery/ or testing/"
        parent = self.parent(user)
        if not parent:
            return None
        if used_side:
            allowed = ["testing", f"{parent}/testing"] + ([own] if own else [])
            if used_side not in allowed:
                return "a test here uses, of the test side, only " + ", ".join(f"{a}/" for a in allowed)
            return None
        folder = self.folder_in(parent, user)
        allowed = self.model.rules[(parent, folder)]
        if used.startswith(parent + "/"):
            if self.folder_in(parent, used) not in allowed:
                return f"{parent}/{folder} may use, of {parent}, only " + ", ".join(allowed)
            return None
        outside = self.model.parents[parent]
        if not any(used.startswith(path + "/") for path in outside):
            return f"{parent} may use, outside itself, only " + (", ".join(outside) or "nothing")
        return None


class Places:
    """Where each file the compiler read lies: a path from the root (a file generated in the build
    tree counts as lying where it was generated), None for the system's, or the reason it is refused."""

    def __init__(self, model):
        self.model = model
        self.autogen = [
            (target["autogen"], target["folder"])
            for target in model.targets.values()
            if target["autogen"] and target["folder"] is not None
        ]
        self.cache = {}

    def place(self, path):
        if path not in self.cache:
            self.cache[path] = self.resolve(path)
        return self.cache[path]

    def resolve(self, path):
        model = self.model
        real = os.path.realpath(os.path.join(model.build_as_given, path))
        shown = os.path.relpath(real, model.root) if under(real, model.root) else real
        if under(real, model.build):
            for autogen, folder in self.autogen:
                if under(real, autogen):
                    # Qt's generated code of a target belongs to the target's folder.
                    return os.path.join(folder, os.path.relpath(real, autogen)), shown, None
            return os.path.relpath(real, model.build), shown, None
        if under(real, model.root):
            return shown, shown, None
        if any(under(real, folder) for folder in model.system):
            return None, shown, None
        return None, shown, "lies outside the source tree, the build tree and the system's include folders"


def read_dependencies(ninja, build):
    """Every object's recorded dependencies, the source first, by the object's absolute path."""
    output = subprocess.run(
        [ninja, "-C", build, "-t", "deps"], check=True, capture_output=True, text=True
    ).stdout
    records = {}
    current = None
    for line in output.splitlines():
        if not line.strip():
            continue
        if line.startswith(" "):
            current.append(line.strip())
            continue
        match = RECORD.match(line)
        if not match:
            raise SystemExit(f"room check: cannot read this line of `ninja -t deps`: {line}")
        current = records.setdefault(os.path.normpath(os.path.join(build, match.group(1))), [])
    return records


def check_objects(model, rules, places, ninja):
    failures = []
    records = read_dependencies(ninja, model.build_as_given)
    for target in model.targets.values():
        for object_path in target["objects"]:
            dependencies = records.get(os.path.normpath(object_path))
            if not dependencies:
                failures.append(f"{object_path}: no dependency record (the check needs a Ninja build)")
                continue
            # The object is named after its source, which clang records after the files its flags
            # name (the sanitizers' ignore lists).
            stem = os.path.splitext(os.path.basename(object_path))[0]
            names = [(path, os.path.basename(path)) for path in dependencies]
            sources = [path for path, name in names if stem in (name, os.path.splitext(name)[0])]
            if not sources:
                failures.append(f"{object_path}: no source of that name among its dependencies")
                continue
            user, user_shown, refused = places.place(sources[0])
            if refused or user is None:
                failures.append(f"{user_shown}: {refused or 'a source among the system headers'}")
                continue
            misplaced = rules.misplaced(user)
            if misplaced:
                failures.append(f"{user_shown}: {misplaced}")
                continue
            for dependency in dependencies:
                used, used_shown, refused = places.place(dependency)
                if refused:
                    failures.append(f"{user_shown}: reads {used_shown} ({refused})")
                elif used is not None:
                    why = rules.refusal(user, used)
                    if why:
                        failures.append(f"{user_shown}: reads {used_shown} ({why})")
    return failures


def check_links(model, rules):
    failures = []
    targets = model.targets

    def linked(name, seen):
        """What NAME links, source-less interface libraries replaced by what they link."""
        for link in targets[name]["links"]:
            if targets[link]["bundle"]:
                if link not in seen:
                    seen.add(link)
                    yield from linked(link, seen)
            else:
                yield link

    for name, target in targets.items():
        folder = target["folder"]
        if target["bundle"] or folder is None:
            continue
        user = folder + "/"
        misplaced = rules.misplaced(user)
        if misplaced:
            failures.append(f"target {name}: {misplaced}")
            continue
        for link in sorted(set(linked(name, set()))):
            linked_folder = targets[link]["folder"]
            if linked_folder is None:
                continue
            why = rules.refusal(user, linked_folder + "/")
            if why:
                failures.append(f"target {name} ({folder}) links {link} ({linked_folder}): {why}")

    # Tarjan's strongly connected components, iteratively: each with two or more targets, or a
    # target linking itself, is a cycle.
    index, low, on_stack, stack, counter = {}, {}, set(), [], [0]
    for start in targets:
        if start in index:
            continue
        work = [(start, iter(targets[start]["links"]))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, links = work[-1]
            advanced = False
            for link in links:
                if link not in index:
                    index[link] = low[link] = counter[0]
                    counter[0] += 1
                    stack.append(link)
                    on_stack.add(link)
                    work.append((link, iter(targets[link]["links"])))
                    advanced = True
                    break
                if link in on_stack:
                    low[node] = min(low[node], index[link])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1 or node in targets[node]["links"]:
                    failures.append("a link cycle among " + ", ".join(sorted(component)))
    return failures


def symlinked_folders(model):
    """Ninja folds a/link/../b to a/b, so a path through a symlinked folder could be recorded as lying
    somewhere it does not: neither tree holds one (other build trees and hidden folders aside)."""
    failures = []
    for top in [model.root] + ([] if under(model.build, model.root) else [model.build]):
        for folder, subfolders, _ in os.walk(top):
            kept = []
            for name in sorted(subfolders):
                path = os.path.join(folder, name)
                if os.path.islink(path):
                    shown = os.path.relpath(path, model.root) if under(path, model.root) else path
                    failures.append(f"{shown}: a symlinked folder")
                elif path == model.build or not (
                    name.startswith(".") or os.path.exists(os.path.join(path, "CMakeCache.txt"))
                ):
                    kept.append(name)
            subfolders[:] = kept
    return failures


def main():
    arguments = argparse.ArgumentParser(description=__doc__)
    arguments.add_argument("--ninja", required=True)
    arguments.add_argument("--model", required=True)
    arguments.add_argument("--stamp", required=True)
    options = arguments.parse_args()

    model = Model(options.model)
    rules = Rules(model)
    failures = symlinked_folders(model) + check_links(model, rules)
    failures += check_objects(model, rules, Places(model), options.ninja)
    # One line each, unwrapped, so that the file and what it uses can be searched for.
    failures = list(dict.fromkeys(failures))
    for failure in failures:
        print(f"room order: {failure}")
    if failures:
        print(f"{len(failures)} use(s) against the room order (cmake/Rooms.cmake)", file=sys.stderr)
        return 1
    with open(options.stamp, "w", encoding="utf-8"):
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
