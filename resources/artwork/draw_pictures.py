#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws Tavlin's pictures into the resources folder.

Each picture is stored as its image over its mask (upper half the image, lower half the mask:
black opaque, white transparent), as PNG data under the .pct names the program loads.
The desktop icons are SVGs drawn by hand under icons/hicolor/scalable (the application's under
apps, its documents' under mimetypes); their PNG sizes, and the About box's picture of the
application icon, are rendered from them with rsvg-convert (Debian package librsvg2-bin).
Everything else uses only the Python standard library:

    python3 resources/artwork/draw_pictures.py
"""
import math
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)


# ---------------------------------------------------------------- PNG output

def write_png(path, width, height, rows, colour_type=2):
    """rows: list of bytes, each width*3 RGB bytes (colour type 2) or width*4 RGBA (type 6)."""
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def read_png(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat = 8, b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour_type, interlace) == (8, 6, 0), (path, depth, colour_type, interlace)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, previous = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = previous[x]
            c = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


# ---------------------------------------------------------------- shapes (inside tests)

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in < (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def rrect(x0, y0, x1, y1, r=0.0):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        dx = max(x0 + r - x, 0.0, x - (x1 - r))
        dy = max(y0 + r - y, 0.0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    return inside


def segment(ax, ay, bx, by, width):
    """A stroke with round caps."""
    half = width / 2.0
    vx, vy = bx - ax, by - ay
    length2 = vx * vx + vy * vy

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / length2))
        px, py = ax + t * vx - x, ay + t * vy - y
        return px * px + py * py <= half * half
    return inside


def polyline(points, width):
    parts = [segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]
    return lambda x, y: any(p(x, y) for p in parts)


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
            if (y1 > y) != (y2 > y):
                if x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                    hit = not hit
        return hit
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def shifted(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


# ---------------------------------------------------------------- paints

def solid(rgb):
    return lambda x, y: rgb


def vgrad(y0, c0, y1, c1):
    def paint(x, y):
        t = max(0.0, min(1.0, (y - y0) / float(y1 - y0)))
        return tuple(c0[i] + (c1[i] - c0[i]) * t for i in range(3))
    return paint


def radial(cx, cy, r, c0, c1):
    def paint(x, y):
        t = max(0.0, min(1.0, math.hypot(x - cx, y - cy) / r))
        return tuple(c0[i] + (c1[i] - c0[i]) * t for i in range(3))
    return paint


# ---------------------------------------------------------------- rendering

def render(size, layers, samples=6):
    """layers: (shape, paint, opacity) painted in order. Returns (rgb rows, alpha rows)."""
    offsets = [(i + 0.5) / samples for i in range(samples)]
    total = float(samples * samples)
    image, alpha = [], []
    for py in range(size):
        rgb_row, a_row = bytearray(), bytearray()
        for px in range(size):
            pr = pg = pb = 0.0  # premultiplied colour
            pa = 0.0
            for shape, paint, opacity in layers:
                hits = 0
                for oy in offsets:
                    for ox in offsets:
                        if shape(px + ox, py + oy):
                            hits += 1
                if not hits:
                    continue
                c = hits / total * opacity
                r, g, b = paint(px + 0.5, py + 0.5)
                pr = r * c + pr * (1 - c)
                pg = g * c + pg * (1 - c)
                pb = b * c + pb * (1 - c)
                pa = c + pa * (1 - c)
            if pa <= 0.0:
                rgb_row += bytes((255, 255, 255))
                a_row.append(0)
            else:
                rgb_row += bytes(max(0, min(255, int(round(v / pa)))) for v in (pr, pg, pb))
                a_row.append(max(0, min(255, int(round(pa * 255)))))
        image.append(rgb_row)
        alpha.append(a_row)
    return image, alpha


def save_picture(name, size, layers, samples=6):
    image, alpha = render(size, layers, samples)
    mask = [bytes(v for a in row for v in (255 - a,) * 3) for row in alpha]
    write_png(os.path.join(OUT, name), size, size * 2, image + mask)
    print("wrote", name, "%dx%d" % (size, size * 2))


SHADOW = (0, 0, 0)


def with_shadow(shape, paint, outline=None, outline_width=1.0, shadow=0.22):
    """A shape with a soft offset shadow and an optional darker rim."""
    layers = [(shifted(shape, 0, 1.2), solid(SHADOW), shadow)]
    if outline:
        layers.append((shape, solid(outline), 1.0))
        layers.append((inset(shape, outline_width), paint, 1.0))
    else:
        layers.append((shape, paint, 1.0))
    return layers


def inset(shape, d):
    """Points at least d inside the shape (tested on a few neighbours)."""
    ring_pts = [(math.cos(a) * d, math.sin(a) * d) for a in [k * math.pi / 4 for k in range(8)]]
    return lambda x, y: shape(x, y) and all(shape(x + dx, y + dy) for dx, dy in ring_pts)


# ---------------------------------------------------------------- the pictures

def page(x0, y0, x1, y1, fold):
    return polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)])


def new_item_pic():
    body = page(6, 2.5, 25, 29.5, 7)
    # Pure white paper stays white in the pressed look, like the printer's paper.
    layers = with_shadow(body, solid((255, 255, 255)), outline=(120, 126, 136))
    # folded corner
    layers.append((polygon([(18, 2.5), (25, 9.5), (18, 9.5)]), solid((206, 210, 218)), 1.0))
    layers.append((polyline([(18, 3), (18, 9.5), (24.5, 9.5)], 1.0), solid((120, 126, 136)), 1.0))
    # text lines
    for y in (13, 17, 21):
        layers.append((segment(9.5, y, 20.5 if y != 21 else 15, y, 1.3), solid((172, 180, 192)), 1.0))
    # green plus badge
    badge = circle(23, 23, 7.5)
    layers += with_shadow(badge, radial(21, 20, 9, (120, 212, 96), (38, 140, 40)), outline=(28, 108, 30))
    layers.append((union(rrect(19, 21.9, 27, 24.1, 0.6), rrect(21.9, 19, 24.1, 27, 0.6)), solid((255, 255, 255)), 1.0))
    return layers


def info_icon():
    disc = circle(16, 16, 13.5)
    layers = with_shadow(disc, radial(12, 9, 20, (112, 170, 240), (28, 86, 190)), outline=(20, 66, 150))
    layers.append((circle(16, 9.6, 2.5), solid((255, 255, 255)), 1.0))
    stem = union(rrect(14.1, 13.5, 17.9, 23.8, 0.5), rrect(12.5, 13.5, 17.9, 15.3, 0.5), rrect(12.5, 22.2, 19.5, 24.2, 0.5))
    layers.append((stem, solid((255, 255, 255)), 1.0))
    return layers


def remove_icon():
    disc = circle(16, 16, 13.5)
    layers = with_shadow(disc, radial(12, 9, 20, (246, 116, 100), (190, 32, 24)), outline=(146, 22, 16))
    layers.append((rrect(8.5, 14.2, 23.5, 17.8, 1.2), solid((255, 255, 255)), 1.0))
    return layers


def tag(points, hole, paint, rim):
    shape = minus(polygon(points), circle(hole[0], hole[1], 1.9))
    return with_shadow(shape, paint, outline=rim)


def labels_icon():
    def rotated(cx, cy, angle, pts):
        c, s = math.cos(angle), math.sin(angle)
        return [(cx + x * c - y * s, cy + x * s + y * c) for x, y in pts]

    outline_pts = [(-12, -5.5), (6, -5.5), (12, 0), (6, 5.5), (-12, 5.5)]
    back = rotated(15, 12, math.radians(-28), outline_pts)
    front = rotated(16, 20, math.radians(-28), outline_pts)
    back_hole = rotated(15, 12, math.radians(-28), [(6.2, 0)])[0]
    front_hole = rotated(16, 20, math.radians(-28), [(6.2, 0)])[0]
    layers = tag(back, back_hole, vgrad(2, (130, 196, 250), 22, (52, 128, 220)), (30, 84, 160))
    layers += tag(front, front_hole, vgrad(10, (255, 214, 110), 30, (238, 150, 20)), (176, 104, 10))
    # the string through the front tag's hole
    layers.append((ring(front_hole[0], front_hole[1], 2.6, 1.9), solid((150, 92, 10)), 1.0))
    return layers


def print_pic():
    paper_top = rrect(9, 2.5, 23, 13, 0.5)
    layers = with_shadow(paper_top, solid((255, 255, 255)), outline=(128, 132, 140))
    body = rrect(2.5, 10.5, 29.5, 24.5, 3)
    layers += with_shadow(body, vgrad(10, (226, 229, 234), 25, (150, 156, 166)), outline=(84, 90, 100))
    layers.append((rrect(6, 17, 26, 19.2, 1), solid((60, 64, 72)), 1.0))  # paper slot
    layers.append((circle(25.5, 13.8, 1.2), solid((70, 200, 80)), 1.0))  # power light
    paper_out = page(9, 18.5, 23, 30, 0)
    layers += with_shadow(paper_out, solid((255, 255, 255)), outline=(128, 132, 140), shadow=0.12)
    for y in (22.5, 25.5):
        layers.append((segment(11.5, y, 20.5, y, 1.2), solid((160, 168, 180)), 1.0))
    return layers


# The desktop icons' SVGs (hicolor scalable) and the names of their PNG sizes.
ICONS = (("apps", "tavlin"), ("mimetypes", "application-x-tavlin"))
# Desktop icon sizes (the freedesktop hicolor theme).
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def svg_path(context, name):
    return os.path.join(OUT, "icons", "hicolor", "scalable", context, name + ".svg")


def render_svg(path, size, out):
    subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size),
                    "--keep-aspect-ratio", "--output", out, path], check=True)


def save_icons():
    for size in ICON_SIZES:
        for context, name in ICONS:
            folder = os.path.join(OUT, "icons", "hicolor", "%dx%d" % (size, size), context)
            os.makedirs(folder, exist_ok=True)
            render_svg(svg_path(context, name), size, os.path.join(folder, name + ".png"))
        print("wrote icons %dx%d" % (size, size))


def save_icon_picture(name, size):
    """The application icon's SVG as a picture over its mask (the About box's)."""
    with tempfile.TemporaryDirectory() as folder:
        png = os.path.join(folder, "icon.png")
        render_svg(svg_path("apps", "tavlin"), size, png)
        width, height, rows = read_png(png)
    image, mask = [], []
    for row in rows:
        rgb, m = bytearray(), bytearray()
        for x in range(width):
            r, g, b, a = row[4 * x:4 * x + 4]
            rgb += bytes((r, g, b)) if a else bytes((255, 255, 255))
            m += bytes((255 - a,) * 3)
        image.append(rgb)
        mask.append(m)
    write_png(os.path.join(OUT, name), width, height * 2, image + mask)
    print("wrote", name, "%dx%d" % (width, height * 2))


def main():
    save_picture("newItemPic.pct", 32, new_item_pic())
    save_picture("infoIcon.pct", 32, info_icon())
    save_picture("removeIcon.pct", 32, remove_icon())
    save_picture("labelsIcon.pct", 32, labels_icon())
    save_picture("printPic.pct", 32, print_pic())
    save_icon_picture("iconPic.pct", 128)
    save_icons()


if __name__ == "__main__":
    main()
