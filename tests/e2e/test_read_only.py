#!/usr/bin/env python3
"""A read-only program folder: the stop, the save and the reset fail without changing either
file, and each tells the operator.

As root, file modes do not stop a write, so the folder is a bind mount, remounted read-only
while both programs run (they keep no file open between operations). A stop then can store
neither its rows nor its log, and shows the draw program's database message and then the log's
after the stop; the save and the reset each show a message other than their success message. A
draw program started from the read-only folder is reported: it may open the database for reading
or refuse to start.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

N = 1000


def test(session):
    real = os.path.join(session.root, "real")
    folder = os.path.join(session.root, "folder")
    os.mkdir(real)
    os.mkdir(folder)
    with e2e.mounted(session, folder, ["--bind", real], "bind-mount a folder"):
        run(session, folder)


def run(session, folder):
    session.folder(path=folder)
    e2e.write_folder_files(folder, {e2e.COMPANY: "只读公司", e2e.COUNT: str(N), e2e.LOG: "[5]"},
                           rows=["5"])
    ini, mdb = e2e.shared_files(folder)
    draw, window, setup, tool = e2e.start_side_by_side(session, folder)

    # The success messages first, on a copy of the files, to tell the failures apart.
    success = {}
    saved = e2e.shared_file_bytes(folder)
    for button, name in ((e2e.SETUP_SAVE, "save"), (e2e.SETUP_CLEAR, "reset")):
        success[name] = tool.press_for_message(button, f"{name}-writable",
                                               f"{name} in a writable folder: no message box")
    with open(ini, "wb") as f:
        f.write(saved[0])
    with open(mdb, "wb") as f:
        f.write(saved[1])

    e2e.mount(["-o", "remount,bind,ro", folder], "remount the folder read-only")
    try:
        open(os.path.join(folder, "probe"), "wb").close()
        raise AssertionError("the read-only folder takes writes")
    except OSError:
        pass
    before = e2e.shared_file_bytes(folder)

    # A stop in the read-only folder.
    x, y, w, h = e2e.LOG_BOX
    session.click(*window.at(x + w // 2, y + h // 2))
    window.choose_count(2)
    session.key("F1")
    window.wait_labels(2, "rolling", "rolling")
    session.key("F2")
    box = draw.expect_dialog("a stop in a read-only folder showed no message", timeout=20)
    rows_message = e2e.dialog_pixels(session, box, "stop-read-only")
    draw.dismiss_dialog(box)
    # The log could not be saved either: its own message follows the rows'.
    box = draw.expect_dialog("a stop in a read-only folder did not report its log", timeout=20)
    if e2e.dialog_pixels(session, box, "stop-read-only-log") == rows_message:
        raise AssertionError("the log's failure showed the rows' message")
    draw.dismiss_dialog(box)
    window.point_at_window()
    time.sleep(0.3)
    window.wait_labels(2, "stop, read-only", "after-stop-read-only")
    if before != e2e.shared_file_bytes(folder):
        raise AssertionError("the stop changed a file of the read-only folder")
    if e2e.rows_all_readers(mdb, ("mdb-export", "mdb-reader")) != ["5"]:
        raise AssertionError("rows changed in the read-only folder")

    # The save and the reset in the read-only folder.
    tool.replace_text(e2e.SETUP_NAME_BOX, "新名字")
    for button, name in ((e2e.SETUP_SAVE, "save"), (e2e.SETUP_CLEAR, "reset")):
        failure = tool.press_for_message(button, f"{name}-read-only",
                                         f"{name} in a read-only folder: no message box")
        if failure == success[name]:
            raise AssertionError(f"the {name} in a read-only folder showed its success message")
    if before != e2e.shared_file_bytes(folder):
        raise AssertionError("the save or the reset changed a file of the read-only folder")
    print("stop, save and reset in a read-only folder: messages shown, files kept")

    # A draw program started from the read-only folder (reported, not judged).
    draw.kill()
    second = session.start(folder, "draw")
    deadline = time.monotonic() + 20
    outcome = None
    while outcome is None and time.monotonic() < deadline:
        if not second.alive():
            outcome = f"ended with exit code {second.process.returncode} at once"
        elif any(session.geometry(wid)[2:] == e2e.DRAW_SIZE for wid in second.windows()):
            outcome = "opened its window (the database read at start-up works read-only)"
        elif second.windows():
            outcome = "showed a message box (the database did not open) "
        time.sleep(0.1)
    print(f"draw started from the read-only folder: {outcome}")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "read_only"))
