#!/usr/bin/env python3
"""One draw program per program folder.

With a draw program running on a folder of ten tickets, a second draw program started on the same
folder shows a message box (another message than the database one, and no draw window) and,
after OK, ends with exit code 0; ini.ini and zj.mdb keep their bytes and times, and nothing is
left beside them. The first one draws on (a draw of 5). After it is killed with SIGKILL, a new
draw program starts normally on the folder and its draw of 5 takes the other five tickets: the
ten rows and the log hold every ticket once. A draw program on another folder runs meanwhile.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

N = 10


def file_state(folder):
    return [(e2e.read_file(path), os.stat(path).st_mtime_ns) for path in e2e.shared_files(folder)]


def draw_five(session, folder, window, old_log):
    window.choose_count(5)
    session.key("F1")
    window.wait_labels(5, "rolling", "rolling")
    session.key("F2")
    return e2e.log_entries(e2e.wait_log_change(folder, old_log, timeout=30))


def test(session):
    # The database message, to tell the second program's message from it.
    elsewhere = session.folder("elsewhere")
    e2e.write_folder_files(elsewhere, {e2e.COUNT: str(N)})
    os.remove(os.path.join(elsewhere, "zj.mdb"))
    other = session.start(elsewhere, "draw")
    database_message = e2e.read_box_and_close(session, other, "no database: no message",
                                              "database-message")
    e2e.wait_exit(other)

    folder = session.folder()
    e2e.write_folder_files(folder, {e2e.COMPANY: "唯一公司", e2e.COUNT: str(N)})
    first = session.start(folder, "draw")
    first.wait_window(e2e.DRAW_SIZE)
    window = e2e.DrawWindow(session, first)
    window.wait_labels(0, "start-up", "first-start-up")
    # A draw program of another folder is no other copy on this one.
    beside = session.folder("beside")
    e2e.write_folder_files(beside, {e2e.COUNT: str(N)})
    neighbour = session.start(beside, "draw")
    neighbour.wait_window(e2e.DRAW_SIZE)

    before = file_state(folder)
    second = session.start(folder, "draw")
    box = e2e.expect_message_box(session, second, "a second draw program showed no message")
    if any(session.geometry(w)[2:] == e2e.DRAW_SIZE for w in second.windows()):
        raise AssertionError("the second draw program opened a draw window")
    message = e2e.box_pixels(session, second, box, "second-program-message")
    if message == database_message:
        raise AssertionError("the second draw program showed the database message")
    second.dismiss_dialog(box)
    code = e2e.wait_exit(second)
    if code != 0:
        raise AssertionError(f"the second draw program ended with exit code {code}")
    if file_state(folder) != before:
        raise AssertionError("the second draw program changed ini.ini or zj.mdb")
    if e2e.leftover_files(folder):
        raise AssertionError(f"files left in the folder: {e2e.leftover_files(folder)}")
    if e2e.message_boxes(session, neighbour) or not neighbour.alive():
        raise AssertionError("the draw program of another folder was refused")
    # Its window lies over the first one's, where the keys would go.
    if neighbour.close() != 0:
        raise AssertionError("the draw program of another folder did not end with exit code 0")
    print("second draw program: message, exit code 0, files untouched")

    # The first one draws on; then it is killed the hard way.
    window.point_at_window()
    log = draw_five(session, folder, window, None)
    if len(set(log)) != 5:
        raise AssertionError(f"first draw of 5: {log}")
    first.kill()

    third = session.start(folder, "draw")
    third.wait_window(e2e.DRAW_SIZE)
    window = e2e.DrawWindow(session, third)
    window.wait_labels(0, "start-up", "third-start-up")
    time.sleep(0.5)
    if e2e.message_boxes(session, third):
        raise AssertionError("after the first was killed, a new draw program showed a message")
    log = draw_five(session, folder, window, e2e.log_text(log).encode())
    if sorted(log, key=int) != [str(i) for i in range(1, N + 1)]:
        raise AssertionError(f"log after both draws: {log}")
    if e2e.rows_all_readers(os.path.join(folder, "zj.mdb")) != sorted(log):
        raise AssertionError("the rows differ from the log")
    if third.close() != 0:
        raise AssertionError("the new draw program did not end with exit code 0")
    print(f"after SIGKILL a new draw program starts; all ten tickets drawn once: {log}")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "one_draw_program"))
