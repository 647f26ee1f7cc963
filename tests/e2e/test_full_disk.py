#!/usr/bin/env python3
"""A full disk: the stop and the save fail without damaging either file, and say so.

The program folder is a small tmpfs, filled to the last byte while the programs run.
- A stop of 2 on the full disk: its rows cannot be stored nor its log saved, so after the stop
  (whose labels still show the winners) the draw program shows its database message and then the
  log's; zj.mdb and ini.ini keep their bytes. Once space is back, the next stop stores its rows
  and writes the whole log.
- The settings tool's save and reset on the full disk: each shows a message other than its
  success message, and neither file changes. With space back both succeed.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

N = 1000


def test(session):
    folder = os.path.join(session.root, "full")
    os.mkdir(folder)
    size = sum(os.path.getsize(e2e.env_path(p)) for p in ("E2E_DRAW", "E2E_DRAWSETUP"))
    size += os.path.getsize(e2e.env_path("E2E_BLANK_DATABASE")) + (1 << 20)
    with e2e.mounted(session, folder,
                     ["-t", "tmpfs", "-o", f"size={(size + 4095) // 4096 * 4}k", "tmpfs"],
                     "mount a tmpfs"):
        run(session, folder)


def run(session, folder):
    session.folder(path=folder)
    e2e.write_folder_files(folder, {e2e.COMPANY: "满盘公司", e2e.COUNT: str(N), e2e.LOG: "[5]"},
                           rows=["5"])
    mdb = e2e.shared_files(folder)[1]

    draw = session.start(folder, "draw")
    draw.wait_window(e2e.DRAW_SIZE)
    window = e2e.DrawWindow(session, draw)
    time.sleep(0.5)

    # A stop on the full disk.
    window.choose_count(2)
    filler = e2e.fill_disk(folder)
    before = e2e.shared_file_bytes(folder)
    session.key("F1")
    window.wait_labels(2, "rolling", "rolling")
    session.key("F2")
    box = draw.expect_dialog("a stop whose rows could not be stored showed no message", timeout=20)
    session.screenshot("stop-on-full-disk")
    time.sleep(0.5)
    if before != e2e.shared_file_bytes(folder):
        raise AssertionError("a stop on the full disk changed a file")
    rows_message = e2e.dialog_pixels(session, box, "stop-on-full-disk-rows")
    draw.dismiss_dialog(box)
    # The log could not be saved either: its own message follows the rows'.
    box = draw.expect_dialog("a stop on the full disk did not report its log", timeout=20)
    if e2e.dialog_pixels(session, box, "stop-on-full-disk-log") == rows_message:
        raise AssertionError("the log's failure showed the rows' message")
    draw.dismiss_dialog(box)
    window.point_at_window()
    time.sleep(0.3)
    window.wait_labels(2, "the stop on the full disk", "after-stop-on-full-disk")
    if e2e.rows_all_readers(mdb) != ["5"]:
        raise AssertionError("rows changed by the stop on the full disk")

    # Space again: the next stop stores its rows and writes the whole log.
    os.remove(filler)
    session.key("F1")
    window.wait_labels(2, "rolling", "rolling")
    session.key("F2")
    log = e2e.log_entries(e2e.wait_log_change(folder, b"[5]", timeout=20))
    if len(log) != 5 or log[0] != "5" or len(set(log)) != 5:
        raise AssertionError(f"log after space came back: {log}")
    rows = e2e.rows_all_readers(mdb)
    if rows != sorted(["5"] + log[3:]):
        raise AssertionError(f"rows after space came back: {rows}, log {log}")
    if draw.dialogs():
        raise AssertionError("a message after a stop that stored its rows")
    print(f"stop on a full disk: message, files kept; next stop: log {log}, rows {rows}")
    draw.kill()

    # The settings tool on the full disk, then with space.
    setup = session.start(folder, "drawsetup")
    setup.wait_window()
    tool = e2e.SetupWindow(session, setup)
    tool.replace_text(e2e.SETUP_NAME_BOX, "新名字")
    messages = {}
    for attempt in ("full", "space"):
        if attempt == "full":
            filler = e2e.fill_disk(folder)
        before = e2e.shared_file_bytes(folder)
        for button, name in ((e2e.SETUP_SAVE, "save"), (e2e.SETUP_CLEAR, "reset")):
            messages[(name, attempt)] = tool.press_for_message(
                button, f"{name}-{attempt}", f"{name} on {attempt}: no message box")
        after = e2e.shared_file_bytes(folder)
        if attempt == "full":
            if after != before:
                raise AssertionError("a save or reset on the full disk changed a file")
            os.remove(filler)
        else:
            if e2e.ini_item(after[0], e2e.COMPANY) != "新名字".encode("gbk"):
                raise AssertionError("the save with space did not write the name")
            if after[1] != e2e.read_file(e2e.env_path("E2E_BLANK_DATABASE")):
                raise AssertionError("the reset with space did not write the blank database")
    for name in ("save", "reset"):
        if messages[(name, "full")] == messages[(name, "space")]:
            raise AssertionError(f"the {name} on the full disk showed its success message")
    leftovers = e2e.leftover_files(folder)
    if leftovers:
        raise AssertionError(f"failed writes left files behind: {leftovers}")
    print("save and reset on a full disk: failure messages, files kept")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "full_disk"))
