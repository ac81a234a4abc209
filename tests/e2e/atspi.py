#!/usr/bin/python3
"""Drives the client's windows by the names of their controls, as a screen
reader sees them, over the accessibility bus (AT-SPI).

Usage: atspi.py [--timeout SECONDS] COMMAND ARGUMENTS...

  wait ROLE NAME        wait until a shown control with that role and name exists
  press ROLE NAME       press a button through its "Press"/"Click" action
  click ROLE NAME       a real mouse click in the middle of the control (xdotool);
                        for buttons that open a modal window, whose action call
                        would not return until the window closes
  tab NAME              bring the page tab NAME to the front
  pick LIST ITEM        make ITEM the current entry of the list named LIST
  activate LIST ITEM    pick ITEM and press Enter on it (what a double click does)
  menu LIST ITEM        open the pop-up menu of ITEM with a real right click
  rows LIST             print the shown entries of the list named LIST, one a line
  choose BOX ITEM       open the drop-down list (combo box) named or labelled BOX and
                        click ITEM in it
  type NAME TEXT        replace the text of the field named NAME with TEXT
  text NAME             print the text of the text control (field or view) named NAME
  gone ROLE NAME        wait until no shown control with that role and name is left
  value NAME NUMBER     set the value of the enabled slider named NAME to NUMBER
  message               print the text of the message box on screen
  dump                  print every shown control: role, name, states

With ATSPI_WINDOW=TITLE in the environment only the window of that title is
searched, for windows that share control names (the login window's
"Username" and a registration window's).

ROLE is the role name AT-SPI gives ("push button", "page tab", "list",
"text", "combo box", "check box", "slider"...) or "*" for any. Every
command waits for its control up to the time-out (20 s unless given) and
fails with the list of shown controls when it does not appear.

The client must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the session
bus in DBUS_SESSION_BUS_ADDRESS, beside an at-spi-bus-launcher (see
session.sh).
"""
import os
import subprocess
import sys
import time

import pyatspi

MESSAGE_ROLES = ("alert", "dialog")
LIST_ROLES = ("list", "list box", "table", "tree table", "tree")
ITEM_ROLES = ("list item", "table cell", "tree item")
FIELD_ROLES = ("text", "password text", "entry", "editbar", "spin button")


class Failure(Exception):
    pass


def role_of(acc):
    return acc.getRoleName()


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # the control went away while we looked
        return False


def children(acc):
    try:
        return [c for c in acc if c is not None]
    except Exception:
        return []


def shown_controls(root=None):
    """Every shown object below `root` (all applications when None)."""
    if root is None:
        only = os.environ.get("ATSPI_WINDOW")
        found = []
        for app in children(pyatspi.Registry.getDesktop(0)):
            for window in children(app):
                if showing(window) and (not only or window.name == only):
                    found.append(window)
                    found.extend(shown_controls(window))
        return found
    found = []
    for child in children(root):
        if showing(child):
            found.append(child)
            found.extend(shown_controls(child))
    return found


def matches(acc, role, name):
    try:
        return (role == "*" or role_of(acc) == role) and acc.name == name
    except Exception:
        return False


def describe(acc):
    try:
        return "%s %r" % (role_of(acc), acc.name)
    except Exception:
        return "(gone)"


