#!/usr/bin/env python3
"""Input that arrives during a stop's one-second waits is handled only after the stop.

A count-5 stop holds its handler for four seconds while the labels fill one by one. F1 pressed
in the second wait must neither start a draw during the stop (the labels still to be filled
would roll) nor be lost: once the stop has written its log, the deferred F1 starts the next
draw. F2 pressed during that draw's stop finds no draw rolling when it is handled, and does
nothing. Only real X input shows this; events posted inside the process are delivered during
the wait.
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
    mdb = os.path.join(folder, "zj.mdb")
    program = session.start(folder, "draw")
    program.wait_window(e2e.DRAW_SIZE)
    window = e2e.DrawWindow(session, program)
    time.sleep(1.0)

    window.choose_count(5)
    session.key("F1")
    time.sleep(0.6)
    session.key("F2")
    stopped_at = time.monotonic()
    time.sleep(1.5)
    session.key("F1")  # in the stop's second wait
    time.sleep(max(0.0, stopped_at + 2.6 - time.monotonic()))
    image = session.screenshot("mid-stop")
    shown = window.shown_labels(image)
    # Labels 1 and 2 hold their winners by now; a draw started by the F1 would have made
    # labels 4 and 5 roll at once.
    if not shown[0] or shown[3] or shown[4]:
        raise AssertionError(f"during the stop the labels show {shown}: the F1 was handled "
                             "inside the stop's wait")
    first_log = e2e.wait_log_change(folder, None, timeout=25)
    first = e2e.log_entries(first_log)
    if len(first) != 5:
        raise AssertionError(f"the first stop logged {first}")
    time.sleep(0.4)
    if not rolling(session, window, "after-first-stop"):
        raise AssertionError("the F1 pressed during the stop did not start a draw after it")

    # The deferred F1 started a draw; stop it, and press F2 again during this stop's waits.
    session.key("F2")
    time.sleep(1.5)
    session.key("F2")
    second_log = e2e.wait_log_change(folder, first_log, timeout=25)
    entries = e2e.log_entries(second_log)
    if entries[:5] != first or len(entries) != 10 or len(set(entries)) != 10:
        raise AssertionError(f"log after the second stop: {second_log!r}")
    time.sleep(1.5)
    final = e2e.read_file(os.path.join(folder, "ini.ini"))
    image = session.screenshot("after-second-stop")
    window.check_labels(image, 5, "after the second stop")
    time.sleep(0.5)
    if window.label_signature(image, 1) != window.label_signature(
            session.screenshot("idle"), 1):
        raise AssertionError("a draw rolls after the second stop: the deferred F2 started one?")
    if e2e.read_file(os.path.join(folder, "ini.ini")) != final:
        raise AssertionError("the deferred F2 wrote the settings file")
    rows = e2e.rows_all_readers(mdb)
    if rows != sorted(entries):
        raise AssertionError(f"rows {rows} differ from the log {entries}")
    print(f"two stops of 5: {entries}")
    program.kill()


if __name__ == "__main__":
    sys.exit(e2e.main(test, "deferred_input"))
