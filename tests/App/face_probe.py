#!/usr/bin/env python3
"""Reads and presses the desk display's faces through AT-SPI, as a screen
reader does, with the states a reader hears (shown, chosen, enabled).

Usage: face_probe.py PID STEPS
STEPS is a JSON list; each step is one of
  {"find": NAME, "role": ROLE, "match": BOOL, "wait": SECONDS}
      the first element with that name (a regular expression matched in
      full when "match" is true) and role, when given, retried until it
      shows or the wait ends; its name, role, states, actions and children;
  {"absent": NAME, "role": ROLE, "match": BOOL, "wait": SECONDS}
      true once no such element is left, retried until the wait ends;
  {"do": ACTION, "on": NAME, "role": ROLE, "match": BOOL, "wait": SECONDS}
      runs the element's action of that name;
  {"dump": PATH}
      writes the application's tree to PATH.
Prints a JSON list with one result per step; a step that fails gives null
and ends the run.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pyatspi  # noqa: E402

from atspi_probe import act, main, run as plain_run, walk  # noqa: E402


def named(node, name, role, match):
    try:
        if role is not None and node.getRoleName() != role:
            return False
        return re.fullmatch(name, node.name) is not None if match else node.name == name
    except Exception:
        return False


def search(app, step, name):
    for node, _ in walk(app):
        if named(node, name, step.get("role"), step.get("match", False)):
            return node
    return None


def describe(node):
    state = node.getState()
    try:
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
    except NotImplementedError:
        names = []
    children = []
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
            children.append({"name": child.name, "role": child.getRoleName()})
        except Exception:
            pass
    return {
        "name": node.name,
        "role": node.getRoleName(),
        "showing": state.contains(pyatspi.STATE_SHOWING),
        "visible": state.contains(pyatspi.STATE_VISIBLE),
        "enabled": state.contains(pyatspi.STATE_ENABLED),
        "selectable": state.contains(pyatspi.STATE_SELECTABLE),
        "selected": state.contains(pyatspi.STATE_SELECTED),
        "actions": names,
        "children": children,
    }


def run(app, step):
    if "dump" in step:
        return plain_run(app, step)
    deadline = time.monotonic() + step.get("wait", 10)
    while True:
        try:
            if "absent" in step:
                if search(app, step, step["absent"]) is None:
                    return True
            else:
                node = search(app, step, step.get("find", step.get("on")))
                if node is not None and "do" in step:
                    return act(node, step["do"])
                if node is not None:
                    return describe(node)
        except Exception:
            # The tree moved while it was walked: look again.
            pass
        if time.monotonic() > deadline:
            return None
        time.sleep(0.3)


if __name__ == "__main__":
    sys.exit(main(run))
