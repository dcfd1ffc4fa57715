"""QuilloToDo driven by real keys on a real X server (Xvfb), read through AT-SPI: Ctrl+F and Escape
in the search field, Return on the focused button, the library's remove button reached with Tab,
the list at its top after a library is removed and added again, the feedback sheet opening with
its focused field in view, Escape closing the settings window and a sheet, and the main window at
its minimum size (720 x 480) with and without Details: every chip, the toolbar and the panel's
Close and Expand buttons inside the window and inside what shows them.

    check_keys_and_layout.py BIN_DIR     run inside a display and a session bus (scripts/keys-and-layout)
"""

import os
import shutil
import subprocess
import sys
import tempfile

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_probe import application, describe, find, focused, has, named, press, pump, role, walk  # noqa: E402
from check_windows import check, failures, focus_window, tab_until  # noqa: E402


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def inside(node, outer):
    """Whether `node` lies whole inside the rectangle `outer` (x, y, width, height)."""
    x, y, width, height = extents(node)
    ox, oy, owidth, oheight = outer
    return width > 0 and height > 0 and x >= ox and y >= oy and x + width <= ox + owidth and y + height <= oy + oheight


def in_view(node):
    """Whether `node` shows whole: inside each of its ancestors, every one of which clips it (a scroll
    area's viewport shows only part of its content)."""
    parent = node.parent
    while parent is not None and role(parent) != "application":
        if not inside(node, extents(parent)):
            return False
        parent = parent.parent
    return True


def window_named(pid, title):
    """The visible window of process `pid` titled exactly `title`, or None (xdotool's --name also
    matches other windows of the process)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "."],
                           capture_output=True, text=True).stdout.split()
    for window in found:
        name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout
        if name.rstrip("\n") == title:
            return window
    return None


def main_window(pid):
    return window_named(pid, "QuilloToDo")


def await_gone(pid, title):
    for _ in range(50):
        if window_named(pid, title) is None:
            return True
        pump(0.1)
    return False


def start(bin_dir, work):
    bundle = subprocess.run([f"{bin_dir}/quillotodo-demo-library", work], check=True, capture_output=True,
                            text=True).stdout.strip()
    os.makedirs(f"{work}/config/QuilloToDo")
    os.makedirs(f"{work}/runtime", mode=0o700)
    subprocess.run([f"{bin_dir}/quillotodo-watch-library", f"{work}/config/QuilloToDo/QuilloToDo.conf", bundle],
                   check=True, capture_output=True)
    env = dict(os.environ, XDG_CONFIG_HOME=f"{work}/config", XDG_DATA_HOME=f"{work}/data",
               XDG_RUNTIME_DIR=f"{work}/runtime", QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QUILLOTODO_REMINDERS_DIR=f"{work}/reminders",
               # Nothing leaves the machine: no update check, no DNS-SD announcement, and no feedback is
               # sent (a build without a feedback address shows so in the sheet, which must still
               # open at its top).
               QUILLOTODO_UPDATE_FEED_URL="http://127.0.0.1:9/feed.xml",
               DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent")
    env.pop("QUILLOTODO_FEEDBACK_URL", None)
    log = open(f"{work}/app.log", "w")
    return bundle, subprocess.Popen([f"{bin_dir}/QuilloToDo"], env=env, stdout=log, stderr=subprocess.STDOUT)


def rows(app):
    return [node for node in walk(app) if role(node) == "list item" and has(node, pyatspi.STATE_SHOWING)]


def marker_count(app):
    """The footer's count of shown to-dos; -1 without a footer."""
    for node in walk(app):
        words = node.name.split(" ") if role(node) == "label" and has(node, pyatspi.STATE_SHOWING) else []
        if len(words) == 2 and words[0].isdigit() and words[1] in ("marker", "markers"):
            return int(words[0])
    return -1


