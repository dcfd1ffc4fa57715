"""QuilloToDo with a library that does not answer, as a user meets it, on a real X server (Xvfb):
beside the demo library, a copy whose event database cannot be opened (a lease held on it makes
open() wait in the kernel, as on a share that stopped answering), a copy with a named pipe in
place of one event's database and a copy that is moved away and back. The window shows the to-dos
of what answers, the refresh ends and a click on "Refresh now" refreshes again, the sidebar tells
the stuck library and the one moved away from those that loaded, and Ctrl+Q ends the program while
its read of the stuck library still waits. Controls are found by their accessible names.

    check_unanswering_library.py BIN_DIR   run inside a display and a session bus
                                           (scripts/unanswering-library)
"""

import fcntl
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_probe import (application, check, find, has, named, outcome, pump, show_log_if_failed, walk,  # noqa: E402
                         windows)

OPENAT = "257"  # openat on x86_64, the first field of /proc/PID/task/TID/syscall


def count_todos(bin_dir, bundle):
    """The to-dos quillotodo-scan lists; it must not block on a named pipe either."""
    out = subprocess.run([f"{bin_dir}/quillotodo-scan", bundle], check=True, capture_output=True, text=True,
                         timeout=60).stdout
    return len(json.loads(out)["todoList"]["_0"])


def path_opened(pid, task):
    """The path thread `task` of process `pid` waits to open in openat, or None: the second argument
    of the call, read from the process's memory (its parent may read it)."""
    try:
        with open(f"/proc/{pid}/task/{task}/syscall") as syscall:
            fields = syscall.read().split()
        if fields[0] != OPENAT:
            return None
        with open(f"/proc/{pid}/mem", "rb") as memory:
            memory.seek(int(fields[2], 16))
            return memory.read(4096).split(b"\0")[0].decode(errors="replace")
    except (OSError, ValueError, IndexError):
        return None  # the thread ended, or left the call meanwhile


def threads_opening(pid, bundle):
    """The threads of process `pid` that wait to open a file in `bundle`, as "thread: path"."""
    found = []
    for task in os.listdir(f"/proc/{pid}/task"):
        path = path_opened(pid, task)
        if path is not None and path.startswith(bundle + "/"):
            found.append(f"{task}: {path}")
    return sorted(found)


def settled_threads_opening(pid, bundle):
    """threads_opening once two readings a second apart agree: a read that started just before, of a
    refresh already under way, is counted once it waits too."""
    last = threads_opening(pid, bundle)
    for _ in range(10):
        time.sleep(1)
        now = threads_opening(pid, bundle)
        if now == last:
            break
        last = now
    return last


def shows_refreshed(app, markers):
    """Once the footer counts `markers` and "Refresh now" can be pressed again."""
    def done():
        footer = find(app, named(f"{markers} markers"), timeout=0)
        button = find(app, named("Refresh now", "push button"), timeout=0)
        return footer is not None and button is not None and has(button, pyatspi.STATE_SENSITIVE)
    end = time.monotonic() + 120
    while time.monotonic() < end:
        if done():
            return True
        pump(0.3)
    return False


def load_state(app, library, expected):
    """The load state the sidebar row of `library` tells a screen reader, once it is `expected` or
    after 20 s; the library is marked just after the refresh has shown its to-dos."""
    end = time.monotonic() + 20
    while True:
        states = [node.description for node in walk(app) if node.name == library and node.description]
        if expected in states or time.monotonic() > end:
            return ", ".join(states) or None
        pump(0.3)


