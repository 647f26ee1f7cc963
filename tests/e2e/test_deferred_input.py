#!/usr/bin/env python3
"""Input that arrives during a stop's one-second waits is handled only after the stop.

A count-5 stop holds its handler for four seconds while the labels fill one by one. F1 pressed
in the first wait must neither start a draw during the stop (the labels still to be filled
would roll) nor be lost: once the stop has written its log, the deferred F1 starts the next
draw. In that draw's stop, F2 and then a mouse press: handled in order after the stop, the F2
finds no draw and does nothing, and the press starts the next draw. Only real X input shows
this; events posted inside the process are delivered during the wait.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

N = 1000


def rolling(session, window, what):
    """True when labels 1 to 5 all show numbers that change between two screenshots (a label
    may draw the same number twice in a row, so four changes out of five suffice)."""
    first = session.screenshot(f"{what}-a")
    time.sleep(0.45)
    second = session.screenshot(f"{what}-b")
    window.check_labels(second, 5, what)
    return sum(window.label_signature(first, j) != window.label_signature(second, j)
               for j in range(1, 6)) >= 4


def test(session):
    folder = session.folder()
    e2e.write_folder_files(folder, {e2e.COMPANY: "延迟输入", e2e.COUNT: str(N)})
    ini, mdb = e2e.shared_files(folder)
    program = session.start(folder, "draw")
    program.wait_window(e2e.DRAW_SIZE)
    window = e2e.DrawWindow(session, program)

    # Stop 1: F1 pressed in its first wait.
    window.choose_count(5)
    session.key("F1")
    window.wait_labels(5, "rolling", "rolling")
    session.key("F2")
    window.wait_stop_begun()
    time.sleep(0.3)
    session.key("F1")
    time.sleep(0.8)
    image = session.screenshot("mid-stop")
    shown = window.shown_labels(image)
    # Label 1 holds its winner, label 2 gets its own a second after it; a draw started by the
    # F1 would make labels 4 and 5 roll at once.
    if not shown[0] or shown[3] or shown[4]:
        raise AssertionError(f"during the stop the labels show {shown}: the F1 was handled "
                             "inside the stop's wait")
    first_log = e2e.wait_log_change(folder, None, timeout=25)
    first = e2e.log_entries(first_log)
    if len(first) != 5:
        raise AssertionError(f"the first stop logged {first}")
    if not rolling(session, window, "after-first-stop"):
        raise AssertionError("the F1 pressed during the stop did not start a draw after it")

    # Stop 2 of the draw that the deferred F1 started: F2 and a mouse press in its waits. When
    # they are handled, in order, after the stop, the F2 finds no draw and does nothing, and the
    # press starts the next draw.
    session.key("F2")
    window.wait_stop_begun()
    time.sleep(0.3)
    session.key("F2")
    time.sleep(0.3)
    window.press_window()
    window.point_at_window()
    time.sleep(0.3)
    shown = window.shown_labels(session.screenshot("mid-second-stop"))
    if shown[3] or shown[4]:
        raise AssertionError(f"during the second stop the labels show {shown}")
    second_log = e2e.wait_log_change(folder, first_log, timeout=25)
    settings = e2e.read_file(ini)
    entries = e2e.log_entries(second_log)
    if entries[:5] != first or len(entries) != 10 or len(set(entries)) != 10:
        raise AssertionError(f"log after the second stop: {second_log!r}")
    if not rolling(session, window, "after-second-stop"):
        raise AssertionError("the mouse press during the stop did not start a draw after it")
    time.sleep(0.5)
    if e2e.read_file(ini) != settings:
        raise AssertionError("the settings file was written again after the second stop")
    rows = e2e.rows_all_readers(mdb)
    if rows != sorted(entries):
        raise AssertionError(f"rows {rows} differ from the log {entries}")
    print(f"two stops of 5: {entries}; deferred F1, F2 and mouse press handled after the stops")
    program.kill()


if __name__ == "__main__":
    sys.exit(e2e.main(test, "deferred_input"))