def wait_for(predicate, what, timeout):
    """The first shown control for which `predicate` holds, waiting up to `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            for acc in shown_controls():
                if predicate(acc):
                    return acc
        except Exception:
            pass  # the accessibility bus is still starting
        if time.monotonic() > deadline:
            try:
                seen = "\n  ".join(describe(a) for a in shown_controls() if a.name)
            except Exception as error:
                seen = "(no accessibility bus: %s)" % error
            raise Failure("no %s within %g s; shown:\n  %s" % (what, timeout, seen))
        time.sleep(0.1)


def find(role, name, timeout):
    return wait_for(lambda a: matches(a, role, name), "%s %r" % (role, name), timeout)


def do_action(acc, names):
    action = acc.queryAction()
    available = [action.getName(i) for i in range(action.nActions)]
    for i, candidate in enumerate(available):
        if candidate.lower() in names:
            action.doAction(i)
            return
    raise Failure("%s has no action of %s (it has %s)" % (describe(acc), names, available))


def real_click(acc, button=1):
    x, y, width, height = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", str(button)],
                   check=True)


def press(role, name, timeout):
    do_action(find(role, name, timeout), ("press", "click", "activate", "toggle"))


def click(role, name, timeout):
    real_click(find(role, name, timeout))


def tab(name, timeout):
    # Page tab lists offer no Selection interface: the tab's own action brings it forward.
    do_action(find("page tab", name, timeout), ("press", "click", "activate", "switch"))


def pick(list_name, item, timeout):
    view = wait_for(lambda a: role_of(a) in LIST_ROLES and a.name == list_name, "list %r" % list_name, timeout)
    entry = wait_for(
        lambda a: role_of(a) in ITEM_ROLES and a.name == item and a.parent is not None and a.parent.name == list_name,
        "entry %r of %r" % (item, list_name),
        timeout,
    )
    # A real click makes the entry current as a user's does; the selection
    # interface alone would select it without moving the current row.
    real_click(entry)
    wait_for(
        lambda a: matches(a, role_of(entry), item) and a.getState().contains(pyatspi.STATE_SELECTED),
        "selected entry %r" % item,
        timeout,
    )
    return view


def menu(list_name, item, timeout):
    entry = wait_for(
        lambda a: role_of(a) in ITEM_ROLES and a.name == item and a.parent is not None and a.parent.name == list_name,
        "entry %r of %r" % (item, list_name),
        timeout,
    )
    real_click(entry, 3)


def rows(list_name, timeout):
    view = wait_for(lambda a: role_of(a) in LIST_ROLES and a.name == list_name, "list %r" % list_name, timeout)
    for entry in children(view):
        if role_of(entry) in ITEM_ROLES and showing(entry):
            print(entry.name)


def activate(list_name, item, timeout):
    pick(list_name, item, timeout)
    subprocess.run(["xdotool", "key", "Return"], check=True)


def labels_of(acc):
    """The names of the labels that name `acc` (a drop-down list is named by its
    value on this platform, and by its label through this relation)."""
    names = []
    try:
        for relation in acc.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    except Exception:
        pass
    return names


def choose(box_name, item, timeout):
    box = wait_for(
        lambda a: role_of(a) == "combo box" and (a.name == box_name or box_name in labels_of(a)),
        "combo box %r" % box_name,
        timeout,
    )
    real_click(box)
    entry = wait_for(
        lambda a: role_of(a) in ITEM_ROLES + ("menu item",) and a.name == item, "entry %r of %r" % (item, box_name), timeout
    )
    real_click(entry)
    # The list closes and the box shows the entry as its value.
    deadline = time.monotonic() + timeout
    while box.name != item:
        if time.monotonic() > deadline:
            raise Failure("%r shows %r, not %r" % (box_name, box.name, item))
        time.sleep(0.1)


def type_text(name, text, timeout):
    field = wait_for(lambda a: role_of(a) in FIELD_ROLES and a.name == name, "field %r" % name, timeout)
    field.queryEditableText().setTextContents(text)


def text_of(name, timeout):
    view = wait_for(lambda a: role_of(a) in FIELD_ROLES and a.name == name, "text %r" % name, timeout)
    print(view.queryText().getText(0, -1))


def gone(role, name, timeout):
    deadline = time.monotonic() + timeout
    while any(matches(a, role, name) for a in shown_controls()):
        if time.monotonic() > deadline:
            raise Failure("%s %r still shown after %g s" % (role, name, timeout))
        time.sleep(0.1)
def set_value(name, number, timeout):
    slider = wait_for(
        lambda a: role_of(a) == "slider" and a.name == name and a.getState().contains(pyatspi.STATE_ENABLED),
        "enabled slider %r" % name,
        timeout,
    )
    slider.queryValue().currentValue = float(number)


def message(timeout):
    def is_box(acc):
        return role_of(acc) in MESSAGE_ROLES and any(
            role_of(c) == "label" and c.name for c in shown_controls(acc)
        )

    box = wait_for(is_box, "message box", timeout)
    lines = [c.name for c in shown_controls(box) if role_of(c) == "label" and c.name]
    print("\n".join(lines))


def dump(timeout):
    for acc in shown_controls():
        try:
            states = sorted(pyatspi.stateToString(s) for s in acc.getState().getStates())
        except Exception:
            states = []
        print("%s [%s]" % (describe(acc), " ".join(states)))


COMMANDS = {
    "wait": (2, lambda a, t: find(a[0], a[1], t)),
    "press": (2, lambda a, t: press(a[0], a[1], t)),
    "click": (2, lambda a, t: click(a[0], a[1], t)),
    "tab": (1, lambda a, t: tab(a[0], t)),
    "pick": (2, lambda a, t: pick(a[0], a[1], t)),
    "activate": (2, lambda a, t: activate(a[0], a[1], t)),
    "choose": (2, lambda a, t: choose(a[0], a[1], t)),
    "type": (2, lambda a, t: type_text(a[0], a[1], t)),
    "text": (1, lambda a, t: text_of(a[0], t)),
    "gone": (2, lambda a, t: gone(a[0], a[1], t)),
    "value": (2, lambda a, t: set_value(a[0], a[1], t)),
    "message": (0, lambda a, t: message(t)),
    "dump": (0, lambda a, t: dump(t)),
    "rows": (1, lambda a, t: rows(a[0], t)),
    "menu": (2, lambda a, t: menu(a[0], a[1], t)),
}


def main(argv):
    timeout = 20.0
    if len(argv) >= 2 and argv[0] == "--timeout":
        timeout = float(argv[1])
        argv = argv[2:]
    if not argv or argv[0] not in COMMANDS or len(argv) - 1 != COMMANDS[argv[0]][0]:
        sys.stderr.write(__doc__)
        return 2
    try:
        COMMANDS[argv[0]][1](argv[1:], timeout)
    except Failure as failure:
        sys.stderr.write("atspi %s: %s\n" % (" ".join(argv), failure))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
