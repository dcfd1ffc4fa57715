#!/usr/bin/env python3
"""The room check (cmake/Rooms.cmake, cmake/CheckRooms.py) on a scratch project of its own, configured
with Ninja and built by each compiler given (the build's and clang, whose records differ): with every
way of breaking the rules in it, the build fails after compiling and names each of them, and nothing
else; without them, it passes. The tree lies under folders named tools/, tests/ and gallery/, as a
checkout may, and its build tree inside it.

  CheckRoomsTests.py --cmake CMAKE --cxx CXX [--cxx CXX...] --scratch FOLDER_THE_TEST_MAY_EMPTY
"""
import argparse
import os
import shutil
import subprocess
import sys

ROOMS_CMAKE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Rooms.cmake")
WINDOW = "QuilloToDo/Views/Shell/Window.h"
SHARED_ONLY = "(QuilloToDo/Views/Shared may use, of QuilloToDo/Views, only Shared)"

# The tree that keeps the rules: rooms Shell above Panel above Shared, the rooms' test helpers and
# tools, controllers they may use and an application object they may not.
GOOD_FILES = {
    "QuilloToDo/Views/Shared/Texts.h": "#pragma once\nint texts();\n",
    "QuilloToDo/Views/Shared/Texts.cpp": '#include "Texts.h"\nint texts() { return 1; }\n',
    "QuilloToDo/Views/Shared/tests/TextsFixture.h": '#include "QuilloToDo/Views/Shared/Texts.h"\n',
    "QuilloToDo/Views/Panel/Panel.h": '#pragma once\n#include "QuilloToDo/Views/Shared/Texts.h"\n',
    "QuilloToDo/Views/Panel/Panel.cpp": '#include "Panel.h"\n#include "../Shared/Texts.h"\n',
    "QuilloToDo/Views/Shell/Window.h": "#pragma once\nint window();\n",
    "QuilloToDo/Views/Shell/Window.cpp": (
        '#include "Window.h"\n#include <QuilloToDo/Views/Panel/Panel.h>\n#include "Parts/Part.h"\n'
        '#include "QuilloToDo/Controllers/Index.h"\n#include "QuilloToDo/Views/Shell/Generated.h"\n'
        "#include <vector>\nint window() { return 2; }\n"
    ),
    "QuilloToDo/Views/Shell/Parts/Part.h": '#pragma once\n#include "QuilloToDo/Views/Shared/Texts.h"\n',
    "QuilloToDo/Views/Shell/tests/WindowFixture.h": '#include "QuilloToDo/Views/testing/Windows.h"\n',
    "QuilloToDo/Views/Shell/tests/WindowTests.cpp": (
        f'#include "{WINDOW}"\n#include "WindowFixture.h"\n#include "testing/Builder.h"\n'
        '#include "QuilloToDo/Controllers/Index.h"\nint main() { return 0; }\n'
    ),
    "QuilloToDo/Views/testing/Windows.h": (
        '#pragma once\n#include "QuilloToDo/Views/Shared/Texts.h"\n#include "testing/Builder.h"\n'
    ),
    "QuilloToDo/Views/tools/Shots.cpp": f'#include "{WINDOW}"\n#include "testing/Builder.h"\n',
    "QuilloToDo/Controllers/Index.h": "#pragma once\nint index();\n",
    "QuilloToDo/Controllers/Index.cpp": '#include "Index.h"\nint index() { return 3; }\n',
    "QuilloToDo/App/App.h": '#pragma once\n#include "QuilloToDo/Views/Shell/Window.h"\n',
    "QuilloToDo/App/App.cpp": '#include "App.h"\n',
    "testing/Builder.h": "#pragma once\nint builder();\n",
    "testing/Builder.cpp": '#include "Builder.h"\nint builder() { return 4; }\n',
}

