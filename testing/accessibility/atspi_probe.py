"""What a screen reader sees of a running program, read through AT-SPI (pyatspi).

The program must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the same session bus; AT-SPI's bus
and registry are started by D-Bus activation. Run as a script it answers one question for the
shell (see main); imported, it offers the pieces to the checks.
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

STARTED = time.monotonic()
failures = []  # what the checks of this run found wrong


def check(condition, what):
    """Prints whether `what` holds, with the seconds since the start; one that does not is a failure."""
    print(("ok   " if condition else "FAIL ") + f"[{time.monotonic() - STARTED:.0f}s] " + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def show_log_if_failed(log):
    """The tail of the program's log file `log` on stderr, once a check failed: call it before the
    run's folder goes."""
    if failures:
        print(open(log).read()[-4000:], file=sys.stderr)


def outcome():
    """Prints how many checks failed; the exit status of the run."""
    print(f"{len(failures)} failed" if failures else "every check passed")
    return 1 if failures else 0


def pump(seconds=0.0):
    """Lets AT-SPI deliver what is pending, for at least `seconds`."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def application(pid, timeout=30, poll=0.2):
    """The accessible application of process `pid`, once it is on the bus, looked for every `poll` s."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(index)
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:  # an application leaving the bus meanwhile
                pass
        time.sleep(poll)
    raise SystemExit(f"atspi: no accessible application of process {pid} within {timeout} s")


def walk(node, depth=0, limit=40):
    """Every accessible under `node` (the node first), depth first."""
    if node is None or depth > limit:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        yield from walk(child, depth + 1, limit)


def has(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def role(node):
    return node.getRoleName()


def focused(app):
    """The showing accessible of `app` that has the keyboard focus (the row rather than its list),
    or None."""
    found = None
    for node in walk(app):
        if has(node, pyatspi.STATE_FOCUSED) and has(node, pyatspi.STATE_SHOWING):
            found = node  # a focused descendant comes later in the walk
    return found


def find(app, predicate, timeout=10):
    """The first accessible of `app` that `predicate` accepts, waiting up to `timeout` seconds."""
    end = time.monotonic() + timeout
    while True:
        for node in walk(app):
            try:
                if predicate(node):
                    return node
            except Exception:
                pass
        if time.monotonic() >= end:
            return None
        pump(0.2)


def named(name, role_name=None, showing=True):
    def accept(node):
        return (node.name == name and (role_name is None or role(node) == role_name) and
                (not showing or has(node, pyatspi.STATE_SHOWING)))
    return accept


def press(*keys):
    """Real key presses on the X server (xdotool), then a moment for the program to answer."""
    for key in keys:
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=True)
        pump(0.15)
    pump(0.3)


def windows(pid, title=None, timeout=0.0):
    """The X windows process `pid` shows (those whose title matches the pattern `title`, if given),
    once there is one or after `timeout` seconds. xdotool stops with an X error when a window goes
    away while it looks (a menu closing, a window shown anew): it looks again then, so that such a
    moment does not read as "no window"."""
    command = ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid)] + (["--name", title] if title else [])
    end = time.monotonic() + timeout
    errors_left = 20
    while True:
        run = subprocess.run(command, capture_output=True, text=True)
        if "X Error" in run.stderr:
            errors_left -= 1
            if not errors_left:
                raise RuntimeError(f"xdotool keeps failing: {run.stderr.strip()}")
        elif run.stdout.split() or time.monotonic() >= end:
            return run.stdout.split()
        pump(0.1)


def describe(node):
    return f"{role(node)} '{node.name}'" if node is not None else "nothing"


def main(argv):
    """`atspi_probe.py focus PID`: prints the role and name of the focused accessible.
    `atspi_probe.py find PID ROLE NAME`: exits 0 once a showing accessible of that role and name is
    there, 1 after 10 s without one.
    `atspi_probe.py extents PID ROLE NAME`: prints where it lies on the screen ("X Y WIDTH HEIGHT")
    once it is there, or exits 1 after 10 s.
    `atspi_probe.py menu-items SECONDS`: prints "listening", then for SECONDS the name of each menu
    item of any program that takes the focus.
    `atspi_probe.py rows-described PID TEXT`: prints how many list items (rows) of the program's lists,
    shown or scrolled away, have a description that contains TEXT."""
    if len(argv) == 3 and argv[1] == "focus":
        app = application(int(argv[2]))
        print(describe(focused(app)))
        return 0
    if len(argv) == 5 and argv[1] == "find":
        return 0 if find(application(int(argv[2])), named(argv[4], argv[3])) else 1
    if len(argv) == 5 and argv[1] == "extents":
        node = find(application(int(argv[2])), named(argv[4], argv[3]))
        if node is None:
            return 1
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(box.x, box.y, box.width, box.height)
        return 0
    if len(argv) == 4 and argv[1] == "rows-described":
        rows = [node for node in walk(application(int(argv[2]))) if role(node) == "list item"]
        print(sum(1 for node in rows if argv[3] in (node.description or "")))
        return 0
    if len(argv) == 3 and argv[1] == "menu-items":
        # Menus are popups, outside the application's tree: a screen reader hears of their items as
        # each takes the focus.
        def heard(event):
            try:
                if event.detail1 == 1 and role(event.source) in ("menu item", "check menu item"):
                    print(event.source.name, flush=True)
            except Exception:  # an item gone meanwhile
                pass
        pyatspi.Registry.registerEventListener(heard, "object:state-changed:focused")
        print("listening", flush=True)
        pump(float(argv[2]))
        return 0
    print("usage: atspi_probe.py focus PID\n       atspi_probe.py find PID ROLE NAME\n"
          "       atspi_probe.py extents PID ROLE NAME\n"
          "       atspi_probe.py menu-items SECONDS\n       atspi_probe.py rows-described PID TEXT", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
