#!/usr/bin/env python3
"""Both programs show the icon that the build painted.

Each program's window carries the icon in its _NET_WM_ICON property, which task bars and window
switchers read: read with xprop, it holds a 128 x 128 entry whose pixels are those of the built
icon (read with ImageMagick's convert), alpha included. Both programs then end with exit code 0.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

SIZE = 128


def built_icon():
    """The built icon's pixels as (alpha, red, green, blue), row by row."""
    path = e2e.env_path("E2E_PROGRAM_ICON")
    data = e2e.run(["convert", f"png:{path}", "-depth", "8", "rgba:-"]).stdout
    if len(data) != SIZE * SIZE * 4:
        raise AssertionError(f"the built icon has {len(data)} bytes of pixels, not {SIZE}x{SIZE}")
    return [(data[i + 3], data[i], data[i + 1], data[i + 2]) for i in range(0, len(data), 4)]


def window_icons(session, wid):
    """The entries of a window's _NET_WM_ICON: {(width, height): [(a, r, g, b), ...]}."""
    out = e2e.run(["xprop", "-id", str(wid), "-notype", "-f", "_NET_WM_ICON", "32c", "=$0+\n",
                   "_NET_WM_ICON"], env=session.xenv()).stdout.decode()
    name, _, values = out.strip().partition("=")
    if name != "_NET_WM_ICON" or not values or not values[0].isdigit():
        raise AssertionError(f"window {wid} has no icon: {out[:200]!r}")
    numbers = [int(v) for v in values.split(",")]
    icons, i = {}, 0
    while i + 2 <= len(numbers):
        width, height = numbers[i], numbers[i + 1]
        pixels = numbers[i + 2:i + 2 + width * height]
        if len(pixels) != width * height:
            raise AssertionError(f"a {width}x{height} entry cut short: {len(pixels)} pixels")
        icons[(width, height)] = [(p >> 24, (p >> 16) & 255, (p >> 8) & 255, p & 255)
                                  for p in pixels]
        i += 2 + width * height
    return icons


def premultiplied(pixel):
    a, r, g, b = pixel
    return tuple(c * a / 255 for c in (r, g, b))


def check_icon(session, program, expected):
    icons = window_icons(session, program.window)
    if (SIZE, SIZE) not in icons:
        raise AssertionError(f"{program.name}: no {SIZE}x{SIZE} icon, only {sorted(icons)}")
    shown = icons[(SIZE, SIZE)]
    # Qt keeps the picture premultiplied on the way; colours under partial alpha may round.
    for i, (got, want) in enumerate(zip(shown, expected)):
        if got[0] != want[0] or any(abs(x - y) > 1.01 for x, y in
                                    zip(premultiplied(got), premultiplied(want))):
            raise AssertionError(f"{program.name}: icon pixel ({i % SIZE}, {i // SIZE}) is "
                                 f"ARGB {got}, the built icon's is {want}")
    print(f"{program.name}: icon entries {sorted(icons)}, {SIZE}x{SIZE} matches the built icon")


def test(session):
    expected = built_icon()
    folder = session.folder()
    e2e.write_folder_files(folder, {e2e.COMPANY: "年会", e2e.COUNT: "30"})
    draw = session.start(folder, "draw")
    draw.wait_window(e2e.DRAW_SIZE)
    setup = session.start(folder, "drawsetup")
    setup.wait_window()
    session.screenshot("both-programs")
    for program in (draw, setup):
        check_icon(session, program, expected)
    for program in (draw, setup):
        code = program.close()
        if code != 0:
            raise AssertionError(f"{program.name} ended with exit code {code}: "
                                 f"{program.log_tail()}")


if __name__ == "__main__":
    sys.exit(e2e.main(test, "program_icon"))