def check_search_keys(app):
    press("ctrl+f")
    field = focused(app)
    if not check(field is not None and field.name == "Search markers", "Ctrl+F puts the focus in the search field: " +
                 describe(field)):
        return
    subprocess.run(["xdotool", "type", "--delay", "20", "zzz"], check=True)
    pump(0.3)
    check(field.queryText().getText(0, -1) == "zzz", "the search field takes the typed text")
    press("Escape")
    check(field.queryText().getText(0, -1) == "", "Escape empties the search field")
    check(describe(focused(app)) == describe(field), "the focus stays in the emptied search field")


def check_remove_and_add_again(app, pid, bundle):
    remove, seen = tab_until(app, named("Remove library", "push button"))
    if not check(remove is not None, "Tab reaches the library's remove button: " + " > ".join(seen[-6:])):
        return
    check(in_window(remove, pid), "the focused remove button lies inside the window")
    press("Return")
    for _ in range(50):
        if not rows(app):
            break
        pump(0.1)
    if not check(not rows(app), "Return on the remove button removes the library"):
        return
    focus_window(pid)
    add, _ = tab_until(app, named("Add Library...", "push button"))
    if not check(add is not None, "Tab reaches \"Add Library...\" of the first-run view"):
        return
    press("Return")
    accept = find(app, named("Add Library", "push button"), timeout=10)
    if not check(accept is not None, "Return on \"Add Library...\" opens the file dialog"):
        return
    subprocess.run(["xdotool", "type", "--delay", "2", bundle], check=True)
    press("Return")
    first = find(app, lambda node: role(node) == "list item" and has(node, pyatspi.STATE_SHOWING), timeout=60)
    if not check(first is not None, "the library added again shows its to-dos"):
        return
    check_list_at_top(app, "the library came back")

    # A second library, through the sidebar's "Add Library...", then the first removed.
    other = os.path.join(os.path.dirname(bundle), "other", "Other.fcpbundle")
    shutil.copytree(bundle, other)
    focus_window(pid)
    add, _ = tab_until(app, named("Add Library...", "push button"))
    if not check(add is not None, "Tab reaches the sidebar's \"Add Library...\""):
        return
    count = marker_count(app)
    press("Return")
    if not check(find(app, named("Add Library", "push button"), timeout=10) is not None,
                 "Return on the sidebar's \"Add Library...\" opens the file dialog"):
        return
    subprocess.run(["xdotool", "type", "--delay", "2", other], check=True)
    press("Return")
    for _ in range(100):
        if marker_count(app) > count:
            break
        pump(0.2)
    check(marker_count(app) > count, "the second library's to-dos join the list")
    check_list_at_top(app, "a second library was added")
    focus_window(pid)
    remove, _ = tab_until(app, named("Remove library", "push button"))
    if not check(remove is not None, "Tab reaches a remove button"):
        return
    count = marker_count(app)
    press("Return")
    for _ in range(100):
        if 0 <= marker_count(app) < count:
            break
        pump(0.2)
    check(0 < marker_count(app) < count, "Return on the remove button removes one of two libraries")
    check_list_at_top(app, "one of two libraries was removed")


def check_list_at_top(app, after):
    pump(1)
    listed = rows(app)
    if not check(bool(listed), f"the list shows rows after {after}"):
        return
    first = listed[0]
    check(extents(first)[1] >= extents(first.parent)[1] and first.getIndexInParent() == 0,
          f"the list starts at its top after {after}: its first row is not under the divider")
    check(not any(has(node, pyatspi.STATE_FOCUSED) and has(node.parent, pyatspi.STATE_FOCUSED) for node in listed),
          f"no row of the list has the keyboard after {after}")


def in_window(node, pid):
    window = main_window(pid)
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], check=True, capture_output=True,
                              text=True).stdout
    values = dict(line.split("=") for line in geometry.split())
    box = (int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))
    return inside(node, box)