CMAKE_LISTS = """cmake_minimum_required(VERSION 3.25)
project(Scratch LANGUAGES CXX)
include("{rooms}")
option(BYPASSES "Add every way of breaking the rules" OFF)
include_directories(${{CMAKE_SOURCE_DIR}} ${{CMAKE_BINARY_DIR}})
file(WRITE ${{CMAKE_BINARY_DIR}}/QuilloToDo/Views/Shell/Generated.h "#pragma once\\n")

quillo_include_parent(QuilloToDo/Views OUTSIDE QuilloToDo/Controllers)
quillo_include_rule(QuilloToDo/Views Shared)
quillo_include_rule(QuilloToDo/Views Panel Shared)
quillo_include_rule(QuilloToDo/Views Shell Panel Shared)
quillo_include_rule(QuilloToDo/Views testing Shared)
quillo_include_rule(QuilloToDo/Views tools Shell Panel Shared)

add_library(ScratchShared STATIC QuilloToDo/Views/Shared/Texts.cpp)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # clang records its sanitizers' ignore list before the source.
  target_compile_options(ScratchShared PRIVATE -fsanitize=address)
endif()
add_library(ScratchPanel STATIC QuilloToDo/Views/Panel/Panel.cpp)
target_link_libraries(ScratchPanel PUBLIC ScratchShared)
add_library(ScratchShell STATIC QuilloToDo/Views/Shell/Window.cpp)
add_library(ScratchViews INTERFACE)
target_link_libraries(ScratchViews INTERFACE ScratchShell)
add_library(ScratchTesting STATIC testing/Builder.cpp)
add_executable(ScratchShellTests QuilloToDo/Views/Shell/tests/WindowTests.cpp)
target_link_libraries(ScratchShellTests PRIVATE ScratchShell ScratchTesting)
add_library(ScratchShots STATIC QuilloToDo/Views/tools/Shots.cpp)
target_link_libraries(ScratchShots PRIVATE ScratchViews ScratchTesting)
add_library(ScratchControllers STATIC QuilloToDo/Controllers/Index.cpp)
add_library(ScratchApp STATIC QuilloToDo/App/App.cpp)
target_link_libraries(ScratchApp PRIVATE ScratchShell ScratchControllers)

if(BYPASSES)
  target_sources(ScratchShared PRIVATE {shared_sources})
  set_source_files_properties(QuilloToDo/Views/Shared/CommandLine.cpp
    PROPERTIES COMPILE_DEFINITIONS [=[WINDOW="{window}"]=])
  set_source_files_properties(QuilloToDo/Views/Shared/SearchFolder.cpp
    PROPERTIES INCLUDE_DIRECTORIES ${{CMAKE_SOURCE_DIR}}/QuilloToDo/Views/Shell)
  file(WRITE "{outside}/Outside.h" "#include \\"{window}\\"\\n")
  set_source_files_properties(QuilloToDo/Views/Shared/OutsideTree.cpp
    PROPERTIES INCLUDE_DIRECTORIES "{outside}")
  target_sources(ScratchShell PRIVATE QuilloToDo/Views/Shell/Outside.cpp QuilloToDo/Views/Shell/Loose.cpp)
  target_sources(ScratchShellTests PRIVATE QuilloToDo/Views/Shell/tests/LowerTests.cpp)
  target_sources(ScratchControllers PRIVATE QuilloToDo/Controllers/Fixture.cpp)
  add_library(ScratchStray STATIC QuilloToDo/Views/Stray/Stray.cpp)
  target_link_libraries(ScratchPanel PRIVATE $<$<BOOL:1>:ScratchShell>)
  target_link_libraries(ScratchShared PRIVATE ScratchPanel)
  target_link_libraries(ScratchControllers PRIVATE ScratchApp)
endif()

quillo_check_rooms(PRODUCT QuilloToDo)
"""


def shared_reads(source, header=WINDOW):
    return [f"QuilloToDo/Views/Shared/{source}: reads {header} {SHARED_ONLY}"]


