#!/usr/bin/env python3
"""SIGKILL at random moments of the draw program's stops loses nothing.

Several workers, each with its own X server and program folder, run a loop: start draw, choose a
count (mostly 5, whose stop takes four seconds), F1, F2, and SIGKILL after a random delay that
falls anywhere in the stop or just after it, or (three runs in ten) right when the engine's
journal appears beside zj.mdb, that is inside the commit of one row. After every kill:

- zj.mdb opens in our engine (which replays a journal the kill left) and in mdb-export, and both
  read the same rows (every few kills mdb-reader too);
- every row stored before this run is still there, and the run added at most its count of new,
  distinct winners that were not stored before;
- ini.ini is the old file or the new one: the new one holds the old log followed by all the
  stop's winners, every one of them stored, and the other items unchanged.

E2E_KILLS (default 200) sets the number of kills, E2E_KILL_WORKERS (default 8) the workers.
"""

import collections
import os
import random
import shutil
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

N = 100000
COMPANY_NAME = "断电测试公司"
KILLS = int(os.environ.get("E2E_KILLS", "200"))
WORKERS = int(os.environ.get("E2E_KILL_WORKERS", "8"))


class Totals:
    def __init__(self):
        self.lock = threading.Lock()
        self.kills = self.rows_checked = self.stops_completed = self.replays = 0
        self.kills_in_stop = self.raw_unreadable = self.kills_at_journal = 0
        self.leftovers = set()  # (folder, file name)
        self.final_rows = 0

    def add(self, **counts):
        with self.lock:
            for name, value in counts.items():
                setattr(self, name, getattr(self, name) + value)


def check_after_kill(folder, k, before_rows, before_ini, totals):
    mdb = os.path.join(folder, "zj.mdb")
    ini = os.path.join(folder, "ini.ini")
    names = set(os.listdir(folder))
    journal = [n for n in names if n.startswith("zj.mdb") and n != "zj.mdb"]
    if journal:
        # What another reader sees before anyone replays the journal, on a copy.
        raw = os.path.join(os.path.dirname(folder), "raw.mdb")
        shutil.copyfile(mdb, raw)
        try:
            e2e.rows_by_mdb_export(raw)
        except AssertionError:
            totals.add(raw_unreadable=1)
        totals.add(replays=1)
    readers = ("engine", "mdb-export", "mdb-reader") if random.random() < 0.25 else (
        "engine", "mdb-export")
    rows = e2e.rows_all_readers(mdb, readers)
    totals.add(rows_checked=len(rows))
    if os.path.exists(mdb + "-journal"):
        raise AssertionError("the journal is still there after the engine opened the file")

    lost = collections.Counter(before_rows) - collections.Counter(rows)
    if lost:
        raise AssertionError(f"rows lost by a kill: {sorted(lost.elements())}")
    added = list((collections.Counter(rows) - collections.Counter(before_rows)).elements())
    if len(added) > k or len(set(added)) != len(added):
        raise AssertionError(f"a stop of {k} added the rows {added}")
    for winner in added:
        if not winner.isdigit() or not 1 <= int(winner) <= N or winner in before_rows:
            raise AssertionError(f"a stop stored the winner {winner!r}")

    data = e2e.read_file(ini)
    if data != before_ini:
        old_items, new_items = e2e.parse_ini(before_ini), e2e.parse_ini(data)
        log_key = (e2e.LOG.encode("gbk"),) * 2
        old_log = e2e.log_entries(old_items.pop(log_key, b""))
        new_log = e2e.log_entries(new_items.pop(log_key, b""))
        if old_items != new_items:
            raise AssertionError(f"the kill changed other items: {data!r}")
        if new_log[:len(old_log)] != old_log or len(new_log) != len(old_log) + k:
            raise AssertionError(f"ini.ini neither old nor new: log {new_log}, before {old_log}")
        if sorted(new_log[len(old_log):]) != sorted(added):
            raise AssertionError(f"the log lists {new_log[len(old_log):]}, stored {added}")
        totals.add(stops_completed=1)
    leftovers = names - e2e.FOLDER_FILES - set(journal)
    with totals.lock:
        totals.leftovers.update((folder, name) for name in leftovers)
    return rows, data


def kill_at_journal(folder, m, timeout, rng):
    """Returns once the journal beside zj.mdb has appeared for the m-th time (a commit is under
    way), after a random pause of up to two milliseconds; False when it did not within
    `timeout` seconds."""
    journal = os.path.join(folder, "zj.mdb-journal")
    deadline = time.monotonic() + timeout
    seen, present = 0, False
    while time.monotonic() < deadline:
        now = os.path.exists(journal)
        if now and not present:
            seen += 1
            if seen == m:
                pause = rng.choice((0.0, rng.uniform(0.0, 0.002)))
                if pause:
                    time.sleep(pause)
                return True
        present = now
    return False


def worker(index, kills, totals, failures):
    rng = random.Random(random.getrandbits(64))
    try:
        with e2e.Session(f"kill-{index}") as session:
            folder = session.folder()
            e2e.write_folder_files(folder, {e2e.COMPANY: COMPANY_NAME, e2e.COUNT: str(N)})
            rows = []
            ini = e2e.read_file(os.path.join(folder, "ini.ini"))
            for _ in range(kills):
                if failures:
                    return
                program = session.start(folder, "draw")
                program.wait_window(e2e.DRAW_SIZE, timeout=60)
                window = e2e.DrawWindow(session, program)
                k = rng.choice((5, 5, 5, 4, 3, 2, 1))
                window.choose_count(k)
                session.key("F1")
                time.sleep(rng.uniform(0.15, 0.4))
                session.key("F2")
                stopped_at = time.monotonic()
                if rng.random() < 0.3:
                    # Inside a commit: at the m-th sighting of the engine's journal.
                    sighted = kill_at_journal(folder, rng.randint(1, k), k + 5, rng)
                    totals.add(kills_at_journal=int(sighted))
                else:
                    time.sleep(rng.uniform(0.0, (k - 1) + 0.5))
                program.kill()
                session.programs.remove(program)
                totals.add(kills=1, kills_in_stop=int(time.monotonic() - stopped_at < k - 1))
                rows, ini = check_after_kill(folder, k, rows, ini, totals)
            totals.add(final_rows=len(rows))
    except BaseException as error:  # reported by the main thread
        failures.append((index, error))
        import traceback
        traceback.print_exc()


def test(session):
    del session  # each worker has its own X server
    totals, failures = Totals(), []
    per_worker = [KILLS // WORKERS + (1 if i < KILLS % WORKERS else 0) for i in range(WORKERS)]
    threads = [threading.Thread(target=worker, args=(i, n, totals, failures))
               for i, n in enumerate(per_worker)]
    started = time.monotonic()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print(f"kills {totals.kills} ({totals.kills_in_stop} inside a stop, "
          f"{totals.kills_at_journal} of them while the engine's journal stood), "
          f"stops that completed before the kill {totals.stops_completed}, "
          f"journals replayed {totals.replays} (raw file unreadable by mdb-export before the "
          f"replay: {totals.raw_unreadable}), rows checked {totals.rows_checked}, rows stored "
          f"at the end {totals.final_rows}, in {time.monotonic() - started:.0f} s")
    if totals.leftovers:
        names = sorted(name for _, name in totals.leftovers)
        print(f"files left beside ini.ini and zj.mdb by the kills: {len(names)}: {names}")
    if failures:
        raise AssertionError(f"worker {failures[0][0]}: {failures[0][1]}")
    print("rows lost: 0; ini.ini always the old or the new file")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "kill"))