def check_minimum_size(app, pid, with_details):
    what = "with Details open" if with_details else "without a panel"
    for name in ("Standard", "To-Do", "Chapter"):
        chip = find(app, named(name, "check box"))
        check(chip is not None and in_window(chip, pid) and in_view(chip),
              f"at 720 x 480 {what} the \"{name}\" chip shows whole")
    for name in ("Refresh now", "Export shown to-dos as a Reminders list"):
        button = find(app, named(name, "push button"))
        check(button is not None and in_window(button, pid), f"at 720 x 480 {what} \"{name}\" lies inside the window")
    search = find(app, named("Search markers"))
    refresh = find(app, named("Refresh now", "push button"))
    check(search is not None and in_window(search, pid) and
          extents(search)[0] + extents(search)[2] <= extents(refresh)[0],
          f"at 720 x 480 {what} the search field lies inside the window, clear of the buttons")
    if with_details:
        for name in ("Close", "Expand"):
            button = find(app, named(name, "push button"))
            check(button is not None and in_window(button, pid),
                  f"at 720 x 480 the Details panel's \"{name}\" lies inside the window")


def check_layout_at_minimum(app, pid):
    window = main_window(pid)
    subprocess.run(["xdotool", "windowsize", "--sync", window, "720", "480"], check=True)
    pump(1)
    check_minimum_size(app, pid, False)
    toggle, _ = tab_until(app, named("Details", "check box"))
    if not check(toggle is not None, "Tab reaches the Details toggle"):
        return
    press("Return")
    check(find(app, named("Close", "push button"), timeout=5) is not None, "Return on the Details toggle opens Details")
    pump(1)
    check_minimum_size(app, pid, True)


def check_sheet_and_settings(app, pid):
    focus_window(pid)
    press("ctrl+question")
    editor = find(app, named("Your Feedback"), timeout=10)
    if check(editor is not None, "Ctrl+? opens the feedback sheet"):
        # Without a window manager a new window gets the keyboard only when it is given it.
        subprocess.run(["xdotool", "windowfocus", "--sync", window_named(pid, "Send Feedback")], check=True)
        pump(0.5)
        now = focused(app)
        # The editor's viewport takes the focus for it.
        check(now is not None and editor in (now, now.parent), "the feedback text has the focus: " + describe(now))
        check(in_view(editor), "the focused feedback text lies in view when the sheet opens")
        press("Escape")
        check(await_gone(pid, "Send Feedback"), "Escape closes the feedback sheet")
    focus_window(pid)
    press("ctrl+comma")
    check(find(app, named("Window Transparency", "slider"), timeout=10) is not None, "Ctrl+, opens the settings")
    settings = window_named(pid, "Settings")
    if check(settings is not None, "the settings window is shown"):
        subprocess.run(["xdotool", "windowfocus", "--sync", settings], check=True)
        press("Escape")
        check(await_gone(pid, "Settings"), "Escape closes the settings window")


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    pyatspi.Registry.getDesktop(0)
    with tempfile.TemporaryDirectory() as work:
        # Under a window manager, as a person's desktop runs it: focus comes back to the main window
        # when a dialog closes. openbox runs its start-up command once it manages windows.
        manager = subprocess.Popen(["openbox", "--sm-disable", "--startup", f"touch {work}/openbox-ready"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"{work}/openbox-ready"):
                break
            pump(0.1)
        bundle, program = start(os.path.abspath(argv[1]), work)
        try:
            try:
                app = application(program.pid)
            except SystemExit:
                failures.append("the application is on the AT-SPI bus")
                raise
            find(app, lambda node: role(node) == "list item" and node.description, timeout=60)
            focus_window(program.pid)
            check_search_keys(app)
            check_sheet_and_settings(app, program.pid)
            focus_window(program.pid)
            check_remove_and_add_again(app, program.pid, bundle)
            focus_window(program.pid)
            check_layout_at_minimum(app, program.pid)
        finally:
            program.terminate()
            program.wait(timeout=20)
            manager.terminate()
            manager.wait(timeout=20)
            if failures:
                print(open(f"{work}/app.log").read()[-4000:], file=sys.stderr)
    print(f"{len(failures)} failed" if failures else "every check passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
