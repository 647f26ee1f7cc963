#!/usr/bin/env python3
"""Both programs on one program folder, meeting only in ini.ini and zj.mdb.

1. A draw of 2 stores its rows and its log.
2. A reset pressed during a stop of 5 meets the database held open by the draw program: it
   fails, zj.mdb keeps every row (the stop's included) and the log stays.
3. A reset pressed while a draw merely rolls succeeds at once: zj.mdb is the blank database and
   the log item is cleared. The stop that follows appends its rows to the new blank database,
   and writes the draw program's whole log box back, entries from before the reset included.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

N = 1000


def test(session):
    folder = session.folder()
    e2e.write_folder_files(folder, {e2e.COMPANY: "共用文件夹", e2e.COUNT: str(N), e2e.LOG: "[11]"},
                           rows=["11"])
    ini, mdb = e2e.shared_files(folder)
    blank = e2e.read_file(e2e.env_path("E2E_BLANK_DATABASE"))

    draw, window, setup, tool = e2e.start_side_by_side(session, folder)

    def reactivate_draw():
        # A click into the log box makes the draw window active without starting a draw.
        x, y, w, h = e2e.LOG_BOX
        session.click(*window.at(x + w // 2, y + h // 2))
        window.point_at_window()

    # 1. A draw of 2.
    window.choose_count(2)
    session.key("F1")
    window.wait_labels(2, "rolling", "first-rolling")
    session.key("F2")
    log = e2e.log_entries(e2e.wait_log_change(folder, b"[11]", timeout=20))
    if len(log) != 3 or log[0] != "11":
        raise AssertionError(f"log after the first draw: {log}")
    if e2e.rows_all_readers(mdb) != sorted(log):
        raise AssertionError("rows after the first draw differ from the log")

    # 2. A reset during a stop of 5 fails and loses nothing.
    window.choose_count(5)
    session.key("F1")
    window.wait_labels(5, "rolling", "second-rolling")
    session.key("F2")
    window.wait_stop_begun()
    tool.press(e2e.SETUP_CLEAR)
    box = setup.expect_dialog("no message box after the reset during a stop")
    session.screenshot("reset-during-stop")
    # The stop writes the log at its very end: still the old log, so the reset met the stop.
    if e2e.ini_item(e2e.read_file(ini), e2e.LOG) != e2e.log_text(log).encode():
        raise AssertionError("the reset's message came after the stop: it did not meet it")
    setup.dismiss_dialog(box)
    new_log = e2e.wait_log_change(folder, e2e.log_text(log).encode(), timeout=20)
    log = e2e.log_entries(new_log)
    if len(log) != 8:
        raise AssertionError(f"log after the stop that met a reset: {log}")
    rows = e2e.rows_all_readers(mdb)
    if rows != sorted(log):
        raise AssertionError(f"a failed reset lost rows: {rows}, log {log}")
    print(f"reset during a stop failed; rows kept: {rows}")

    # 3. A reset while a draw rolls succeeds; the stop appends to the blank database.
    reactivate_draw()
    window.choose_count(5)
    session.key("F1")
    window.wait_labels(5, "rolling", "third-rolling")
    tool.press(e2e.SETUP_CLEAR)
    setup.dismiss_dialog(setup.expect_dialog("no message box after the reset while rolling"))
    if e2e.read_file(mdb) != blank:
        raise AssertionError("the reset while rolling did not write the blank database")
    if e2e.ini_item(e2e.read_file(ini), e2e.LOG) not in (None, b""):
        raise AssertionError("the reset while rolling did not clear the winners log")
    reactivate_draw()
    window.wait_labels(5, "rolling after the reset", "rolling-after-reset")
    before = e2e.ini_item(e2e.read_file(ini), e2e.LOG)
    session.key("F2")
    final = e2e.log_entries(e2e.wait_log_change(folder, before, timeout=20))
    if final[:8] != log or len(final) != 13:
        raise AssertionError(f"the stop after the reset wrote the log {final}; before {log}")
    rows = e2e.rows_all_readers(mdb)
    if rows != sorted(final[8:]):
        raise AssertionError(f"rows after the reset and a stop: {rows}, expected {final[8:]}")
    window.wait_labels(5, "stopped after the reset", "stopped-after-reset")
    print(f"reset while rolling, then a stop: rows {rows}, log {e2e.log_text(final)}")

    for program in (setup, draw):
        code = program.close()
        if code != 0:
            raise AssertionError(f"{program.name} ended with {code}: {program.log_tail()}")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "shared_folder"))