def click(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2), "click", "1"],
                   check=True)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir = os.path.abspath(argv[1])
    pyatspi.Registry.getDesktop(0)
    # The lease's notices go to this process, which holds it.
    signal.signal(signal.SIGIO, signal.SIG_IGN)
    with tempfile.TemporaryDirectory() as work:
        demo = subprocess.run([f"{bin_dir}/quillotodo-demo-library", work], check=True, capture_output=True,
                              text=True).stdout.strip()
        hung = shutil.copytree(demo, f"{work}/Hung.fcpbundle")
        piped = shutil.copytree(demo, f"{work}/Piped.fcpbundle")
        gone = shutil.copytree(demo, f"{work}/Gone.fcpbundle")
        pickups = f"{piped}/Pickups/CurrentVersion.fcpevent"
        shutil.move(pickups, f"{work}/pickups.fcpevent")
        os.mkfifo(pickups)
        each = count_todos(bin_dir, demo)
        without_pickups = count_todos(bin_dir, piped)
        check(0 < without_pickups < each, "quillotodo-scan lists a library with a named pipe for an event database")

        lease = os.open(f"{hung}/Interviews/CurrentVersion.fcpevent", os.O_RDONLY)
        fcntl.fcntl(lease, fcntl.F_SETLEASE, fcntl.F_WRLCK)
        os.makedirs(f"{work}/config/QuilloToDo")
        os.makedirs(f"{work}/runtime", mode=0o700)
        for bundle in (demo, hung, piped, gone):
            subprocess.run([f"{bin_dir}/quillotodo-watch-library", f"{work}/config/QuilloToDo/QuilloToDo.conf",
                            bundle], check=True, capture_output=True)
        env = dict(os.environ, XDG_CONFIG_HOME=f"{work}/config", XDG_DATA_HOME=f"{work}/data",
                   XDG_RUNTIME_DIR=f"{work}/runtime", QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QUILLOTODO_REMINDERS_DIR=f"{work}/reminders", QUILLOTODO_UPDATE_FEED_URL="http://127.0.0.1:9/feed.xml")
        env.pop("QUILLOTODO_FEEDBACK_URL", None)
        log = open(f"{work}/app.log", "w")
        program = subprocess.Popen([f"{bin_dir}/QuilloToDo"], env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            app = application(program.pid)
            check(shows_refreshed(app, 2 * each + without_pickups),
                  f"the refresh ends showing the {2 * each + without_pickups} to-dos of the libraries that answer")
            state = load_state(app, "Hung", "The library did not answer.")
            check(state == "The library did not answer.", f"the stuck library's row says it did not answer ({state!r})")
            opening = settled_threads_opening(program.pid, hung)
            # The sidebar's read and the items' read each wait in their own thread.
            check(bool(opening), f"a thread waits to open the stuck library's database ({opening})")

            # The pipe's event becomes a database again: a refresh now shows its to-dos too.
            os.remove(pickups)
            shutil.move(f"{work}/pickups.fcpevent", pickups)
            click(find(app, named("Refresh now", "push button")))
            check(shows_refreshed(app, 3 * each), "\"Refresh now\" refreshes again beside the stuck library")
            now = settled_threads_opening(program.pid, hung)
            check(now == opening, f"the stuck library's reads are not repeated: the same threads wait ({now})")
            state = load_state(app, "Gone", "Loaded")
            check(state == "Loaded", f"a library that answers is loaded ({state!r})")

            # A bundle that is gone (its disk unmounted) is shown as missing, not loaded; back, loaded again.
            shutil.move(gone, f"{work}/unmounted")
            click(find(app, named("Refresh now", "push button")))
            check(shows_refreshed(app, 2 * each), "a refresh ends without the library that is gone")
            state = load_state(app, "Gone", "The library could not be found.")
            check(state == "The library could not be found.",
                  f"the row of the library that is gone says it could not be found ({state!r})")
            check(load_state(app, "Demo", "Loaded") == "Loaded", "the other libraries stay loaded")
            shutil.move(f"{work}/unmounted", gone)
            click(find(app, named("Refresh now", "push button")))
            check(shows_refreshed(app, 3 * each), "the refresh after it is back shows its to-dos again")
            state = load_state(app, "Gone", "Loaded")
            check(state == "Loaded", f"the library that is back is loaded again ({state!r})")

            subprocess.run(["xdotool", "windowfocus", "--sync", windows(program.pid, "^QuilloToDo$", timeout=30)[0]],
                           check=True)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+q"], check=True)
            try:
                status = program.wait(timeout=30)
                check(status == 0, f"Ctrl+Q ends QuilloToDo while a read waits (status {status})")
            except subprocess.TimeoutExpired:
                check(False, "Ctrl+Q ends QuilloToDo while a read waits")
        finally:
            if program.poll() is None:
                program.kill()
                program.wait(timeout=20)
            os.close(lease)
            show_log_if_failed(f"{work}/app.log")
    return outcome()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
