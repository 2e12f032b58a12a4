#!/usr/bin/python3
"""The Windows icon holds every size Windows asks for at 100 to 200 % scale,
each with 32 bits a pixel, and the 256-pixel image.   icon_test.py ICO"""
import struct
import sys

data = open(sys.argv[1], "rb").read()
reserved, kind, count = struct.unpack("<HHH", data[:6])
if reserved != 0 or kind != 1:
    sys.exit("FAIL: not an icon file")
found = {}
for i in range(count):
    width, height, _, _, _, bits, size, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
    width, height = width or 256, height or 256
    image = data[offset:offset + size]
    if image[:4] == b"\x89PNG":
        bits = 32 if image[25] == 6 else 0  # colour type 6: RGBA, 8 bits a channel
    else:
        bits = struct.unpack("<H", image[14:16])[0]  # the bitmap header's own count
    found[width] = (height, bits)
wanted = [16, 20, 24, 32, 40, 48, 64, 256]
problems = [f"{s} px: {found.get(s)}" for s in wanted if found.get(s) != (s, 32)]
if problems:
    sys.exit("FAIL: " + "; ".join(problems) + f" (found {sorted(found)})")
print("icon: " + ", ".join(f"{s} px" for s in wanted) + ", all 32 bits a pixel")
