"""QuilloToDo beside a share that stopped answering, as a user meets it, on a real X server (Xvfb):
Final Cut Pro (the test's stand-in under its command name) holds a library open on a FUSE mount
(testing/hanging-mount.py) whose every call waits. lsof would wait there for minutes, at launch, at
every refresh and at every poll of the library locator. The window shows its list, no thread of the
program waits on the share and no lsof runs over several polls, "Refresh now" ends, and Ctrl+Q ends
the program. Controls are found by their accessible names.

    check_hanging_share_search.py BIN_DIR   run inside a display and a session bus (scripts/hanging-share-search)
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_probe import application, check, find, has, named, outcome, pump, show_log_if_failed, windows  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
POLL_SECONDS = 5  # the application's locator poll interval


def count_todos(bin_dir, bundle):
    out = subprocess.run([f"{bin_dir}/quillotodo-scan", bundle], check=True, capture_output=True, text=True,
                         timeout=60).stdout
    return len(json.loads(out)["todoList"]["_0"])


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


def children(pid):
    """The command names of the processes whose parent is `pid`."""
    names = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                line = stat.read()
        except OSError:
            continue  # ended meanwhile
        name, rest = line[line.index("(") + 1:line.rindex(")")], line[line.rindex(")") + 2:].split()
        if int(rest[1]) == pid:
            names.append(name)
    return names


def threads_on_fuse(pid):
    """The threads of `pid` that wait for an answer of a FUSE mount, as "thread: kernel function"."""
    found = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/wchan") as wchan:
                waiting = wchan.read().strip()
        except OSError:
            continue
        if "fuse" in waiting or waiting == "request_wait_answer":
            found.append(f"{task}: {waiting}")
    return found


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir = os.path.abspath(argv[1])
    pyatspi.Registry.getDesktop(0)
    with tempfile.TemporaryDirectory() as work:
        demo = subprocess.run([f"{bin_dir}/quillotodo-demo-library", work], check=True, capture_output=True,
                              text=True).stdout.strip()
        each = count_todos(bin_dir, demo)
        os.makedirs(f"{work}/share-source")
        shutil.copytree(demo, f"{work}/share-source/Elsewhere.fcpbundle")
        os.makedirs(f"{work}/share")
        hang = f"{work}/hang"
        mount = subprocess.Popen(["/usr/bin/python3", f"{HERE}/../hanging-mount.py", f"{work}/share-source",
                                  f"{work}/share", "--hang-while", hang], stdout=subprocess.PIPE, text=True)
        stand_in = program = None
        try:
            if not check(mount.stdout.readline().strip() == "mounted", "the hanging FUSE mount is up"):
                return outcome()
            shutil.copy(f"{bin_dir}/final-cut-pro-stand-in", f"{work}/Final Cut Pro")
            stand_in = subprocess.Popen([f"{work}/Final Cut Pro",
                                         f"{work}/share/Elsewhere.fcpbundle/Interviews/CurrentVersion.fcpevent"],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            check(stand_in.stdout.readline().strip() == "ready", "Final Cut Pro holds a library open on the share")
            open(hang, "w").close()  # from here on the share answers nothing

            os.makedirs(f"{work}/config/QuilloToDo")
            os.makedirs(f"{work}/runtime", mode=0o700)
            subprocess.run([f"{bin_dir}/quillotodo-watch-library", f"{work}/config/QuilloToDo/QuilloToDo.conf", demo],
                           check=True, capture_output=True)
            env = dict(os.environ, XDG_CONFIG_HOME=f"{work}/config", XDG_DATA_HOME=f"{work}/data",
                       XDG_RUNTIME_DIR=f"{work}/runtime", QT_QPA_PLATFORM="xcb",
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QUILLOTODO_REMINDERS_DIR=f"{work}/reminders",
                       QUILLOTODO_UPDATE_FEED_URL="http://127.0.0.1:9/feed.xml")
            env.pop("QUILLOTODO_FEEDBACK_URL", None)
            log = open(f"{work}/app.log", "w")
            program = subprocess.Popen([f"{bin_dir}/QuilloToDo"], env=env, stdout=log, stderr=subprocess.STDOUT)
            app = application(program.pid)
            check(shows_refreshed(app, each), f"the launch shows the {each} to-dos of the library beside the share")

            # Three polls of the locator, looked at five times a second.
            lsof_seen, waiting = 0, []
            end = time.monotonic() + 3 * POLL_SECONDS
            while time.monotonic() < end:
                lsof_seen += children(program.pid).count("lsof")
                waiting = waiting or threads_on_fuse(program.pid)
                pump(0.2)
            check(lsof_seen == 0, f"no lsof runs over three polls ({lsof_seen} seen)")
            check(not waiting, f"no thread of QuilloToDo waits on the share ({waiting})")

            button = find(app, named("Refresh now", "push button"))
            box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                            "click", "1"], check=True)
            check(shows_refreshed(app, each), "\"Refresh now\" refreshes again beside the share")

            subprocess.run(["xdotool", "windowfocus", "--sync", windows(program.pid, "^QuilloToDo$", timeout=30)[0]],
                           check=True)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+q"], check=True)
            try:
                status = program.wait(timeout=30)
                check(status == 0, f"Ctrl+Q ends QuilloToDo beside the share (status {status})")
            except subprocess.TimeoutExpired:
                check(False, "Ctrl+Q ends QuilloToDo beside the share")
        finally:
            # The share answers again before anything else, so that nothing stays stuck on it.
            if os.path.exists(hang):
                os.remove(hang)
            if program is not None and program.poll() is None:
                program.kill()
                program.wait(timeout=20)
            if stand_in is not None:
                stand_in.stdin.close()
                stand_in.wait(timeout=20)
            mount.terminate()
            try:
                mount.wait(timeout=20)
            except subprocess.TimeoutExpired:
                mount.kill()
                mount.wait(timeout=20)
            subprocess.run(["fusermount", "-u", "-z", f"{work}/share"], capture_output=True)
            if program is not None:
                show_log_if_failed(f"{work}/app.log")
    return outcome()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
