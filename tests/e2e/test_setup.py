#!/usr/bin/env python3
"""The settings tool in a real X server, as an operator drives it.

The operator types a company name with Chinese text and a ticket count (letters typed into the
count box are refused), presses 保存 with the mouse and closes the message box with Return;
ini.ini then holds the two items as GBK bytes and the winners log untouched. Then a reset: zj.mdb
is the built-in blank winners database byte for byte, all three readers find no rows, and the
winners log item is cleared while the other items stay.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

OLD_NAME = "旧的公司"
NEW_NAME = "新年晚会抽奖ABC公司"


def test(session):
    folder = session.folder()
    stored = os.path.join(env_fixtures(), "winners-4rows-by-jackcess.mdb")
    e2e.write_folder_files(folder, {e2e.COMPANY: OLD_NAME, e2e.COUNT: "100", e2e.LOG: "[3][7]"},
                           database=stored)
    ini, mdb = e2e.shared_files(folder)
    program = session.start(folder, "drawsetup")
    program.wait_window()
    window = e2e.SetupWindow(session, program)
    session.screenshot("opened")

    expected = {e2e.COMPANY: NEW_NAME.encode("gbk"), e2e.COUNT: b"250", e2e.LOG: b"[3][7]"}
    # xdotool types a CJK character through a key code it remaps on the fly; on a loaded machine
    # the program can see a key before its new mapping, and the character is lost in the input
    # tool, not in the program. Such a lost character is typed again, at most twice.
    for attempt in range(3):
        window.replace_text(e2e.SETUP_NAME_BOX, NEW_NAME)
        window.replace_text(e2e.SETUP_COUNT_BOX, "25x0")
        session.screenshot("typed")
        window.press_for_message(e2e.SETUP_SAVE, "saved-message", "no message box after 保存")
        data = e2e.read_file(ini)
        if e2e.ini_item(data, e2e.COMPANY) == expected[e2e.COMPANY]:
            break
        print(f"attempt {attempt + 1}: the typed name arrived as {e2e.ini_item(data, e2e.COMPANY)!r}")

    for name, value in expected.items():
        if e2e.ini_item(data, name) != value:
            raise AssertionError(f"after the save, item {name} is {e2e.ini_item(data, name)!r}, "
                                 f"expected {value!r}; file {data!r}")
    print(f"saved: {data!r}")

    if len(e2e.rows_all_readers(mdb)) != 4:
        raise AssertionError("the stored winners are not in the prepared database")
    window.press_for_message(e2e.SETUP_CLEAR, "reset-message", "no message box after 清空中奖信息")

    if e2e.read_file(mdb) != e2e.read_file(e2e.env_path("E2E_BLANK_DATABASE")):
        raise AssertionError("after the reset zj.mdb is not the blank winners database")
    rows = e2e.rows_all_readers(mdb)
    if rows:
        raise AssertionError(f"rows after the reset: {rows}")
    data = e2e.read_file(ini)
    if e2e.ini_item(data, e2e.LOG) not in (None, b""):
        raise AssertionError(f"the winners log was not cleared: {data!r}")
    for name in (e2e.COMPANY, e2e.COUNT):
        if e2e.ini_item(data, name) != expected[name]:
            raise AssertionError(f"the reset changed item {name}: {data!r}")
    leftovers = e2e.leftover_files(folder)
    if leftovers:
        raise AssertionError(f"files left in the program folder: {leftovers}")
    print(f"reset: {data!r}")

    code = program.close()
    if code != 0:
        raise AssertionError(f"drawsetup ended with exit code {code}: {program.log_tail()}")


def env_fixtures():
    return os.path.join(e2e.env_path("E2E_FIXTURES"), "jet4")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "setup"))
