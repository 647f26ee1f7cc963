#!/usr/bin/env python3
"""Stored winners that cannot be read at start-up end the draw program as a missing database does.

The draw program is started on folders whose zj.mdb
- is missing (the reference: the database message);
- is a Jet 4 file with tables of its own but without the winners table;
- holds the winners table with stored winners whose data page is damaged.
Each shows a message box with the very pixels of the reference, so the same text "数据库出错";
after OK the program ends with exit code 0, and neither file has changed. A folder whose winners
table is empty starts normally: no message, and its draws may draw every ticket.
"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

N = 3


def folder_with(session, name, make_database):
    folder = session.folder(name)
    e2e.write_folder_files(folder, {e2e.COMPANY: "读取公司", e2e.COUNT: str(N), e2e.LOG: "[1]"},
                           rows=["1"])
    make_database(os.path.join(folder, "zj.mdb"))
    return folder


def start_for_message(session, folder, label):
    """Starts draw on the folder, takes the pixels of its message box, closes it with OK and
    checks the exit code 0 and that neither file changed."""
    before = [e2e.read_file(path) if os.path.exists(path) else None
              for path in e2e.shared_files(folder)]
    program = session.start(folder, "draw")
    pixels = e2e.read_box_and_close(session, program, f"{label}: no message at start-up", label)
    code = e2e.wait_exit(program)
    if code != 0:
        raise AssertionError(f"{label}: exit code {code}")
    after = [e2e.read_file(path) if os.path.exists(path) else None
             for path in e2e.shared_files(folder)]
    if before != after:
        raise AssertionError(f"{label}: a file changed")
    if e2e.leftover_files(folder):
        raise AssertionError(f"{label}: files left behind: {e2e.leftover_files(folder)}")
    return pixels


def test(session):
    fixtures = e2e.env_path("E2E_FIXTURES")
    blank = e2e.env_path("E2E_BLANK_DATABASE")

    reference = start_for_message(session, folder_with(session, "missing", os.remove),
                                  "missing-database")

    def other_tables(path):
        shutil.copyfile(os.path.join(fixtures, "jet4", "compIndexTestV2000.mdb"), path)

    def damaged_page(path):
        e2e.append_rows(path, ["2", "3"])
        e2e.damage_first_row_offset(path, blank)

    for name, make in (("without-winners-table", other_tables),
                       ("damaged-data-page", damaged_page)):
        if start_for_message(session, folder_with(session, name, make), name) != reference:
            raise AssertionError(f"{name}: a message other than the missing database's")
        print(f"{name}: the database message, exit code 0, files kept")

    # An empty winners table is no failure: every ticket is there to be drawn.
    folder = session.folder("empty")
    e2e.write_folder_files(folder, {e2e.COUNT: str(N)})
    program = session.start(folder, "draw")
    program.wait_window(e2e.DRAW_SIZE)
    window = e2e.DrawWindow(session, program)
    time.sleep(1.0)
    if e2e.message_boxes(session, program):
        raise AssertionError("an empty winners table gave a message at start-up")
    window.choose_count(3)
    session.key("F1")
    window.wait_labels(3, "rolling", "empty-rolling")
    session.key("F2")
    log = e2e.log_entries(e2e.wait_log_change(folder, None, timeout=20))
    if sorted(log) != ["1", "2", "3"]:
        raise AssertionError(f"a draw of 3 of 3 from an empty table drew {log}")
    if program.close() != 0:
        raise AssertionError("draw did not end with exit code 0")
    print("empty winners table: starts, draws every ticket")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "startup_database"))
