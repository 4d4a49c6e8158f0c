#!/usr/bin/env python3
"""Draws Tarvik's icon and bitmaps (standard library only).

tarvik.ico  program icon 128: 32x32 and 16x16, 32-bit colour with mask
notice.bmp  bitmap 133: 128x34, 16 colours (a 2280-byte picture)
logo.bmp    bitmap 146: 512x385, 16 colours, the start-up logo
"""
import struct
from pathlib import Path

# 16-colour palette (B, G, R order is applied when writing).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, GREY, SILVER, BLUE, CYAN, WHITE, YELLOW = 0, 4, 8, 7, 12, 14, 15, 11

# A 5x7 block font for the few letters the pictures spell.
GLYPHS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    " ": ["....."] * 7,
}


class Canvas:
    def __init__(self, width, height, colour):
        self.width, self.height = width, height
        self.pixels = [[colour] * width for _ in range(height)]

    def rect(self, x, y, w, h, colour):
        for yy in range(max(0, y), min(self.height, y + h)):
            row = self.pixels[yy]
            for xx in range(max(0, x), min(self.width, x + w)):
                row[xx] = colour

    def frame(self, x, y, w, h, colour, thickness=1):
        self.rect(x, y, w, thickness, colour)
        self.rect(x, y + h - thickness, w, thickness, colour)
        self.rect(x, y, thickness, h, colour)
        self.rect(x + w - thickness, y, thickness, h, colour)

    def text(self, x, y, words, scale, colour):
        for ch in words:
            for gy, line in enumerate(GLYPHS[ch]):
                for gx, bit in enumerate(line):
                    if bit == "#":
                        self.rect(x + gx * scale, y + gy * scale, scale, scale, colour)
            x += 6 * scale

    def chip(self, x, y, w, h, pins):
        """A flash chip seen from above: body, notch and pins on two sides."""
        self.rect(x, y, w, h, BLACK)
        self.frame(x, y, w, h, GREY)
        self.rect(x + w // 2 - 2, y, 4, 3, GREY)
        step = h // (pins + 1)
        for i in range(1, pins + 1):
            py = y + i * step - 1
            self.rect(x - 4, py, 4, 2, SILVER)
            self.rect(x + w, py, 4, 2, SILVER)


def bmp_4bit(canvas):
    """A 16-colour bottom-up BMP file."""
    row_bytes = ((canvas.width * 4 + 31) // 32) * 4
    data = bytearray()
    for row in reversed(canvas.pixels):
        packed = bytearray()
        for i in range(0, canvas.width, 2):
            hi = row[i]
            lo = row[i + 1] if i + 1 < canvas.width else 0
            packed.append((hi << 4) | lo)
        packed.extend(b"\0" * (row_bytes - len(packed)))
        data += packed
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 4, 0,
                       len(data), 2835, 2835, 16, 16)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return header + info + palette + bytes(data)


def icon_image(size):
    """One icon image: 32-bit BGRA bitmap (double height) plus an AND mask."""
    c = Canvas(size, size, None)
    s = size / 32
    # A flash chip with a yellow arrow: the program writes the BIOS.
    body = [int(v * s) for v in (6, 4, 20, 24)]
    c.rect(*body, NAVY)
    c.frame(*body, BLUE, max(1, int(2 * s)))
    for i in range(4):
        py = int((7 + i * 6) * s)
        c.rect(int(2 * s), py, int(4 * s), max(1, int(2 * s)), SILVER)
        c.rect(int(26 * s), py, int(4 * s), max(1, int(2 * s)), SILVER)
    c.rect(int(14 * s), int(8 * s), max(1, int(4 * s)), int(12 * s), YELLOW)
    c.rect(int(10 * s), int(18 * s), int(12 * s), max(1, int(3 * s)), YELLOW)
    c.rect(int(12 * s), int(21 * s), int(8 * s), max(1, int(2 * s)), YELLOW)
    c.rect(int(14 * s), int(23 * s), int(4 * s), max(1, int(2 * s)), YELLOW)
    pixels = bytearray()
    mask = bytearray()
    mask_row = ((size + 31) // 32) * 4
    for row in reversed(c.pixels):
        bits = bytearray(mask_row)
        for x, colour in enumerate(row):
            if colour is None:
                pixels += b"\0\0\0\0"
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                r, g, b = PALETTE[colour]
                pixels += struct.pack("<BBBB", b, g, r, 255)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                       len(pixels) + len(mask), 0, 0, 0, 0)
    return info + bytes(pixels) + bytes(mask)


def ico(sizes):
    images = [icon_image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def notice():
    c = Canvas(128, 34, SILVER)
    c.frame(0, 0, 128, 34, GREY)
    c.chip(8, 5, 22, 24, 4)
    c.rect(16, 11, 6, 12, YELLOW)
    c.text(40, 10, "TARVIK", 2, NAVY)
    c.rect(40, 27, 70, 2, BLUE)
    return bmp_4bit(c)


def logo():
    c = Canvas(512, 385, NAVY)
    for i, colour in enumerate((BLUE, CYAN, WHITE)):
        c.rect(0, 300 + i * 8, 512, 4, colour)
    c.chip(60, 70, 120, 150, 8)
    c.rect(108, 100, 24, 70, YELLOW)
    c.rect(90, 165, 60, 12, YELLOW)
    c.rect(100, 177, 40, 10, YELLOW)
    c.rect(112, 187, 16, 8, YELLOW)
    c.text(220, 90, "TARVIK", 7, WHITE)
    c.text(222, 170, "BIOS", 4, CYAN)
    c.frame(4, 4, 504, 377, CYAN, 2)
    return bmp_4bit(c)


def main():
    here = Path(__file__).resolve().parent
    (here / "tarvik.ico").write_bytes(ico([32, 16]))
    (here / "notice.bmp").write_bytes(notice())
    (here / "logo.bmp").write_bytes(logo())


if __name__ == "__main__":
    main()