def bypasses(root, outside):
    """(name, files, what the check must say): each way of breaking the rules, with the files that
    make it and every line the check prints for it."""
    include = f'#include "{WINDOW}"\n'
    cases = []
    for extension in ["inl", "hpp", "ipp", "tpp", "inc"]:
        name = extension.capitalize()
        files = {
            f"QuilloToDo/Views/Shared/{name}.{extension}": include,
            f"QuilloToDo/Views/Shared/{name}.cpp": f'#include "{name}.{extension}"\n',
        }
        cases.append((f"a .{extension} file", files, shared_reads(f"{name}.cpp")))
    spelled = [
        ("a .cc file", "Cc.cc", include),
        ("an include through a macro", "Macro.cpp", f'#define WINDOW "{WINDOW}"\n#include WINDOW\n'),
        ("an include through -D on the command line", "CommandLine.cpp", "#include WINDOW\n"),
        ("#include_next", "IncludeNext.cpp", f'#include_next "{WINDOW}"\n'),
        ("#import", "Import.cpp", f'#import "{WINDOW}"\n'),
        ("a backslash-newline inside the directive", "Continued.cpp", f'#inc\\\nlude "{WINDOW}"\n'),
        ("a comment inside the directive", "CommentInside.cpp", f'#/**/include "{WINDOW}"\n'),
        ("a comment before the directive", "CommentBefore.cpp", f'/**/ #include "{WINDOW}"\n'),
        ("CR-only line endings", "CarriageReturns.cpp", f'int before();\r#include "{WINDOW}"\rint after();\r'),
        ("a form feed", "FormFeed.cpp", f'\f#include "{WINDOW}"\n'),
        ("the digraph %:include", "Digraph.cpp", f'%:include "{WINDOW}"\n'),
        ("a path out of the tree and back", "Climbing.cpp", f'#include "../../../../repo/{WINDOW}"\n'),
        ("an absolute path", "Absolute.cpp", f'#include "{root}/{WINDOW}"\n'),
        ("an include folder that finds a bare name", "SearchFolder.cpp", '#include "Window.h"\n'),
        ("a symlinked folder inside a room", "Symlinked.cpp", '#include "Up/Window.h"\n'),
    ]
    for name, source, text in spelled:
        cases.append((name, {f"QuilloToDo/Views/Shared/{source}": text}, shared_reads(source)))
    cases[-1][2].append("QuilloToDo/Views/Shared/Up: a symlinked folder")
    cases.append(("a symlinked folder in the build tree", {}, ["build/Up: a symlinked folder"]))
    generated = "QuilloToDo/Views/Shell/Generated.h"
    outside_tree = "(lies outside the source tree, the build tree and the system's include folders)"
    cases += [
        (
            "a header generated in the build tree",
            {"QuilloToDo/Views/Shared/BuildTree.cpp": f'#include "{generated}"\n'},
            shared_reads("BuildTree.cpp", f"build/{generated}"),
        ),
        (
            "a header generated outside the tree",
            {"QuilloToDo/Views/Shared/OutsideTree.cpp": '#include "Outside.h"\n'},
            shared_reads("OutsideTree.cpp")
            + [f"QuilloToDo/Views/Shared/OutsideTree.cpp: reads {outside}/Outside.h {outside_tree}"],
        ),
        (
            "a room using what lies outside the parent but its outside folders",
            {"QuilloToDo/Views/Shell/Outside.cpp": '#include "QuilloToDo/App/App.h"\n'},
            [
                "QuilloToDo/Views/Shell/Outside.cpp: reads QuilloToDo/App/App.h (QuilloToDo/Views may use, "
                "outside itself, only QuilloToDo/Controllers)"
            ],
        ),
        (
            "a room using a file directly in the parent",
            {
                "QuilloToDo/Views/Loose.h": "#pragma once\n",
                "QuilloToDo/Views/Shell/Loose.cpp": '#include "../Loose.h"\n',
            },
            [
                "QuilloToDo/Views/Shell/Loose.cpp: reads QuilloToDo/Views/Loose.h (QuilloToDo/Views/Shell may "
                "use, of QuilloToDo/Views, only Shell, Panel, Shared)"
            ],
        ),
        (
            "a room's tests using a lower room's tests",
            {"QuilloToDo/Views/Shell/tests/LowerTests.cpp": '#include "../../Shared/tests/TextsFixture.h"\n'},
            [
                "QuilloToDo/Views/Shell/tests/LowerTests.cpp: reads QuilloToDo/Views/Shared/tests/TextsFixture.h "
                "(a test here uses, of the test side, only testing/, QuilloToDo/Views/testing/, "
                "QuilloToDo/Views/Shell/tests/)"
            ],
        ),
        (
            "product code using testing/",
            {"QuilloToDo/Controllers/Fixture.cpp": '#define BUILDER "testing/Builder.h"\n#include BUILDER\n'},
            [
                "QuilloToDo/Controllers/Fixture.cpp: reads testing/Builder.h (product code uses nothing of "
                "tests/, tools/, gallery/ or testing/)"
            ],
        ),
        (
            "a folder no rule names",
            {"QuilloToDo/Views/Stray/Stray.cpp": "int stray();\n"},
            [
                "QuilloToDo/Views/Stray/Stray.cpp: lies in QuilloToDo/Views/Stray, a folder no rule names",
                "target ScratchStray: lies in QuilloToDo/Views/Stray, a folder no rule names",
            ],
        ),
        (
            "a room linking a room above it, in a generator expression",
            {},
            [
                "target ScratchPanel (QuilloToDo/Views/Panel) links ScratchShell (QuilloToDo/Views/Shell): "
                "QuilloToDo/Views/Panel may use, of QuilloToDo/Views, only Panel, Shared"
            ],
        ),
        (
            "a link cycle between two rooms",
            {},
            [
                "target ScratchShared (QuilloToDo/Views/Shared) links ScratchPanel (QuilloToDo/Views/Panel): "
                "QuilloToDo/Views/Shared may use, of QuilloToDo/Views, only Shared",
                "a link cycle among ScratchPanel, ScratchShared",
            ],
        ),
        ("a link cycle outside the rooms", {}, ["a link cycle among ScratchApp, ScratchControllers"]),
    ]
    return cases


