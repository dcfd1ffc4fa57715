"""QuilloToDo under openbox, driven by real keys and clicks on Xvfb and read through AT-SPI: each chip
of the Role row showing the to-dos of its role (its sub-roles' too), Ctrl+F and Escape in
the search field, the feedback sheet opening with its focused field in view (and, without a feedback
address, saying so at its top beside a disabled Send), Escape closing it and
the settings window, Return on the focused button, Tab reaching the remove button, the list at its
top after a library is removed and added again, the library renamed away and back, each time
clicked "Refresh now" (the card, the list and the Status panel say it could not be found, then it
is read again), and the window at 720 x 480 with and without Details: chips, toolbar and the
panel's buttons whole inside the window.

    check_keys_and_layout.py BIN_DIR     run inside a display and a session bus (scripts/keys-and-layout)
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_probe import (application, check, describe, find, focused, has, named, outcome, press, pump,  # noqa: E402
                         role, show_log_if_failed, walk, windows)
from check_windows import tab_until  # noqa: E402


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def inside(node, outer):
    x, y, width, height = extents(node)
    ox, oy, owidth, oheight = outer
    return width > 0 and height > 0 and x >= ox and y >= oy and x + width <= ox + owidth and y + height <= oy + oheight


def in_view(node):
    """Whether `node` shows whole: inside every ancestor, each of which clips it (a scroll area's
    viewport shows part of its content), up to its window."""
    parent = node.parent
    while parent is not None and role(parent) != "application":
        if not inside(node, extents(parent)):
            return False
        parent = parent.parent
    return True


def window(pid, title):
    """The visible window of `pid` titled exactly `title` (xdotool's --name matches more), or None."""
    for found in windows(pid):
        if subprocess.run(["xdotool", "getwindowname", found], capture_output=True, text=True).stdout[:-1] == title:
            return found
    return None


def focus(pid, title):
    subprocess.run(["xdotool", "windowfocus", "--sync", window(pid, title)], check=True)
    pump(0.5)


def gone(pid, title):
    for _ in range(50):
        if window(pid, title) is None:
            return True
        pump(0.1)
    return False


def rows(app):
    return [node for node in walk(app) if role(node) == "list item" and has(node, pyatspi.STATE_SHOWING)]


def check_search_sheet_and_settings(app, pid):
    press("ctrl+f")
    field = focused(app)
    if check(field is not None and field.name == "Search markers", "Ctrl+F puts the focus in the search field"):
        subprocess.run(["xdotool", "type", "zzz"], check=True)
        press("Escape")
        check(field.queryText().getText(0, -1) == "", "Escape empties the search field")
    press("ctrl+question")
    editor = find(app, named("Your Feedback"), timeout=10)
    if check(editor is not None, "Ctrl+? opens the feedback sheet"):
        focus(pid, "Send Feedback")
        now = focused(app)  # the editor's viewport takes the focus for it
        check(now is not None and editor in (now, now.parent), "the feedback text has the focus: " + describe(now))
        check(in_view(editor), "the focused feedback text lies in view when the sheet opens")
        # Without a feedback address Send stays disabled: why is said where the sheet opens.
        reason = find(app, named("This build has no feedback address: feedback cannot be sent from it.", "label"))
        check(reason is not None and in_view(reason) and extents(reason)[1] < extents(editor)[1],
              "the sheet says at its top, in view, that this build has no feedback address")
        send = find(app, named("Send Feedback", "push button"))
        check(send is not None and not has(send, pyatspi.STATE_ENABLED), "and its Send button is disabled")
        press("Escape")
        check(gone(pid, "Send Feedback"), "Escape closes the feedback sheet")
    focus(pid, "QuilloToDo")
    press("ctrl+comma")
    if check(find(app, named("Window Transparency", "slider"), timeout=10) is not None, "Ctrl+, opens the settings"):
        focus(pid, "Settings")
        press("Escape")
        check(gone(pid, "Settings"), "Escape closes the settings window")


def check_remove_and_add_again(app, pid, bundle):
    focus(pid, "QuilloToDo")
    remove, seen = tab_until(app, named("Remove library", "push button"))
    if not check(remove is not None, "Tab reaches the library's remove button: " + " > ".join(seen[-4:])):
        return
    press("Return")
    for _ in range(50):
        if not rows(app):
            break
        pump(0.1)
    if not check(not rows(app), "Return on the remove button removes the library"):
        return
    if not check(tab_until(app, named("Add Library...", "push button"))[0] is not None, "Tab reaches \"Add Library...\""):
        return
    press("Return")
    if not check(find(app, named("Add Library", "push button"), timeout=10) is not None,
                 "Return on \"Add Library...\" opens the file dialog"):
        return
    subprocess.run(["xdotool", "type", "--delay", "2", bundle], check=True)
    press("Return")
    find(app, lambda node: role(node) == "list item" and has(node, pyatspi.STATE_SHOWING), timeout=60)
    pump(1)
    listed = rows(app)
    if check(bool(listed), "the library added again shows its to-dos"):
        check(listed[0].getIndexInParent() == 0 and extents(listed[0])[1] >= extents(listed[0].parent)[1],
              "the list starts at its top: its first row is not under the divider")
        check(not any(has(row, pyatspi.STATE_FOCUSED) for row in listed),
              "no row of the list has the keyboard after the library came back")


def click(node):
    """A real click in the middle of `node`."""
    x, y, width, height = extents(node)
    subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1"], check=True)
    pump(0.3)


def click_refresh(app):
    """Clicks "Refresh now" once it can be clicked (it waits while a refresh runs)."""
    button = find(app, lambda node: named("Refresh now", "push button")(node) and has(node, pyatspi.STATE_ENABLED),
                  timeout=60)
    if check(button is not None, "\"Refresh now\" can be clicked"):
        click(button)


def check_gone_library(app, pid, bundle):
    """The watched bundle renamed away, then back, each time followed by a click on "Refresh now"."""
    focus(pid, "QuilloToDo")
    missing = "The library could not be found."
    away = bundle + ".away"
    shutil.move(bundle, away)
    try:
        click_refresh(app)
        card = find(app, lambda node: node.name == "Demo" and node.description == missing, timeout=60)
        check(card is not None, "the card of the library renamed away says: " + missing)
        check(find(app, named("1 library is unavailable", "label"), timeout=5) is not None,
              "the list says the library is unavailable, not that the filter matches nothing")
        check(find(app, named("No markers match the current filter"), timeout=1) is None,
              "the list does not blame the filter")
        toggle = find(app, named("Status", "check box"), timeout=5)
        if check(toggle is not None, "there is a Status toggle"):
            click(toggle)
            check(find(app, named("Demo: " + missing, "label"), timeout=10) is not None,
                  "the Status panel names the library and says it could not be found")
            click(toggle)
    finally:
        shutil.move(away, bundle)
    click_refresh(app)
    check(find(app, lambda node: node.name == "Demo" and node.description == "Loaded", timeout=60) is not None,
          "renamed back and refreshed, the library is loaded again")
    check(find(app, lambda node: role(node) == "list item" and has(node, pyatspi.STATE_SHOWING), timeout=30)
          is not None, "renamed back and refreshed, its to-dos are listed again")
    check(find(app, named("1 library is unavailable"), timeout=1) is None, "the list no longer says it is unavailable")


def expected_roles(bin_dir, bundle):
    """The Role row's chips the library should offer, by name, each with the texts of the to-dos it
    should show: one per top-level role, holding the items of its sub-roles too, named after the
    role itself where an item on it names it, else after the first item carrying it."""
    items = json.loads(subprocess.run([f"{bin_dir}/quillotodo-scan", bundle], check=True, capture_output=True,
                                      text=True).stdout)["todoList"]["_0"]
    roles = {}
    for item in items:
        top = item.get("topLevelRoleUID")
        if top is None:
            continue
        role = roles.setdefault(top, {"name": item.get("roleName") or top, "by_itself": False, "texts": []})
        role["texts"].append(item["text"])
        if item.get("roleUID") == top and item.get("roleName") and not role["by_itself"]:
            role.update(name=item["roleName"], by_itself=True)
    return {role["name"]: sorted(role["texts"]) for role in roles.values()}


def footer_count(app):
    label = find(app, lambda node: role(node) == "label" and re.fullmatch(r"\d+ markers?", node.name or ""),
                 timeout=2)
    return int(label.name.split()[0]) if label is not None else None


def shown_texts(app):
    return sorted(node.name.split("\n")[0] for node in rows(app) if node.description)


def check_role_chips(app, bin_dir, bundle):
    """Each chip of the Role row, clicked for real, shows every to-do of its role and never none;
    clicked again, every to-do."""
    expected = expected_roles(bin_dir, bundle)
    if not check(any(len(texts) > 0 for texts in expected.values()) and len(expected) >= 2,
                 f"the library has to-dos on several roles, sub-roles among them: {expected}"):
        return
    total = footer_count(app)
    for name, texts in sorted(expected.items()):
        chip = find(app, named(name, "check box"), timeout=5)
        if not check(chip is not None, f"the Role row offers \"{name}\""):
            continue
        click(chip)
        for _ in range(50):
            if footer_count(app) == len(texts) and shown_texts(app) == texts:
                break
            pump(0.1)
        check(has(chip, pyatspi.STATE_CHECKED), f"a click chooses \"{name}\"")
        count, shown = footer_count(app), shown_texts(app)
        check(count == len(texts) > 0 and shown == texts,
              f"\"{name}\" shows its role's {len(texts)} to-dos {texts}: {count} markers, {shown}")
        click(chip)
        for _ in range(50):
            if footer_count(app) == total:
                break
            pump(0.1)
        check(not has(chip, pyatspi.STATE_CHECKED) and footer_count(app) == total,
              f"a second click on \"{name}\" shows all {total} markers again")


def check_minimum_size(app, pid):
    main = window(pid, "QuilloToDo")
    subprocess.run(["xdotool", "windowsize", "--sync", main, "720", "480"], check=True)
    pump(1)
    geometry = dict(line.split("=") for line in subprocess.run(
        ["xdotool", "getwindowgeometry", "--shell", main], check=True, capture_output=True, text=True).stdout.split())
    frame = tuple(int(geometry[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
    for details in (False, True):
        if details:
            focus(pid, "QuilloToDo")
            check(tab_until(app, named("Details", "check box"))[0] is not None, "Tab reaches the Details toggle")
            press("Return")
            check(find(app, named("Close", "push button"), timeout=5) is not None, "Return on it opens Details")
            pump(1)
        names = ["Standard", "To-Do", "Chapter", "Search markers", "Refresh now",
                 "Export shown to-dos as a Reminders list", "Details", "Status"] + (["Expand", "Close"] if details else [])
        for name in names:
            node = find(app, named(name), timeout=2)
            check(node is not None and in_view(node) and inside(node, frame),
                  f"at 720 x 480 {'with' if details else 'without'} Details \"{name}\" shows whole")
        search, refresh = find(app, named("Search markers")), find(app, named("Refresh now"))
        check(extents(search)[0] + extents(search)[2] <= extents(refresh)[0], "the search field is clear of the buttons")


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    pyatspi.Registry.getDesktop(0)
    bin_dir = os.path.abspath(argv[1])
    with tempfile.TemporaryDirectory() as work:
        # openbox runs its start-up command once it manages windows.
        manager = subprocess.Popen(["openbox", "--sm-disable", "--startup", f"touch {work}/ready"])
        while not os.path.exists(f"{work}/ready"):
            pump(0.1)
        bundle = subprocess.run([f"{bin_dir}/quillotodo-demo-library", work], check=True, capture_output=True,
                                text=True).stdout.strip()
        os.makedirs(f"{work}/config/QuilloToDo")
        os.makedirs(f"{work}/runtime", mode=0o700)
        subprocess.run([f"{bin_dir}/quillotodo-watch-library", f"{work}/config/QuilloToDo/QuilloToDo.conf", bundle],
                       check=True)
        # Nothing leaves the machine: no update check, no DNS-SD, no feedback address (the sheet then
        # says so, and must still open at its top).
        env = dict(os.environ, XDG_CONFIG_HOME=f"{work}/config", XDG_DATA_HOME=f"{work}/data",
                   XDG_RUNTIME_DIR=f"{work}/runtime", QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QUILLOTODO_REMINDERS_DIR=f"{work}/reminders", QUILLOTODO_UPDATE_FEED_URL="http://127.0.0.1:9/feed",
                   DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent")
        env.pop("QUILLOTODO_FEEDBACK_URL", None)
        program = subprocess.Popen([f"{bin_dir}/QuilloToDo"], env=env, stdout=open(f"{work}/app.log", "w"),
                                   stderr=subprocess.STDOUT)
        try:
            app = application(program.pid)
            find(app, lambda node: role(node) == "list item" and node.description, timeout=60)
            focus(program.pid, "QuilloToDo")
            check_role_chips(app, bin_dir, bundle)
            check_search_sheet_and_settings(app, program.pid)
            check_remove_and_add_again(app, program.pid, bundle)
            check_gone_library(app, program.pid, bundle)
            check_minimum_size(app, program.pid)
        finally:
            program.terminate()
            program.wait(timeout=20)
            manager.terminate()
            show_log_if_failed(f"{work}/app.log")
    return outcome()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
