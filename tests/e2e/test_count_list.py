#!/usr/bin/env python3
"""The opened list of the count combo box reads like the box: white on its red.

The operator clicks the count box of the draw window. The list that opens shows its five items
as the box shows its text, white on the box's red (255, 0, 0), and the item under the pointer,
which is the current one, stands out with the colours swapped. Moving the pointer to another item
moves the mark there. Escape closes the list, and the program still ends with exit code 0.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

BOX_RED = (255, 0, 0)
WHITE = (255, 255, 255)
ITEMS = 5


def is_box_red(r, g, b):
    return r >= 250 and g <= 8 and b <= 8


def is_white(r, g, b):
    return min(r, g, b) >= 245


def on_red_to_white(r, g, b):
    """A colour between the box's red and white: text anti-aliased onto either of them."""
    return r >= 240 and abs(g - b) <= 12


def item_bands(popup):
    """The list's inside (its one-pixel frame taken off) cut into one band of rows per item."""
    x, y, w, h = popup
    inside = (x + 1, y + 1, w - 2, h - 2)
    tops = [inside[1] + round(i * inside[3] / ITEMS) for i in range(ITEMS + 1)]
    return [(inside[0], tops[i], inside[2], tops[i + 1] - tops[i]) for i in range(ITEMS)]


def check_list(image, popup, marked):
    """Every item is white text on the box's red, except item `marked` (0-based): red on white."""
    for i, band in enumerate(item_bands(popup)):
        # The band's rows one pixel in from each end, clear of a neighbour's edge.
        x, y, w, h = band
        rect = (x, y + 1, w, h - 2)
        points = w * (h - 2)
        red = len(image.find(rect, is_box_red))
        white = len(image.find(rect, is_white))
        stray = len(image.find(rect, lambda r, g, b: not on_red_to_white(r, g, b)))
        if stray:
            raise AssertionError(f"item {i + 1}: {stray} pixels neither red, white nor between")
        # Ink: the pixels nearer the text's colour than the background's.
        whitish = len(image.find(rect, lambda r, g, b: g >= 128))
        background, ink = (white, points - whitish) if i == marked else (red, whitish)
        which = "the marked" if i == marked else "an unmarked"
        if background < points * 0.6:
            raise AssertionError(f"item {i + 1}, {which} item: only {background} of {points} "
                                 f"pixels are its background (red {red}, white {white})")
        if ink < 15:
            raise AssertionError(f"item {i + 1}, {which} item: its text shows in only {ink} "
                                 f"pixels (red {red}, white {white})")


def wait_list(session, popup, marked, label, timeout=10):
    """Screenshots until check_list holds (a busy machine may paint late), else its last error."""
    deadline = time.monotonic() + timeout
    while True:
        image = session.screenshot()
        try:
            check_list(image, popup, marked)
            session.save(image, label)
            return
        except AssertionError:
            if time.monotonic() > deadline:
                session.save(image, label)
                raise
        time.sleep(0.1)


def test(session):
    folder = session.folder()
    e2e.write_folder_files(folder, {e2e.COMPANY: "年会", e2e.COUNT: "30"})
    program = session.start(folder, "draw")
    program.wait_window(e2e.DRAW_SIZE)
    window = e2e.DrawWindow(session, program)
    window.wait_labels(0, "after start-up", "start-up")

    cx, cy, cw, ch = e2e.COMBO
    session.click(*window.at(cx + cw // 2, cy + ch // 2))
    popup_window = program.expect_dialog("clicking the count box opened no list")
    popup = session.geometry(popup_window)
    print(f"list at {popup}")
    if popup[3] < ITEMS * 12:
        raise AssertionError(f"the list is {popup[3]} pixels high for {ITEMS} items")

    # The list opens with the current item "1" under the pointer.
    wait_list(session, popup, 0, "list-opened")
    bands = item_bands(popup)
    x, y, w, h = bands[3]
    session.move(x + w // 2, y + h // 2)
    wait_list(session, popup, 3, "list-pointer-on-4")

    session.key("Escape")
    e2e.wait_for(lambda: popup_window not in program.windows(), 10, "Escape to close the list")
    code = program.close()
    if code != 0:
        raise AssertionError(f"draw ended with exit code {code}: {program.log_tail()}")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "count_list"))
