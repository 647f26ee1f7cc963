#!/usr/bin/env python3
"""ini.ini and zj.mdb as symbolic links to files in another folder: every write reaches the file
that the link names, and the links stay links.

- A draw of 2 stores its rows in the linked database and its log in the linked settings file.
- The settings tool's save writes the company name into the linked settings file; its reset
  writes the blank database over the linked database and clears the log there.
- Both linked files keep their permission bits, and neither folder keeps a temporary file.
"""

import os
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

N = 1000
NEW_NAME = "链接公司"


def test(session):
    folder = session.folder()
    data = os.path.join(session.root, "data")
    os.mkdir(data)
    e2e.write_folder_files(data, {e2e.COMPANY: "旧公司", e2e.COUNT: str(N), e2e.LOG: "[42]"},
                           rows=["42"])
    settings = os.path.join(data, "settings.ini")
    winners = os.path.join(data, "winners.mdb")
    os.rename(os.path.join(data, "ini.ini"), settings)
    os.rename(os.path.join(data, "zj.mdb"), winners)
    os.chmod(settings, 0o640)
    os.chmod(winners, 0o604)
    ini, mdb = e2e.shared_files(folder)
    links = {ini: "../data/settings.ini", mdb: winners}  # one relative, one absolute
    for link, target in links.items():
        os.symlink(target, link)

    def check_files(what):
        for link, target in links.items():
            if not os.path.islink(link) or os.readlink(link) != target:
                raise AssertionError(f"{what}: {os.path.basename(link)} is no longer the link")
        for path, mode in ((settings, 0o640), (winners, 0o604)):
            if stat.S_IMODE(os.stat(path).st_mode) != mode:
                raise AssertionError(f"{what}: {os.path.basename(path)} lost its permissions")
        if sorted(os.listdir(data)) != ["settings.ini", "winners.mdb"]:
            raise AssertionError(f"{what}: files left beside the targets: {os.listdir(data)}")
        leftovers = e2e.leftover_files(folder)
        if leftovers:
            raise AssertionError(f"{what}: files left in the program folder: {leftovers}")

    # A draw of 2.
    draw = session.start(folder, "draw")
    draw.wait_window(e2e.DRAW_SIZE)
    window = e2e.DrawWindow(session, draw)
    window.choose_count(2)
    session.key("F1")
    window.wait_labels(2, "rolling", "rolling")
    session.key("F2")
    log = e2e.log_entries(e2e.wait_log_change(folder, b"[42]", timeout=20))
    if len(log) != 3 or log[0] != "42":
        raise AssertionError(f"log after the draw: {log}")
    if e2e.ini_item(e2e.read_file(settings), e2e.LOG) != e2e.log_text(log).encode():
        raise AssertionError("the log did not reach the linked settings file")
    rows = e2e.rows_all_readers(winners)
    if rows != sorted(log):
        raise AssertionError(f"rows of the linked database: {rows}, log {log}")
    window.wait_labels(2, "stopped", "stopped")
    code = draw.close()
    if code != 0:
        raise AssertionError(f"draw ended with exit code {code}: {draw.log_tail()}")
    check_files("after the draw")
    print(f"draw through links: log {e2e.log_text(log)}, rows {rows}")

    # The save and the reset.
    setup = session.start(folder, "drawsetup")
    setup.wait_window()
    tool = e2e.SetupWindow(session, setup)
    for attempt in range(3):  # a CJK character lost by the input tool is typed again
        tool.replace_text(e2e.SETUP_NAME_BOX, NEW_NAME)
        tool.press_for_message(e2e.SETUP_SAVE, "saved", "no message box after 保存")
        if e2e.ini_item(e2e.read_file(settings), e2e.COMPANY) == NEW_NAME.encode("gbk"):
            break
    data_now = e2e.read_file(settings)
    if e2e.ini_item(data_now, e2e.COMPANY) != NEW_NAME.encode("gbk"):
        raise AssertionError(f"the save did not reach the linked settings file: {data_now!r}")
    check_files("after the save")

    tool.press_for_message(e2e.SETUP_CLEAR, "reset", "no message box after 清空中奖信息")
    if e2e.read_file(winners) != e2e.read_file(e2e.env_path("E2E_BLANK_DATABASE")):
        raise AssertionError("the reset did not write the blank database over the linked one")
    data_now = e2e.read_file(settings)
    if e2e.ini_item(data_now, e2e.LOG) not in (None, b""):
        raise AssertionError(f"the reset did not clear the log of the linked file: {data_now!r}")
    if e2e.ini_item(data_now, e2e.COUNT) != str(N).encode():
        raise AssertionError(f"the reset changed another item: {data_now!r}")
    check_files("after the reset")
    code = setup.close()
    if code != 0:
        raise AssertionError(f"drawsetup ended with exit code {code}: {setup.log_tail()}")
    print("save and reset through links: targets written, links and permissions kept")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "links"))
