#!/usr/bin/env python3
"""Waits for a file that another process holds keep the draw window alive, and end in 3 s.

Another process holds an flock (as the settings tool's reset or another reader would):
1. on zj.mdb during a stop of 1: while the stop waits, the number still rolls on the screen and
   a part of the window that another window covered and uncovered is painted again; after about
   3 s (not the engine's 10 s) the stop fails with the database message, the log is saved and no
   row is stored;
2. on the program folder, the settings lock, during the log write after a stop of 1: the
   uncovered part is painted again during the wait; after about 3 s the stop reports the log
   write with a message other than the database one, the row is stored and ini.ini is as it was.
Once nothing holds either, the next stop stores its row and writes the whole log, with no
message. Before all that the cover check is shown to catch a window that does not paint: on the
stopped (SIGSTOP) program the uncovered part stays as the cover left it.
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

N = 1000
LIMIT = 3.0


def plain_panel_spot(window):
    """A part of number label 4, which a stop of 1 leaves empty: plain panel red."""
    x, y, w, h = window.label_rect(4)
    return (x + 100, y + 20, 200, 50)


def no_box_yet(session, draw, start):
    """The message boxes that show before the wait can have run out: none may."""
    boxes = e2e.message_boxes(session, draw)
    return boxes if time.monotonic() - start < LIMIT - 0.5 else []


def check_wait(start, painted, waited, early, what):
    """The wait painted the uncovered part while it still waited, gave up after about LIMIT
    seconds (not the engine's ten), and showed no message before."""
    if painted is None or painted - start > LIMIT - 0.3:
        raise AssertionError(f"the window did not paint during {what}")
    if early:
        raise AssertionError(f"{what} gave up early")
    if not LIMIT - 0.5 <= waited <= LIMIT + 4:
        raise AssertionError(f"{what} took {waited:.1f} s")


def test(session):
    folder = session.folder()
    e2e.write_folder_files(folder, {e2e.COMPANY: "等待公司", e2e.COUNT: str(N), e2e.LOG: "[5]"},
                           rows=["5"])
    ini, mdb = e2e.shared_files(folder)
    draw = session.start(folder, "draw")
    draw.wait_window(e2e.DRAW_SIZE)
    window = e2e.DrawWindow(session, draw)
    window.wait_labels(0, "start-up", "start-up")
    spot = plain_panel_spot(window)

    # The check tells a window that paints from one that does not.
    if e2e.repaints_after_cover(session, spot, e2e.is_panel_red, "cover-running") is None:
        raise AssertionError("the running draw window did not paint an uncovered part")
    draw.process.send_signal(signal.SIGSTOP)
    try:
        frozen = e2e.repaints_after_cover(session, spot, e2e.is_panel_red, "cover-stopped")
        frozen = frozen is not None
    finally:
        draw.process.send_signal(signal.SIGCONT)
    if frozen:
        raise e2e.Skip("this X server keeps what covered windows showed: a repaint is not seen")
    e2e.wait_for(lambda: e2e.repaints_after_cover(session, spot, e2e.is_panel_red, "cover-again"),
                 10, "the draw window to paint again after SIGCONT")

    # The database message, for comparison: a stop while zj.mdb is missing.
    saved = e2e.read_file(mdb)
    os.remove(mdb)
    window.choose_count(1)
    session.key("F1")
    window.wait_labels(1, "rolling", "rolling-reference")
    session.key("F2")
    database_message = e2e.read_box_and_close(session, draw, "a stop without zj.mdb: no message",
                                              "database-message")
    with open(mdb, "wb") as f:
        f.write(saved)
    window.point_at_window()
    log = e2e.log_entries(e2e.ini_item(e2e.read_file(ini), e2e.LOG))
    rows = ["5"]

    # 1. zj.mdb held during a stop.
    with e2e.flock_held(mdb):
        session.key("F1")
        window.wait_labels(1, "rolling", "rolling-held-database")
        session.key("F2")
        start = time.monotonic()
        shown = set()
        for _ in range(3):
            shown.add(window.label_signature(session.screenshot(), 1))
        rolled = time.monotonic()
        painted = e2e.repaints_after_cover(session, spot, e2e.is_panel_red, "cover-held-database")
        early = no_box_yet(session, draw, start)
        box = e2e.expect_message_box(session, draw, "a stop while zj.mdb was held: no message")
        waited = time.monotonic() - start
    check_wait(start, painted, waited, early, "the stop's wait for zj.mdb")
    if len(shown) < 2 or rolled - start > LIMIT - 0.3:
        raise AssertionError("the number stood still while the stop waited for zj.mdb")
    if e2e.box_pixels(session, draw, box, "held-database-message") != database_message:
        raise AssertionError("a stop while zj.mdb was held showed another message")
    draw.dismiss_dialog(box)
    window.point_at_window()
    new_log = e2e.log_entries(e2e.ini_item(e2e.read_file(ini), e2e.LOG))
    if new_log[:len(log)] != log or len(new_log) != len(log) + 1:
        raise AssertionError(f"log after the stop that could not store its row: {new_log}")
    log = new_log
    if e2e.rows_all_readers(mdb) != ["5"]:
        raise AssertionError("a stop that could not open zj.mdb stored a row")
    print(f"zj.mdb held: rolled and painted during the wait, message after {waited:.1f} s")

    # 2. The program folder held during the log write.
    before = e2e.read_file(ini)
    with e2e.flock_held(folder):
        session.key("F1")
        window.wait_labels(1, "rolling", "rolling-held-folder")
        session.key("F2")
        start = time.monotonic()
        time.sleep(0.3)
        painted = e2e.repaints_after_cover(session, spot, e2e.is_panel_red, "cover-held-folder")
        early = no_box_yet(session, draw, start)
        box = e2e.expect_message_box(session, draw, "a stop while the folder was held: no message")
        waited = time.monotonic() - start
    check_wait(start, painted, waited, early, "the log write's wait for the folder")
    if e2e.box_pixels(session, draw, box, "held-folder-message") == database_message:
        raise AssertionError("a log write that failed showed the database message")
    draw.dismiss_dialog(box)
    time.sleep(0.5)
    if e2e.message_boxes(session, draw):
        raise AssertionError("a second message after a stop whose row was stored")
    window.point_at_window()
    if e2e.read_file(ini) != before:
        raise AssertionError("the log write that gave up changed ini.ini")
    stored = e2e.rows_all_readers(mdb)
    added = [row for row in stored if row != "5"]
    if len(stored) != 2 or len(added) != 1 or added[0] in log:
        raise AssertionError(f"rows after the stop whose log was not saved: {stored}")
    log += added
    print(f"folder held: painted during the wait, message after {waited:.1f} s")

    # Nothing held: the next stop stores its row and writes the whole log, with no message.
    session.key("F1")
    window.wait_labels(1, "rolling", "rolling-free")
    session.key("F2")
    new_log = e2e.log_entries(
        e2e.wait_log_change(folder, e2e.ini_item(before, e2e.LOG), timeout=20))
    if new_log[:len(log)] != log or len(new_log) != len(log) + 1:
        raise AssertionError(f"log after the free stop: {new_log}, before {log}")
    if e2e.rows_all_readers(mdb) != sorted(stored + new_log[-1:]):
        raise AssertionError("the free stop did not store its row")
    time.sleep(0.5)
    if e2e.message_boxes(session, draw):
        raise AssertionError("a message after a stop that stored its row and its log")
    if draw.close() != 0:
        raise AssertionError("draw did not end with exit code 0")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "busy_wait"))