def write(root, path, text):
    path = os.path.join(root, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="") as file:
        file.write(text)


def build(cmake, cxx, root, bypasses_on):
    """The exit status and output of configuring and building the scratch tree."""
    folder = os.path.join(root, "build")
    configure = [cmake, "-S", root, "-B", folder, "-G", "Ninja", f"-DCMAKE_CXX_COMPILER={cxx}"]
    configure.append(f"-DBYPASSES={'ON' if bypasses_on else 'OFF'}")
    output = ""
    for command in [configure, [cmake, "--build", folder]]:
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        output += run.stdout
        if run.returncode != 0:
            return run.returncode, output
    return 0, output


def check(cmake, cxx, scratch):
    """The faults found building the scratch tree with the compiler CXX."""
    root = os.path.join(scratch, "tools", "tests", "gallery", "repo")
    outside = os.path.join(scratch, "outside")
    os.makedirs(outside)
    cases = bypasses(root, outside)
    sources = [path for _, files, _ in cases for path in files if path.endswith((".cpp", ".cc"))]
    shared_sources = sorted(path for path in sources if path.startswith("QuilloToDo/Views/Shared/"))
    for path, text in GOOD_FILES.items():
        write(root, path, text)
    lists = CMAKE_LISTS.format(
        rooms=os.path.abspath(ROOMS_CMAKE), window=WINDOW, outside=outside, shared_sources=" ".join(shared_sources)
    )
    write(root, "CMakeLists.txt", lists)
    for _, files, _ in cases:
        for path, text in files.items():
            write(root, path, text)
    links = [("QuilloToDo/Views/Shared/Up", "../Shell"), ("build/Up", "../QuilloToDo/Views/Shell")]
    links = [(os.path.join(root, link), target) for link, target in links]
    os.makedirs(os.path.join(root, "build"))
    for link, target in links:
        os.symlink(target, link)

    faults = []
    status, output = build(cmake, cxx, root, True)
    prefix = "room order: "
    said = [line.removeprefix(prefix) for line in output.splitlines() if line.startswith(prefix)]
    if status == 0 or "use(s) against the room order" not in output:
        faults.append(f"the tree with every bypass did not fail the room check (exit {status}):\n{output}")
    else:
        for name, _, lines in cases:
            missing = [line for line in lines if line not in said]
            if missing:
                faults.append(f"{name}: not caught; missing:\n  " + "\n  ".join(missing))
            else:
                print(f"caught: {name}")
        expected = {line for _, _, lines in cases for line in lines}
        faults += [f"said of what keeps the rules: {line}" for line in said if line not in expected]

    # The same tree without the bypasses builds.
    for link, _ in links:
        os.remove(link)
    status, output = build(cmake, cxx, root, False)
    if status != 0 or "Checking every object's includes" not in output:
        faults.append(f"the tree that keeps the rules did not pass the room check (exit {status}):\n{output}")
    return faults


def main():
    arguments = argparse.ArgumentParser(description=__doc__)
    arguments.add_argument("--cmake", required=True)
    arguments.add_argument("--cxx", required=True, action="append", help="each compiler to build the tree with")
    arguments.add_argument("--scratch", required=True)
    options = arguments.parse_args()

    shutil.rmtree(options.scratch, ignore_errors=True)
    faults = []
    compilers = {}  # each compiler once, however it is named
    for cxx in options.cxx:
        compilers.setdefault(os.path.realpath(shutil.which(cxx) or cxx), cxx)
    for index, cxx in enumerate(compilers.values()):
        print(f"with {cxx}:")
        scratch = os.path.join(options.scratch, str(index))
        faults += [f"with {cxx}: {fault}" for fault in check(options.cmake, cxx, scratch)]
    if faults:
        print("\n".join(faults), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
