#!/usr/bin/env python3
"""A FIFO in place of a shared file freezes neither program; each tells the operator.

Opening a FIFO waits for a writer that never comes, unless the open is told not to wait.
- zj.mdb a FIFO: the draw program shows its database message at start-up and ends with exit
  code 0. The settings tool's reset shows a message at once: the same box as for a folder in
  place of zj.mdb (both are no regular file), not its success message; the FIFO stays.
- ini.ini a FIFO: the settings tool's save shows a message other than its success message and
  the FIFO stays; a settings tool started then opens its window (the read does not wait) and
  closes with exit code 0.
"""

import os
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402


def is_fifo(path):
    return stat.S_ISFIFO(os.lstat(path).st_mode)


def test(session):
    folder = session.folder()
    e2e.write_folder_files(folder, {e2e.COMPANY: "管道公司", e2e.COUNT: "100", e2e.LOG: "[3]"})
    ini, mdb = e2e.shared_files(folder)
    e2e.put_fifo(mdb)

    # The draw program at start-up.
    draw = session.start(folder, "draw")
    box = draw.expect_dialog("the draw program showed no message for a FIFO zj.mdb", timeout=30)
    e2e.stable_dialog_pixels(session, box, "draw-database-message")
    draw.dismiss_dialog(box)
    try:
        code = draw.process.wait(30)
    except Exception:
        raise AssertionError("the draw program did not end after its database message")
    if code != 0:
        raise AssertionError(f"the draw program ended with exit code {code}: {draw.log_tail()}")
    print("draw with a FIFO zj.mdb: database message, exit code 0")

    # The settings tool's reset: a FIFO, then a folder, then a file at zj.mdb.
    setup = session.start(folder, "drawsetup")
    setup.wait_window()
    tool = e2e.SetupWindow(session, setup)
    settings = e2e.read_file(ini)
    fifo_box = e2e.press_for_stable_message(tool, e2e.SETUP_CLEAR, "reset-fifo",
                                            "the reset on a FIFO showed no message box")
    if not is_fifo(mdb):
        raise AssertionError("the reset on a FIFO replaced it")
    if e2e.read_file(ini) != settings:
        raise AssertionError("the failed reset changed ini.ini")
    e2e.remove_any(mdb)
    os.mkdir(mdb)
    folder_box = e2e.press_for_stable_message(tool, e2e.SETUP_CLEAR, "reset-folder",
                                              "the reset on a folder showed no message box")
    e2e.remove_any(mdb)
    e2e.write_folder_files(folder)
    success_box = e2e.press_for_stable_message(tool, e2e.SETUP_CLEAR, "reset-file",
                                               "the reset on a file showed no message box")
    if fifo_box != folder_box:
        raise AssertionError("the reset on a FIFO and on a folder told different things")
    if fifo_box == success_box:
        raise AssertionError("the reset on a FIFO showed the success message")
    if e2e.read_file(mdb) != e2e.read_file(e2e.env_path("E2E_BLANK_DATABASE")):
        raise AssertionError("the reset on a file did not write the blank database")
    print("reset with a FIFO zj.mdb: the message of a folder in its place, FIFO kept")

    # The save with a FIFO ini.ini.
    saved_box = e2e.press_for_stable_message(tool, e2e.SETUP_SAVE, "save-file",
                                             "the save on a file showed no message box")
    e2e.put_fifo(ini)
    fifo_save_box = e2e.press_for_stable_message(tool, e2e.SETUP_SAVE, "save-fifo",
                                                 "the save on a FIFO showed no message box")
    if fifo_save_box == saved_box:
        raise AssertionError("the save on a FIFO showed the success message")
    if not is_fifo(ini):
        raise AssertionError("the save on a FIFO replaced it")
    code = setup.close()
    if code != 0:
        raise AssertionError(f"drawsetup ended with exit code {code}: {setup.log_tail()}")

    # A settings tool started with a FIFO ini.ini reads it as no items, at once.
    second = session.start(folder, "drawsetup")
    second.wait_window()
    e2e.SetupWindow(session, second)
    session.screenshot("opened-with-fifo-settings")
    code = second.close()
    if code != 0:
        raise AssertionError(f"drawsetup ended with exit code {code}: {second.log_tail()}")
    if not is_fifo(ini):
        raise AssertionError("the FIFO ini.ini is gone")
    leftovers = e2e.leftover_files(folder)
    if leftovers:
        raise AssertionError(f"files left in the program folder: {leftovers}")
    print("save with a FIFO ini.ini: failure message, FIFO kept; a start reads it as empty")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "fifo"))
