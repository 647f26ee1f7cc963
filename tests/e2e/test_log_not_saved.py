#!/usr/bin/env python3
"""A winners log that cannot be written after a stop is told, once.

ini.ini is made unwritable while the draw program runs (a read-only bind mount of the file over
itself: not even root can replace it; the test skips when mounts are refused). Then
- a stop of 2 stores its rows, leaves ini.ini as it was and shows one message box, whose pixels
  differ from the database message's (taken before from a stop while zj.mdb was missing);
- a stop of 1 with zj.mdb missing as well shows two boxes: the database message first, then the
  log's message again;
once ini.ini is writable again, the next stop writes the whole log box, the entries whose save
failed included, and shows nothing.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

N = 1000


def stop(session, window, k, label):
    window.choose_count(k)
    session.key("F1")
    window.wait_labels(k, "rolling", f"rolling-{label}")
    session.key("F2")


def no_more_boxes(session, draw, what):
    time.sleep(0.8)
    if e2e.message_boxes(session, draw):
        raise AssertionError(f"more messages than expected after {what}")


def test(session):
    folder = session.folder()
    e2e.write_folder_files(folder, {e2e.COMPANY: "保存公司", e2e.COUNT: str(N), e2e.LOG: "[5]"},
                           rows=["5"])
    ini, mdb = e2e.shared_files(folder)
    draw = session.start(folder, "draw")
    draw.wait_window(e2e.DRAW_SIZE)
    window = e2e.DrawWindow(session, draw)
    window.wait_labels(0, "start-up", "start-up")

    # The database message alone: a stop while zj.mdb is missing (the log is saved).
    saved = e2e.read_file(mdb)
    os.remove(mdb)
    stop(session, window, 1, "reference")
    database_message = e2e.read_box_and_close(session, draw, "a stop without zj.mdb: no message",
                                              "database-message")
    no_more_boxes(session, draw, "a stop without zj.mdb")
    with open(mdb, "wb") as f:
        f.write(saved)
    window.point_at_window()
    log = e2e.log_entries(e2e.ini_item(e2e.read_file(ini), e2e.LOG))
    rows = ["5"]

    with e2e.read_only_file(ini):
        try:
            with open(ini, "ab"):
                pass
            raise AssertionError("ini.ini takes writes")
        except OSError:
            pass
        before = e2e.read_file(ini)

        stop(session, window, 2, "read-only-log")
        log_message = e2e.read_box_and_close(session, draw,
                                             "a stop whose log could not be saved: no message",
                                             "log-message")
        if log_message == database_message:
            raise AssertionError("the log's failure showed the database message")
        no_more_boxes(session, draw, "a stop whose rows were stored")
        window.point_at_window()
        window.wait_labels(2, "after the stop", "after-read-only-log")
        stored = e2e.rows_all_readers(mdb)
        added = sorted(set(stored) - set(rows))
        if len(stored) != 3 or len(added) != 2:
            raise AssertionError(f"rows after the stop whose log was not saved: {stored}")
        rows = stored
        if e2e.read_file(ini) != before:
            raise AssertionError("ini.ini changed")
        if e2e.leftover_files(folder):
            raise AssertionError(f"the failed write left {e2e.leftover_files(folder)}")

        # Both fail: the database's message first, then the log's.
        kept = e2e.read_file(mdb)
        os.remove(mdb)
        stop(session, window, 1, "both")
        first = e2e.read_box_and_close(session, draw, "a stop that stored nothing: no message",
                                       "both-first")
        second = e2e.read_box_and_close(session, draw, "a stop that stored nothing: one message",
                                        "both-second")
        if (first, second) != (database_message, log_message):
            raise AssertionError("a stop that could store neither did not show the database "
                                 "message and then the log's")
        no_more_boxes(session, draw, "a stop that stored nothing")
        with open(mdb, "wb") as f:
            f.write(kept)
        window.point_at_window()
        print("read-only ini.ini: rows stored, log message once; with zj.mdb missing both "
              "messages in order")

    # Writable again: the next stop writes the whole log box.
    stop(session, window, 1, "writable")
    new_log = e2e.log_entries(e2e.wait_log_change(folder, e2e.ini_item(before, e2e.LOG), 20))
    if new_log[:len(log)] != log or len(new_log) != len(log) + 4 or \
            sorted(new_log[len(log):len(log) + 2]) != added:
        raise AssertionError(f"log after ini.ini was writable again: {new_log}, before {log}; "
                             f"the unsaved stops drew {added} and one more")
    if e2e.rows_all_readers(mdb) != sorted(rows + new_log[-1:]):
        raise AssertionError("the last stop did not store its row")
    no_more_boxes(session, draw, "a stop that stored everything")
    print(f"writable again: the whole log is saved: {e2e.log_text(new_log)}")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "log_not_saved"))
