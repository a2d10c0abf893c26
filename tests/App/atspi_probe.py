#!/usr/bin/env python3
"""Reads and drives one application through AT-SPI, as a screen reader does.

Usage: atspi_probe.py PID STEPS
STEPS is a JSON list; each step is one of
  {"find": NAME, "role": ROLE, "under": NAME, "wait": SECONDS, "prefix": BOOL}
      the first element with that name, or whose name starts with it when
      "prefix" is true (and role name, when given), searched
      under the first element named "under" (the whole application when not
      given), retried until it shows or the wait ends;
  {"do": ACTION, "on": NAME, "role": ROLE, "under": NAME}
      runs the element's action of that name;
  {"texts": NAME, "under": NAME}
      every name and description under the element, depth first;
  {"select": ITEM, "on": NAME, "role": ROLE, "under": NAME}
      selects, through the element's Selection, its child named ITEM (for
      a drop-down, the item of its list);
  {"setValue": NUMBER, "on": NAME, "role": ROLE, "under": NAME}
      sets the element's Value;
  {"each": ROLE, "inside": ROLE, "under": NAME, "wait": SECONDS}
      the name, states and extents of every element of that role under the
      element named "under" (the whole application when not given), only
      those within an element of the role "inside" when given;
  {"dump": PATH}
      writes the application's tree to PATH.
Prints a JSON list with one result per step; a step that finds nothing gives
null and ends the run.
"""

import json
import sys
import time

import pyatspi

LIMIT = 20000


def application(pid, wait):
    deadline = time.monotonic() + wait
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        if time.monotonic() > deadline:
            return None
        time.sleep(0.2)


def walk(node, depth=0, seen=None):
    seen = seen if seen is not None else [0]
    if node is None or seen[0] > LIMIT:
        return
    seen[0] += 1
    yield node, depth
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, seen)


def matches(node, name, role, prefix):
    try:
        named = node.name.startswith(name) if prefix else node.name == name
        return named and (role is None or node.getRoleName() == role)
    except Exception:
        return False


def find(root, name, role=None, prefix=False):
    for node, _ in walk(root):
        if matches(node, name, role, prefix):
            return node
    return None


def selected(node):
    """The names of the element's selected children; None without Selection."""
    try:
        selection = node.querySelection()
        names = []
        for i in range(selection.nSelectedChildren):
            child = selection.getSelectedChild(i)
            names.append(child.name if child is not None else None)
        return names
    except Exception:
        return None


def value(node):
    """Current, minimum, maximum and increment; None without Value."""
    try:
        v = node.queryValue()
        return [v.currentValue, v.minimumValue, v.maximumValue, v.minimumIncrement]
    except Exception:
        return None


def text(node):
    try:
        return node.queryText().getText(0, -1)
    except Exception:
        return None


def choices(node):
    """The children a Selection counts: a drop-down's are its list's items."""
    children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    if node.getRoleName() == "combo box" and len(children) == 1:
        inner = children[0]
        children = [inner.getChildAtIndex(i) for i in range(inner.childCount)]
    return children


def describe(node):
    state = node.getState()
    try:
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
    except NotImplementedError:
        names = []
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        extents = [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        extents = None
    return {
        "name": node.name,
        "role": node.getRoleName(),
        "description": node.description,
        "checked": state.contains(pyatspi.STATE_CHECKED),
        "checkable": state.contains(pyatspi.STATE_CHECKABLE),
        "enabled": state.contains(pyatspi.STATE_ENABLED),
        "actions": names,
        "children": node.childCount,
        "extents": extents,
        "selected": selected(node),
        "value": value(node),
        "text": text(node),
        "selectedState": state.contains(pyatspi.STATE_SELECTED),
    }


STATES = {
    "focused": pyatspi.STATE_FOCUSED,
    "focusable": pyatspi.STATE_FOCUSABLE,
    "showing": pyatspi.STATE_SHOWING,
    "visible": pyatspi.STATE_VISIBLE,
    "selected": pyatspi.STATE_SELECTED,
}


def each(root, role, inside=None, within=False, found=None):
    """Every element of the role under root, with an ancestor of the role
    inside when given; within tells whether one was met on the way."""
    found = found if found is not None else []
    try:
        count = root.childCount
    except Exception:
        return found
    for i in range(count):
        try:
            node = root.getChildAtIndex(i)
            kind = node.getRoleName()
        except Exception:
            continue
        if node is None or len(found) > LIMIT:
            continue
        if kind == role and (inside is None or within):
            try:
                state = node.getState()
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                found.append({"name": node.name,
                              "states": [n for n, s in STATES.items() if state.contains(s)],
                              "extents": [box.x, box.y, box.width, box.height]})
            except Exception:
                pass
        each(node, role, inside, within or kind == inside, found)
    return found


def located(app, step):
    root = app
    deadline = time.monotonic() + step.get("wait", 10)
    while True:
        if "under" in step:
            root = find(app, step["under"])
        target = step.get("find", step.get("on", step.get("texts")))
        node = (find(root, target, step.get("role"), step.get("prefix", False))
                if root is not None else None)
        if node is not None or time.monotonic() > deadline:
            return node
        time.sleep(0.3)


def run(app, step):
    if "dump" in step:
        with open(step["dump"], "w", encoding="utf-8") as out:
            for node, depth in walk(app):
                try:
                    line = "%s[%s] %r" % ("  " * depth, node.getRoleName(), node.name)
                    if node.description:
                        line += " — %r" % node.description
                    out.write(line + "\n")
                except Exception:
                    pass
        return True
    if "each" in step:
        root = located(app, {"find": step["under"], "wait": step.get("wait", 10)}) \
            if "under" in step else app
        return each(root, step["each"], step.get("inside")) if root is not None else None
    node = located(app, step)
    if node is None:
        return None
    if "do" in step:
        return act(node, step["do"])
    if "select" in step:
        names = [child.name for child in choices(node)]
        if step["select"] not in names:
            return None
        return node.querySelection().selectChild(names.index(step["select"]))
    if "setValue" in step:
        node.queryValue().currentValue = float(step["setValue"])
        return True
    if "texts" in step:
        texts = []
        for inner, _ in walk(node):
            texts += [t for t in (inner.name, inner.description) if t]
        return texts
    return describe(node)


def act(node, name):
    """Runs the element's action of that name; None when it has none."""
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == name:
            return actions.doAction(i)
    return None


def main(run=run):
    """Runs the steps of the command line with this step runner."""
    pid = int(sys.argv[1])
    steps = json.loads(sys.argv[2])
    app = application(pid, 30)
    results = []
    if app is not None:
        for step in steps:
            result = run(app, step)
            results.append(result)
            if result is None:
                break
    print(json.dumps(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
