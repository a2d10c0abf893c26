#!/usr/bin/env python3
"""Adds an event or a task to Evolution Data Server on the session bus, for tests.

    calendar_service.py events|tasks COMPONENT

The first call makes a local calendar ("events") or task list ("tasks") of the
test's own; COMPONENT is the iCalendar text of one VEVENT or VTODO.
"""
import sys

import gi

gi.require_version("EDataServer", "1.2")
gi.require_version("ECal", "2.0")
gi.require_version("ICalGLib", "3.0")
from gi.repository import ECal, EDataServer, ICalGLib  # noqa: E402

KINDS = {
    "events": ("test-events", "Desk Events", EDataServer.SOURCE_EXTENSION_CALENDAR,
               ECal.ClientSourceType.EVENTS),
    "tasks": ("test-tasks", "Desk Tasks", EDataServer.SOURCE_EXTENSION_TASK_LIST,
              ECal.ClientSourceType.TASKS),
}
NO_WAIT = 0xFFFFFFFF  # a local calendar never reports itself connected


def main():
    uid, name, extension, kind = KINDS[sys.argv[1]]
    registry = EDataServer.SourceRegistry.new_sync(None)
    source = registry.ref_source(uid)
    if source is None:
        source = EDataServer.Source.new_with_uid(uid, None)
        source.set_display_name(name)
        source.set_parent("local-stub")
        source.get_extension(extension).set_backend_name("local")
        registry.commit_source_sync(source, None)
        source = registry.ref_source(uid)
    client = ECal.Client.connect_sync(source, kind, NO_WAIT, None)
    component = ICalGLib.Component.new_from_string(sys.argv[2])
    client.create_object_sync(component, ECal.OperationFlags.NONE, None)
    print("added", flush=True)


if __name__ == "__main__":
    main()
