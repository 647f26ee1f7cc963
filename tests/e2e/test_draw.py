#!/usr/bin/env python3
"""The draw program in a real X server, as an operator drives it.

A program folder with a company name, a ticket count of 11 and the stored winners 3 and 7.
A draw of 1 stopped before its first tick (F1 and F2 in one go: still a fresh pool member),
draws of 5 (F1), 2 (a mouse press on the window) and 1 (F1 with the log box focused) take the
whole pool; a draw of 3 with one ticket left and a draw with none left show the pool-size
message; F2 while idle does nothing. After each step the screenshot, the rows of zj.mdb (our
engine, mdb-export, mdb-reader) and the bytes of the winners log in ini.ini are checked.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

N = 11
STORED = ["3", "7"]
COMPANY_NAME = "幸运抽奖有限公司"


class DrawRun:
    def __init__(self, session, folder, window, log, rows):
        self.session, self.folder, self.window = session, folder, window
        self.ini, self.mdb = e2e.shared_files(folder)
        self.log, self.rows = list(log), list(rows)

    def pool(self):
        taken = set(self.rows)
        return [str(i) for i in range(1, N + 1) if str(i) not in taken]

    def draw(self, k, start, focus_log_box=False):
        """One draw of count k started by `start` ("F1" or "mouse"), stopped by F2."""
        session, window = self.session, self.window
        pool = self.pool()
        old = e2e.ini_item(e2e.read_file(self.ini), e2e.LOG)
        window.choose_count(k)
        if focus_log_box:
            # Hot keys act for the window whatever control has the focus.
            x, y, w, h = e2e.LOG_BOX
            session.click(*window.at(x + w // 2, y + h // 2))
            window.point_at_window()
        if start == "F1 F2":
            # F2 right behind F1, before the first tick: label 1 shows no pool member yet.
            session.key("F1", "F2")
        else:
            if start == "F1":
                session.key("F1")
            else:
                window.press_window()
            window.wait_labels(k, f"count {k} rolling", f"rolling-{k}")
            session.key("F2")
        new = e2e.wait_log_change(self.folder, old, timeout=k + 20)
        window.wait_labels(k, f"count {k} stopped", f"stopped-{k}")

        entries = e2e.log_entries(new)
        added = entries[len(self.log):]
        if entries[:len(self.log)] != self.log or len(added) != k:
            raise AssertionError(f"log after count {k}: {new!r}, before {self.log}")
        if len(set(added)) != k or not set(added) <= set(pool):
            raise AssertionError(f"count {k} drew {added} from the pool {pool}")
        self.log += added
        self.rows += added
        rows = e2e.rows_all_readers(self.mdb)
        if rows != sorted(self.rows):
            raise AssertionError(f"rows after count {k}: {rows}, expected {sorted(self.rows)}")
        print(f"count {k} by {start}: {added}")

    def refused(self, k):
        """A draw of count k with fewer than k tickets left: the pool-size message, no change."""
        session, window, program = self.session, self.window, self.window.program
        before = e2e.shared_file_bytes(self.folder)
        window.choose_count(k)
        session.key("F1")
        box = program.expect_dialog(f"count {k} with {len(self.pool())} left: no message box")
        session.screenshot(f"pool-message-{k}")
        program.dismiss_dialog(box)
        window.point_at_window()
        time.sleep(0.5)
        if before != e2e.shared_file_bytes(self.folder):
            raise AssertionError("a refused draw changed the files")


def check_company_name(window, image):
    """The company name stands in yellow, centred across the whole window."""
    x, y, w, h = e2e.COMPANY_LABEL
    ink = image.find((window.x + x, window.y + y, w, h),
                     lambda r, g, b: r >= 240 and g >= 240 and b <= 40)
    if len(ink) < 200:
        raise AssertionError(f"company name: only {len(ink)} yellow pixels")
    xs = [p[0] - window.x for p in ink]
    centre = (min(xs) + max(xs)) / 2
    if abs(centre - w / 2) > 12:
        raise AssertionError(f"company name centred at {centre:.0f}, window centre {w / 2}")


def test(session):
    folder = session.folder()
    e2e.write_folder_files(folder, {e2e.COMPANY: COMPANY_NAME, e2e.COUNT: str(N), e2e.LOG: "[3][7]"},
                           rows=STORED)
    program = session.start(folder, "draw")
    program.wait_window(e2e.DRAW_SIZE)
    window = e2e.DrawWindow(session, program)
    image = window.wait_labels(0, "after start-up", "start-up")
    check_company_name(window, image)

    run = DrawRun(session, folder, window, log=STORED, rows=STORED)
    run.draw(1, "F1 F2")
    run.draw(5, "F1")
    run.draw(2, "mouse")
    run.refused(3)
    window.wait_labels(2, "after the refused draw", "after-refused-draw")
    run.draw(1, "F1", focus_log_box=True)
    if run.pool():
        raise AssertionError(f"pool not empty: {run.pool()}")
    run.refused(1)

    # F2 while idle: nothing is opened or written.
    stamps = [os.stat(path).st_mtime_ns for path in e2e.shared_files(folder)]
    session.key("F2")
    time.sleep(1.0)
    if stamps != [os.stat(path).st_mtime_ns for path in e2e.shared_files(folder)]:
        raise AssertionError("F2 while idle wrote a file")

    code = program.close()
    if code != 0:
        raise AssertionError(f"draw ended with exit code {code}: {program.log_tail()}")
    items = e2e.parse_ini(e2e.read_file(os.path.join(folder, "ini.ini")))
    gbk = {name: name.encode("gbk") for name in (e2e.COMPANY, e2e.COUNT)}
    if items.get((gbk[e2e.COMPANY],) * 2) != COMPANY_NAME.encode("gbk") or \
            items.get((gbk[e2e.COUNT],) * 2) != str(N).encode():
        raise AssertionError(f"the other items changed: {items}")
    print(f"log {e2e.log_text(run.log)}; rows {len(run.rows)}")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "draw"))
