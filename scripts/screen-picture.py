#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws the first screen of listen, as a real run shows it, into a PNG.

listen runs on the demo sounds in an 80x25 pseudo-terminal of tmux; the
screen tmux holds (its characters, code page 437 as Unicode, and their
colours) is drawn cell by cell in the PC's 16 colours, so the picture stays
true as the program changes. Needs tmux, python3-pil and fonts-dejavu-core
(scripts/install-deps.sh picture).

    scripts/screen-picture.py [--build build] [--out docs/first-screen.png]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageDraw, ImageFont

COLUMNS, ROWS = 80, 25
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
# The PC's text palette, in the order of the terminal's colour numbers
# (black, red, green, yellow, blue, magenta, cyan, white), dim then bright.
PALETTE = [
    (0x00, 0x00, 0x00), (0xAA, 0x00, 0x00), (0x00, 0xAA, 0x00), (0xAA, 0x55, 0x00),
    (0x00, 0x00, 0xAA), (0xAA, 0x00, 0xAA), (0x00, 0xAA, 0xAA), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0xFF, 0x55, 0x55), (0x55, 0xFF, 0x55), (0xFF, 0xFF, 0x55),
    (0x55, 0x55, 0xFF), (0xFF, 0x55, 0xFF), (0x55, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
DEFAULT_FG, DEFAULT_BG = 7, 0


def colour(index):
    """A colour of the terminal's 256 as RGB: the PC's first, then xterm's."""
    if index < 16:
        return PALETTE[index]
    if index < 232:
        index -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return (steps[index // 36], steps[index // 6 % 6], steps[index % 6])
    grey = 8 + 10 * (index - 232)
    return (grey, grey, grey)


def apply_sgr(params, state):
    """Changes state (fg, bg as RGB, reverse) by one SGR sequence."""
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg=colour(DEFAULT_FG), bg=colour(DEFAULT_BG), reverse=False, bold=False)
        elif c == 1:
            state["bold"] = True
        elif c == 22:
            state["bold"] = False
        elif c == 7:
            state["reverse"] = True
        elif c == 27:
            state["reverse"] = False
        elif 30 <= c <= 37:
            state["fg"] = colour(c - 30)
        elif 90 <= c <= 97:
            state["fg"] = colour(c - 90 + 8)
        elif 40 <= c <= 47:
            state["bg"] = colour(c - 40)
        elif 100 <= c <= 107:
            state["bg"] = colour(c - 100 + 8)
        elif c == 39:
            state["fg"] = colour(DEFAULT_FG)
        elif c == 49:
            state["bg"] = colour(DEFAULT_BG)
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            state["fg" if c == 38 else "bg"] = colour(codes[i + 2])
            i += 2
        elif c in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
            state["fg" if c == 38 else "bg"] = tuple(codes[i + 2:i + 5])
            i += 4
        i += 1


def parse_screen(text):
    """tmux's capture with escapes as rows of (character, fg, bg) cells."""
    state = {"fg": colour(DEFAULT_FG), "bg": colour(DEFAULT_BG), "reverse": False, "bold": False}
    blank = lambda: (" ", colour(DEFAULT_FG), colour(DEFAULT_BG))
    rows = []
    for line in text.split("\n")[:ROWS]:
        row = []
        for piece in re.split(r"(\x1b\[[0-9;]*[A-Za-z])", line):
            if piece.startswith("\x1b["):
                if piece.endswith("m"):
                    apply_sgr(piece[2:-1], state)
                continue
            for ch in piece:
                fg, bg = state["fg"], state["bg"]
                if state["reverse"]:
                    fg, bg = bg, fg
                row.append((ch, fg, bg))
        row = row[:COLUMNS] + [blank() for _ in range(COLUMNS - len(row))]
        rows.append(row)
    rows += [[blank() for _ in range(COLUMNS)] for _ in range(ROWS - len(rows))]
    return rows


# Block characters filled as the PC's character set fills its cells, so that
# neighbouring cells meet without the font's gaps: (x0, y0, x1, y1) in
# fractions of the cell, or a shade's share of lit pixels.
BLOCKS = {"█": (0, 0, 1, 1), "▀": (0, 0, 1, 0.5), "▄": (0, 0.5, 1, 1), "▌": (0, 0, 0.5, 1), "▐": (0.5, 0, 1, 1)}
SHADES = {"░": 4, "▒": 2, "▓": 4}


def draw_cell(draw, font, x, y, w, h, cell):
    ch, fg, bg = cell
    draw.rectangle([x, y, x + w - 1, y + h - 1], fill=bg)
    if ch in BLOCKS:
        x0, y0, x1, y1 = BLOCKS[ch]
        draw.rectangle([x + x0 * w, y + y0 * h, x + x1 * w - 1, y + y1 * h - 1], fill=fg)
    elif ch in SHADES:
        step = SHADES[ch]
        for py in range(h):
            for px in range(w):
                lit = (px + 2 * py) % step == 0
                if ch == "▓":
                    lit = not lit
                if lit:
                    draw.point((x + px, y + py), fill=fg)
    elif ch != " ":
        draw.text((x, y), ch, font=font, fill=fg)


def render(rows, path):
    font = ImageFont.truetype(FONT, 15)
    ascent, descent = font.getmetrics()
    w, h = round(font.getlength("M")), ascent + descent
    image = Image.new("RGB", (COLUMNS * w, ROWS * h), colour(DEFAULT_BG))
    draw = ImageDraw.Draw(image)
    for r, row in enumerate(rows):
        for c, cell in enumerate(row):
            draw_cell(draw, font, c * w, r * h, w, h, cell)
    image.save(path, optimize=True)


def capture(build):
    """The screen of listen on the demo sounds, once they are listed."""
    work = tempfile.mkdtemp(prefix="quavox-picture.")
    server = "quavox-picture-%d" % os.getpid()
    tmux = ["tmux", "-L", server, "-f", "/dev/null"]
    try:
        shutil.copytree(os.path.join(build, "samples", "sounds"), os.path.join(work, "C", "SOUNDS"))
        os.mkdir(os.path.join(work, "state"))
        listen = os.path.abspath(os.path.join(build, "bin", "listen"))
        env = ["QUAVOX_DRIVE_C=" + os.path.join(work, "C"), "QUAVOX_AUDIO=none",
               "QUAVOX_STATE=" + os.path.join(work, "state")]
        command = ["new-session", "-d", "-x", str(COLUMNS), "-y", str(ROWS)]
        for e in env:
            command += ["-e", e]
        # No status row, so the pane is the whole 80x25 window.
        config = os.path.join(work, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g status off\n")
        tmux[tmux.index("/dev/null")] = config
        subprocess.run(tmux + command + [listen + " 'C:\\SOUNDS'; sleep 60"], check=True)
        deadline = time.time() + 15
        while time.time() < deadline:
            time.sleep(0.3)
            text = subprocess.run(tmux + ["capture-pane", "-p", "-e", "-N"], check=True,
                                  capture_output=True, text=True).stdout
            if "Volume:" in text and "sound files," in text:
                time.sleep(0.5)  # the last frame
                return subprocess.run(tmux + ["capture-pane", "-p", "-e", "-N"], check=True,
                                      capture_output=True, text=True).stdout
        sys.exit("screen-picture.py: listen did not show the demo sounds within 15 seconds:\n" + text)
    finally:
        subprocess.run(tmux + ["send-keys", "Escape"], capture_output=True)
        subprocess.run(tmux + ["kill-server"], capture_output=True)
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--out", default="docs/first-screen.png")
    args = parser.parse_args()
    render(parse_screen(capture(args.build)), args.out)
    print(args.out)


if __name__ == "__main__":
    main()
