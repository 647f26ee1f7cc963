#!/usr/bin/env python3
"""A reset whose database step succeeds but whose log step cannot be written says so.

ini.ini is bound read-only over itself (as root, file modes stop nothing), so the reset replaces
zj.mdb with the blank database but cannot clear the winners log. The operator then sees a message
other than the reset's success message, zj.mdb is the blank database, and ini.ini keeps every
byte, the old log included.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402


def test(session):
    folder = session.folder()
    e2e.write_folder_files(folder, {e2e.COMPANY: "只读日志", e2e.COUNT: "100", e2e.LOG: "[3][7]"},
                           rows=["3", "7"])
    ini, mdb = e2e.shared_files(folder)
    setup = session.start(folder, "drawsetup")
    setup.wait_window()
    tool = e2e.SetupWindow(session, setup)

    # The success message first, on a copy of the files, to tell the other one apart. (A file
    # with a mount over it cannot be renamed over either, so this comes before the mount.)
    saved = e2e.shared_file_bytes(folder)
    success = e2e.press_for_stable_message(tool, e2e.SETUP_CLEAR, "reset-writable",
                                           "the reset with a writable ini.ini: no message box")
    with open(ini, "wb") as f:
        f.write(saved[0])
    with open(mdb, "wb") as f:
        f.write(saved[1])

    with e2e.mounted(session, ini, ["--bind", ini], "bind-mount ini.ini over itself"):
        run(session, folder, setup, tool, saved, success)


def run(session, folder, setup, tool, saved, success):
    ini, mdb = e2e.shared_files(folder)
    blank = e2e.read_file(e2e.env_path("E2E_BLANK_DATABASE"))
    e2e.mount(["-o", "remount,bind,ro", ini], "remount ini.ini read-only")
    try:
        open(ini, "ab").close()
        raise AssertionError("the read-only ini.ini takes writes")
    except OSError:
        pass

    told = e2e.press_for_stable_message(tool, e2e.SETUP_CLEAR, "reset-read-only-log",
                                        "the reset with a read-only ini.ini: no message box")
    if told == success:
        raise AssertionError("the reset that could not clear the log showed its success message")
    if e2e.read_file(mdb) != blank:
        raise AssertionError("the reset did not write the blank database")
    if e2e.rows_all_readers(mdb):
        raise AssertionError("rows after the reset")
    if e2e.read_file(ini) != saved[0]:
        raise AssertionError("the read-only ini.ini changed")
    leftovers = e2e.leftover_files(folder)
    if leftovers:
        raise AssertionError(f"files left in the program folder: {leftovers}")
    code = setup.close()
    if code != 0:
        raise AssertionError(f"drawsetup ended with exit code {code}: {setup.log_tail()}")
    print("reset with a read-only ini.ini: database replaced, log kept, told apart from success")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "unwritable_log"))
