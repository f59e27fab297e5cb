#!/usr/bin/env python3
"""Draws the mahjong table's pictures: every tile face, back and side in
each size and direction the table uses, the table cloth, dice, clock, wind
and dealer marks, buttons, bars and seat plates, for three skins and the
common folder. Everything is drawn here from shapes and a CJK font.

usage: table_art.py OUTPUT_DIR FONT_FILE STAGING_DIR
Writes OUTPUT_DIR/skins/<skin>/... and OUTPUT_DIR/skins/Common/..., the
framework's own skin OUTPUT_DIR/skins/skin1/ (each skin's skin.ini names
the pictures the framework asks for), and the
pictures that go into the engine's own .pps format as PNG files with alpha
under STAGING_DIR/<skin>/ and STAGING_DIR/Common/ (pps_pack packs them).
"""

import math
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFont

MAGENTA = (255, 0, 255)  # no-colour value: pictures fill their cells
CLEAR = (0, 0, 0, 0)  # a see-through ground, kept by PNG's alpha
DICE_KEY = (0, 0, 255)   # the dice strips' transparent colour (0xFF0000 as COLORREF)

CELLS = 47               # face cells in a strip; cell 46 is the unknown face
MASTER = (216, 308)      # faces are drawn large and scaled down

SKINS = {
    # name: cloth, cloth pattern, tile back, back pattern, edge
    "Classic": dict(title="经典", cloth=(18, 96, 58), pattern=(24, 112, 68),
                    back=(26, 120, 74), back_mark=(210, 190, 120), edge=(236, 214, 150)),
    "Jade": dict(title="翡翠", cloth=(22, 78, 96), pattern=(30, 92, 112),
                 back=(40, 150, 120), back_mark=(230, 240, 220), edge=(214, 232, 210)),
    "Night": dict(title="夜色", cloth=(34, 36, 72), pattern=(44, 48, 90),
                  back=(150, 40, 46), back_mark=(240, 210, 120), edge=(240, 220, 190)),
}

IVORY = (250, 246, 232)
INK = (20, 20, 20)
RED = (196, 30, 36)
GREEN = (22, 128, 62)
BLUE = (28, 64, 156)

NUMERALS = "一二三四五六七八九"
WINDS = "东南西北"
FLOWERS = "梅兰竹菊春夏秋冬"
SEASONS = "琴棋书画"


class Fonts:
    def __init__(self, path):
        self.path = path
        self.cache = {}

    def get(self, size):
        if size not in self.cache:
            self.cache[size] = ImageFont.truetype(self.path, size)
        return self.cache[size]


def centred_text(draw, box, text, font, fill):
    left, top, right, bottom = draw.textbbox((0, 0), text, font=font)
    x = box[0] + (box[2] - box[0] - (right - left)) / 2 - left
    y = box[1] + (box[3] - box[1] - (bottom - top)) / 2 - top
    draw.text((x, y), text, font=font, fill=fill)


# --- Faces ---------------------------------------------------------------

PIP_LAYOUTS = {
    1: [(0.5, 0.5)],
    2: [(0.5, 0.27), (0.5, 0.73)],
    3: [(0.25, 0.2), (0.5, 0.5), (0.75, 0.8)],
    4: [(0.3, 0.27), (0.7, 0.27), (0.3, 0.73), (0.7, 0.73)],
    5: [(0.28, 0.22), (0.72, 0.22), (0.5, 0.5), (0.28, 0.78), (0.72, 0.78)],
    6: [(0.3, 0.2), (0.7, 0.2), (0.3, 0.5), (0.7, 0.5), (0.3, 0.8), (0.7, 0.8)],
    7: [(0.22, 0.15), (0.5, 0.25), (0.78, 0.35), (0.3, 0.6), (0.7, 0.6), (0.3, 0.85), (0.7, 0.85)],
    8: [(0.3, 0.14), (0.7, 0.14), (0.3, 0.38), (0.7, 0.38), (0.3, 0.62), (0.7, 0.62), (0.3, 0.86),
        (0.7, 0.86)],
    9: [(x, y) for y in (0.17, 0.5, 0.83) for x in (0.22, 0.5, 0.78)],
}


def draw_circles(draw, box, n):
    w, h = box[2] - box[0], box[3] - box[1]
    r = {1: 0.36, 2: 0.2, 3: 0.16}.get(n, 0.14 if n < 7 else 0.12) * w
    colours = [BLUE, GREEN, RED]
    for i, (fx, fy) in enumerate(PIP_LAYOUTS[n]):
        cx, cy = box[0] + fx * w, box[1] + fy * h
        c = colours[i % 3] if n > 1 else RED
        draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=c)
        draw.ellipse((cx - r * 0.6, cy - r * 0.6, cx + r * 0.6, cy + r * 0.6), fill=IVORY)
        draw.ellipse((cx - r * 0.3, cy - r * 0.3, cx + r * 0.3, cy + r * 0.3), fill=c)


def draw_bamboo(draw, box, n):
    w, h = box[2] - box[0], box[3] - box[1]
    if n == 1:
        # A single tall stalk with leaves.
        cx = box[0] + w / 2
        draw.rounded_rectangle((cx - w * 0.1, box[1] + h * 0.08, cx + w * 0.1, box[3] - h * 0.08),
                               radius=w * 0.05, fill=GREEN)
        for fy in (0.3, 0.5, 0.7):
            y = box[1] + fy * h
            draw.polygon([(cx, y), (cx + w * 0.35, y - h * 0.12), (cx + w * 0.1, y + h * 0.02)], fill=GREEN)
            draw.polygon([(cx, y), (cx - w * 0.35, y - h * 0.12), (cx - w * 0.1, y + h * 0.02)], fill=GREEN)
        return
    sw, sh = w * 0.11, h * (0.36 if n > 3 else 0.4)
    for i, (fx, fy) in enumerate(PIP_LAYOUTS[n]):
        cx, cy = box[0] + fx * w, box[1] + fy * h
        sh_i = sh * (0.7 if n >= 7 else 1.0)
        colour = RED if (n in (5, 7, 9) and i == len(PIP_LAYOUTS[n]) // 2) else GREEN
        draw.rounded_rectangle((cx - sw / 2, cy - sh_i / 2, cx + sw / 2, cy + sh_i / 2), radius=sw / 2, fill=colour)
        draw.line((cx - sw / 2, cy, cx + sw / 2, cy), fill=IVORY, width=max(2, int(sw / 5)))


def draw_face(fonts, cell):
    """One tile face, MASTER-sized, for an image cell 0-46."""
    img = Image.new("RGB", MASTER, IVORY)
    d = ImageDraw.Draw(img)
    w, h = MASTER
    box = (w * 0.1, h * 0.08, w * 0.9, h * 0.92)
    if cell < 9:
        centred_text(d, (0, h * 0.04, w, h * 0.5), NUMERALS[cell], fonts.get(int(h * 0.36)), INK)
        centred_text(d, (0, h * 0.46, w, h * 0.96), "万", fonts.get(int(h * 0.4)), RED)
    elif cell < 18:
        draw_circles(d, box, cell - 8)
    elif cell < 27:
        draw_bamboo(d, box, cell - 17)
    elif cell < 31:
        centred_text(d, (0, 0, w, h), WINDS[cell - 27], fonts.get(int(h * 0.62)), BLUE)
    elif cell == 31:
        centred_text(d, (0, 0, w, h), "中", fonts.get(int(h * 0.66)), RED)
    elif cell == 32:
        centred_text(d, (0, 0, w, h), "发", fonts.get(int(h * 0.66)), GREEN)
    elif cell == 33:
        d.rectangle((w * 0.18, h * 0.16, w * 0.82, h * 0.84), outline=BLUE, width=int(w * 0.06))
        d.rectangle((w * 0.3, h * 0.26, w * 0.7, h * 0.74), outline=BLUE, width=int(w * 0.03))
    elif cell < 42:
        centred_text(d, (0, 0, w, h * 0.7), FLOWERS[cell - 34], fonts.get(int(h * 0.5)), GREEN)
        centred_text(d, (0, h * 0.62, w, h), str(cell - 33), fonts.get(int(h * 0.22)), RED)
    elif cell < 46:
        centred_text(d, (0, 0, w, h * 0.7), SEASONS[cell - 42], fonts.get(int(h * 0.5)), BLUE)
        centred_text(d, (0, h * 0.62, w, h), str(cell - 41), fonts.get(int(h * 0.22)), RED)
    else:
        centred_text(d, (0, 0, w, h), "?", fonts.get(int(h * 0.6)), (150, 150, 150))
    return img


def faces(fonts):
    return [draw_face(fonts, c) for c in range(CELLS)]


def skin_faces(face_list, skin):
    """The faces a skin's tiles show: a tile whose face the client does not
    know (a watched hand) shows its back, as a player would see it."""
    return face_list[:-1] + [back_face(skin, MASTER)]


# --- Tiles of each size ----------------------------------------------------

def shade(colour, f):
    return tuple(max(0, min(255, int(v * f))) for v in colour)


def framed(face, size, skin, edge_below=0, edge_side=0, border=1):
    """A tile picture of `size`: the face scaled into the upper-left part and
    the tile's thickness drawn below (edge_below) or right (edge_side)."""
    w, h = size
    img = Image.new("RGB", size, shade(skin["back"], 0.7))
    d = ImageDraw.Draw(img)
    fw, fh = w - edge_side, h - edge_below
    d.rectangle((0, 0, w - 1, h - 1), fill=skin["edge"])
    if edge_below:
        d.rectangle((0, fh, w - 1, h - 1), fill=skin["back"])
        d.line((0, fh, w - 1, fh), fill=shade(skin["edge"], 0.75))
    if edge_side:
        d.rectangle((fw, 0, w - 1, h - 1), fill=skin["back"])
        d.line((fw, 0, fw, h - 1), fill=shade(skin["edge"], 0.75))
    inner = face.resize((max(1, fw - 2 * border), max(1, fh - 2 * border)), Image.LANCZOS)
    img.paste(inner, (border, border))
    d.rectangle((0, 0, w - 1, h - 1), outline=shade(skin["back"], 0.45))
    return img


def strip(cells):
    w, h = cells[0].size
    out = Image.new(cells[0].mode, (w * len(cells), h), MAGENTA if cells[0].mode == "RGB" else CLEAR)
    for i, c in enumerate(cells):
        out.paste(c, (i * w, 0))
    return out


def back_face(skin, size):
    w, h = size
    img = Image.new("RGB", size, skin["back"])
    d = ImageDraw.Draw(img)
    m = max(2, min(w, h) // 6)
    d.rectangle((m, m, w - 1 - m, h - 1 - m), outline=skin["back_mark"], width=max(1, min(w, h) // 14))
    d.ellipse((w / 2 - m, h / 2 - m, w / 2 + m, h / 2 + m), outline=skin["back_mark"], width=max(1, m // 3))
    d.rectangle((0, 0, w - 1, h - 1), outline=shade(skin["back"], 0.5))
    return img


def laid_strips(fonts_faces, skin):
    """The face-up laid tile strips by the direction the tile's top points."""
    out = {}
    # name: (rotation of the face, face width x height, edge below)
    strips = {
        "mj_middle0.bmp": (-90, (33, 21), 11),  # top points right (view 2)
        "mj_middle1.bmp": (180, (26, 25), 11),  # top points down (view 3)
        "mj_middle2.bmp": (90, (33, 21), 11),   # top points left (view 0)
        "mj_middle3.bmp": (0, (26, 25), 11),    # top points up (view 1)
    }
    for name, (angle, (fw, fh), edge) in strips.items():
        cells = []
        for face in fonts_faces:
            turned = face.rotate(angle, expand=True) if angle else face
            cells.append(framed(turned, (fw, fh + edge), skin, edge_below=edge))
        out[name] = strip(cells)
    return out


def side_tile(skin, size, face_side):
    """A standing tile seen from the side: the back, with its edge toward the
    table centre."""
    w, h = size
    img = back_face(skin, size)
    d = ImageDraw.Draw(img)
    if face_side == "bottom":
        d.rectangle((0, h - 12, w - 1, h - 1), fill=skin["edge"])
    elif face_side == "right":
        d.rectangle((w - 6, 0, w - 1, h - 1), fill=skin["edge"])
    else:
        d.rectangle((0, 0, 5, h - 1), fill=skin["edge"])
    d.rectangle((0, 0, w - 1, h - 1), outline=shade(skin["back"], 0.5))
    return img


def wall_strips(face_list, skin):
    out = {}
    # Wall tiles: 22 x 23 on the left and right walls, 17 x 26 on the top and bottom.
    side_faces = [framed(f.rotate(90, expand=True), (22, 23), skin, edge_below=10) for f in face_list]
    row_faces = [framed(f, (17, 26), skin, edge_below=10) for f in face_list]
    out["mj_small0.bmp"] = strip(side_faces)
    out["mj_small1.bmp"] = strip(row_faces)
    for name, size in (("mj_smallback0.bmp", (22, 23)), ("mj_smallback1.bmp", (17, 26))):
        img = back_face(skin, size)
        ImageDraw.Draw(img).rectangle((0, size[1] - 10, size[0] - 1, size[1] - 1), fill=shade(skin["back"], 0.8))
        out[name] = img
    return out


# --- Table pictures -----------------------------------------------------------

def table_cloth(skin):
    # The part of the picture the table shows, scaled to the table's size;
    # the rings lie where they lie on a 1024 x 768 table, around the
    # middle, inside the wall.
    w, h = 744, 710
    img = Image.new("RGB", (w, h), skin["cloth"])
    d = ImageDraw.Draw(img)
    for y in range(0, h, 8):
        for x in range((y // 8) % 2 * 8, w, 16):
            d.point((x, y), fill=skin["pattern"])
    sx, sy = w / 1024, h / 768
    cx, cy = w / 2, (768 / 2 - 30) * sy
    for r, f in ((250, 1.15), (245, 0.9)):
        d.ellipse((cx - r * sx, cy - r * 0.72 * sy, cx + r * sx, cy + r * 0.72 * sy),
                  outline=shade(skin["cloth"], f), width=3)
    return img


def clock_pictures(fonts, skin):
    face = Image.new("RGB", (65, 65), skin["cloth"])
    d = ImageDraw.Draw(face)
    d.ellipse((1, 1, 63, 63), fill=(250, 240, 210), outline=(90, 60, 30), width=3)
    for i in range(8):
        a = math.pi / 4 * i
        x, y = 32 + 27 * math.cos(a), 32 + 27 * math.sin(a)
        d.ellipse((x - 2, y - 2, x + 2, y + 2), fill=(90, 60, 30))
    # The hand: eight cells of 56 x 56, position p clockwise from the left
    # seat. Each cell is the middle of the face with the hand on it, so that
    # it covers the face without a seam. The two digits stand on the
    # middle, 16 x 17 pixels: the hand is an arrow that starts outside them
    # and stops short of the face's dots, so that it never crosses them.
    inner = face.crop((4, 4, 60, 60))
    hand = Image.new("RGB", (56 * 8, 56), (250, 240, 210))
    hd = ImageDraw.Draw(hand)
    base_radius, tip_radius, half_width = 14, 24, 4
    for p in range(8):
        ox = 56 * p
        hand.paste(inner, (ox, 0))
        a = math.pi + math.pi / 4 * p  # position 0 points left, 2 up, 4 right, 6 down
        along, across = (math.cos(a), math.sin(a)), (-math.sin(a), math.cos(a))
        tip = (ox + 28 + tip_radius * along[0], 28 + tip_radius * along[1])
        base = (ox + 28 + base_radius * along[0], 28 + base_radius * along[1])
        hd.polygon([tip, (base[0] + half_width * across[0], base[1] + half_width * across[1]),
                    (base[0] - half_width * across[0], base[1] - half_width * across[1])], fill=RED)
    # Drawn on the face's colour: the engine shows them without a key. Each
    # digit is drawn bold and large, then brought down to 6 x 12 pixels in
    # the middle of its 8 x 17 cell: a pixel stays clear on both sides, so
    # two side by side never touch.
    ground = (250, 240, 210)
    digits = Image.new("RGB", (80, 17), ground)
    font, stroke = fonts.get(48), 3
    for n in range(10):
        big = Image.new("RGB", (64, 80), ground)
        bd = ImageDraw.Draw(big)
        bd.text((8, 4), str(n), font=font, fill=INK, stroke_width=stroke, stroke_fill=INK)
        ink = ImageChops.difference(big, Image.new("RGB", big.size, ground)).getbbox()
        digits.paste(big.crop(ink).resize((6, 12), Image.LANCZOS), (8 * n + 1, 3))
    return face, hand, digits


def die_face(value, size, roll=0.0, ground=DICE_KEY, share=0.8):
    w, h = size
    img = Image.new("RGB", size, ground)
    d = ImageDraw.Draw(img)
    s = min(w, h) * share
    cx, cy = w / 2, h / 2
    corners = []
    for k in range(4):
        a = math.pi / 4 + math.pi / 2 * k + roll
        corners.append((cx + s / 2 * math.sqrt(2) * math.cos(a), cy + s / 2 * math.sqrt(2) * math.sin(a)))
    d.polygon(corners, fill=(250, 250, 245), outline=(60, 60, 60))
    pips = {1: [(0, 0)], 2: [(-1, -1), (1, 1)], 3: [(-1, -1), (0, 0), (1, 1)],
            4: [(-1, -1), (1, -1), (-1, 1), (1, 1)], 5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)],
            6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)]}[value]
    r = s * (0.12 if value == 1 else 0.08)
    for px, py in pips:
        x0, y0 = px * s * 0.27, py * s * 0.27
        x = cx + x0 * math.cos(roll) - y0 * math.sin(roll)
        y = cy + x0 * math.sin(roll) + y0 * math.cos(roll)
        d.ellipse((x - r, y - r, x + r, y + r), fill=RED if value in (1, 4) else INK)
    return img


def dice_strips():
    out = {}
    for k in range(12):
        value = k % 6 + 1
        frames = []
        for f in range(9):
            shown = value if f == 8 else (value + f) % 6 + 1
            frames.append(die_face(shown, (106, 99), roll=(8 - f) * 0.35))
        out[f"dice{k + 1}.bmp"] = strip(frames)
    return out


def caption_cells(fonts, texts, size, fill, ink, rounded=True):
    cells = []
    for t in texts:
        img = Image.new("RGB", size, fill)
        d = ImageDraw.Draw(img)
        w, h = size
        if rounded:
            d.rounded_rectangle((0, 0, w - 1, h - 1), radius=min(w, h) // 4, fill=shade(fill, 1.2),
                                outline=shade(fill, 0.6), width=2)
        if t:
            centred_text(d, (0, 0, w, h), t, fonts.get(int(min(h, w / max(1, len(t))) * 0.7)), ink)
        cells.append(img)
    return strip(cells)


def recoloured_caption(fonts, text, size, fill):
    """A caption whose text the table recolours while it shows: it replaces
    the pixels of one exact colour, pure red, by a random colour every
    100 ms. So the text is drawn without smoothing (a smoothed edge would
    keep a fringe of red mixed with the ground whatever the colour), and a
    dark outline keeps it readable in a colour close to the ground's."""
    img = caption_cells(fonts, [""], size, fill, None)
    d = ImageDraw.Draw(img)
    d.fontmode = "1"
    w, h = size
    font = fonts.get(int(min(h, w / len(text)) * 0.7))
    left, top, right, bottom = d.textbbox((0, 0), text, font=font, stroke_width=1)
    at = ((w - (right - left)) / 2 - left, (h - (bottom - top)) / 2 - top)
    d.text(at, text, font=font, fill=(255, 0, 0), stroke_width=1, stroke_fill=shade(fill, 0.3))
    return img


def bar_pieces(colour, height, name, slot, ground):
    """A bar's rounded caps and the middle piece each button sits on, `slot`
    wide: a lit top edge and a shadowed bottom one. The pictures have no
    see-through colour: the caps' corners are the cloth's `ground`."""
    light, dark = shade(colour, 1.45), shade(colour, 0.55)
    left = Image.new("RGB", (12, height), ground)
    d = ImageDraw.Draw(left)
    d.rounded_rectangle((0, 0, 23, height - 1), radius=10, fill=colour, outline=dark, width=2)
    d.arc((2, 2, 20, 20), 180, 270, fill=light, width=2)
    right = left.transpose(Image.FLIP_LEFT_RIGHT)
    main = Image.new("RGB", (slot, height), colour)
    d = ImageDraw.Draw(main)
    d.line((0, 0, slot - 1, 0), fill=dark, width=2)
    d.line((0, 3, slot - 1, 3), fill=light, width=1)
    d.line((0, height - 2, slot - 1, height - 2), fill=dark, width=2)
    # A shallow well for the button.
    m = 2
    d.rounded_rectangle((m, (height - slot) // 2 + m if height > slot else m, slot - 1 - m,
                         height - 1 - ((height - slot) // 2 + m if height > slot else m)),
                        radius=5, fill=shade(colour, 0.8))
    return {f"{name}_left.bmp": left, f"{name}_main.bmp": main, f"{name}_right.bmp": right}


def tool_cells(fonts):
    """The dealer mark and the four tool buttons, 30 x 30 each: dealer,
    (unused), music, skin, sort, auto-play."""
    size = 30
    face, rim, ink = (60, 60, 90), (30, 30, 48), (250, 220, 120)
    cells = []

    def blank():
        # No see-through colour: the corners take the cloth's dark green.
        img = Image.new("RGB", (size, size), (18, 70, 44))
        d = ImageDraw.Draw(img)
        d.rounded_rectangle((0, 0, size - 1, size - 1), radius=7, fill=face, outline=rim, width=2)
        d.arc((3, 3, 16, 16), 180, 270, fill=shade(face, 1.6), width=2)
        return img, d

    img, d = blank()  # the dealer mark
    d.rounded_rectangle((0, 0, size - 1, size - 1), radius=7, fill=(150, 30, 34), outline=(236, 200, 90), width=2)
    centred_text(d, (0, 0, size, size), "庄", fonts.get(20), (250, 230, 150))
    cells.append(img)
    img, _ = blank()
    cells.append(img)
    img, d = blank()  # music: two beamed notes
    d.line((11, 9, 21, 7), fill=ink, width=3)
    d.line((11, 9, 11, 20), fill=ink, width=2)
    d.line((21, 7, 21, 18), fill=ink, width=2)
    d.ellipse((6, 18, 12, 23), fill=ink)
    d.ellipse((16, 16, 22, 21), fill=ink)
    cells.append(img)
    img, d = blank()  # skin: three overlapping swatches
    for i, c in enumerate([(200, 60, 60), (60, 160, 90), (70, 110, 200)]):
        d.rounded_rectangle((6 + 5 * i, 6 + 4 * i, 16 + 5 * i, 16 + 4 * i), radius=2, fill=c, outline=rim)
    cells.append(img)
    img, d = blank()  # sort: bars rising to the right and an arrow
    for i in range(4):
        d.rectangle((6 + 5 * i, 21 - 4 * i, 9 + 5 * i, 23), fill=ink)
    d.polygon([(6, 10), (16, 5), (13, 11)], fill=(236, 120, 90))
    cells.append(img)
    img, d = blank()  # auto-play: a small robot head
    d.rounded_rectangle((7, 9, 22, 22), radius=3, fill=ink, outline=rim)
    d.line((14, 5, 14, 9), fill=ink, width=2)
    d.ellipse((12, 3, 16, 7), fill=(236, 120, 90))
    d.ellipse((10, 13, 13, 16), fill=face)
    d.ellipse((16, 13, 19, 16), fill=face)
    d.line((11, 19, 18, 19), fill=face, width=1)
    cells.append(img)
    return strip(cells)


def wind_marks(fonts):
    """The seats' wind badges: a disc on a see-through ground, 39 px across
    in its 59 x 61 cell. On a small screen a side seat's name stands 30 px
    nearer its hand than the badge's centre, and a disc that size leaves
    the name's line clear."""
    cells = []
    for t in WINDS:
        img = Image.new("RGBA", (59, 61), CLEAR)
        d = ImageDraw.Draw(img)
        d.ellipse((10, 11, 48, 49), fill=(236, 200, 90, 255), outline=(90, 40, 10, 255), width=3)
        centred_text(d, (10, 11, 49, 50), t, fonts.get(26), (120, 20, 20, 255))
        cells.append(img)
    return strip(cells)


def seat_plate(fonts, skin, size):
    w, h = size
    img = Image.new("RGB", size, shade(skin["cloth"], 0.6))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=6, outline=skin["edge"], width=2)
    return img


def joker_frame(fonts, skin):
    img = Image.new("RGB", (98, 84), shade(skin["cloth"], 0.7))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((1, 1, 96, 82), radius=10, fill=(120, 24, 30), outline=(236, 200, 90), width=3)
    centred_text(d, (0, 0, 44, 84), "财神", fonts.get(18), (236, 200, 90))
    return img


def win_strip(face_list, size):
    cells = []
    for f in face_list:
        img = f.resize(size, Image.LANCZOS)
        d = ImageDraw.Draw(img)
        w, h = size
        d.ellipse((w * 0.08, h * 0.2, w * 0.92, h * 0.8), outline=RED, width=max(2, w // 14))
        cells.append(img)
    return strip(cells)


def common_pictures(fonts, face_list):
    out = dice_strips()
    out["hu.bmp"] = win_strip(face_list, (54, 77))
    out["dnxb.png"] = wind_marks(fonts)
    out["AskKanPai.bmp"] = caption_cells(fonts, ["看牌"], (80, 30), (40, 90, 150), IVORY)
    out["Autoplay.bmp"] = recoloured_caption(fonts, "托管中", (120, 32), (200, 190, 160))
    out["start.bmp"] = caption_cells(fonts, ["开始"], (80, 30), (170, 40, 40), IVORY)
    out["buff.bmp"] = tool_cells(fonts)
    arrow = Image.new("RGB", (16, 16), (60, 60, 90))
    ImageDraw.Draw(arrow).polygon([(3, 4), (13, 4), (8, 12)], fill=(250, 220, 120))
    out["arrowhead.bmp"] = arrow
    note = Image.new("RGB", (200, 120), (250, 244, 220))
    ImageDraw.Draw(note).rectangle((0, 0, 199, 119), outline=(120, 90, 40), width=2)
    out["note.bmp"] = note
    # The pointer and the sparks fly over tiles and cloth: see-through grounds.
    hand = Image.new("RGBA", (32, 32), CLEAR)
    hd = ImageDraw.Draw(hand)
    hd.polygon([(16, 2), (28, 16), (20, 16), (20, 30), (12, 30), (12, 16), (4, 16)], fill=(250, 220, 120),
               outline=INK)
    out["hand.png"] = hand
    particles = Image.new("RGBA", (100, 20), CLEAR)
    pd = ImageDraw.Draw(particles)
    for i, c in enumerate([(255, 220, 80), (255, 160, 60), (255, 255, 200), (120, 200, 255), (255, 120, 160)]):
        pd.ellipse((20 * i + 4, 4, 20 * i + 16, 16), fill=c)
    out["partical.png"] = particles
    # Drawn without a colour key: the face fills its cell on a dark edge.
    out["骰子.BMP"] = strip([die_face(v, (32, 31), ground=(60, 60, 60), share=0.95) for v in range(1, 7)])
    out["财神框.BMP"] = joker_frame(fonts, SKINS["Classic"])
    return out


def skin_pictures(fonts, face_list, skin):
    out = {}
    out["TableCloth0.bmp"] = table_cloth(skin)
    out.update(wall_strips(face_list, skin))
    out["mj_back0.bmp"] = back_face(skin, (33, 32))
    out["mj_back1.bmp"] = back_face(skin, (26, 36))
    out["mj_large1024.bmp"] = strip([framed(f, (54, 77), skin, edge_below=6) for f in face_list])
    out["mj_large800.bmp"] = strip([framed(f, (42, 60), skin, edge_below=5) for f in face_list])
    out.update(laid_strips(face_list, skin))
    out["mj_side0.bmp"] = side_tile(skin, (19, 49), "right")
    out["mj_side1.bmp"] = side_tile(skin, (26, 37), "bottom")
    out["mj_side2.bmp"] = side_tile(skin, (19, 49), "left")
    face, hand, _ = clock_pictures(fonts, skin)
    out["clock.bmp"] = face
    out["clock_hand.bmp"] = hand
    out["mj_joker.bmp"] = joker_frame(fonts, skin)
    out["财神框.BMP"] = joker_frame(fonts, skin)
    out["PGCHG.png"] = caption_cells(fonts, ["碰", "杠", "吃", "胡", "过", "取消"], (40, 40), (150, 40, 40),
                                     (255, 230, 140))
    # The operation bar holds 40-pixel buttons, the system bar 30-pixel ones.
    out.update(bar_pieces(shade(skin["cloth"], 0.6), 50, "frame0", 44, skin["cloth"]))
    out.update(bar_pieces(shade(skin["cloth"], 0.45), 34, "frame1", 34, skin["cloth"]))
    out["seat_plate.bmp"] = seat_plate(fonts, skin, (160, 28))
    return out


def packed_common(fonts):
    """Pictures of the game's own entities, packed into .pps by pps_pack."""
    out = {}
    ready = Image.new("RGBA", (76, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(ready)
    d.rounded_rectangle((0, 0, 75, 31), radius=10, fill=(40, 140, 70, 230), outline=(240, 230, 160, 255), width=2)
    centred_text(d, (0, 0, 76, 32), "准备", fonts.get(20), (255, 250, 220, 255))
    out["准备.png"] = ready
    stamp = Image.new("RGBA", (96, 96), (0, 0, 0, 0))
    d = ImageDraw.Draw(stamp)
    d.ellipse((3, 3, 92, 92), outline=(200, 20, 30, 230), width=6)
    centred_text(d, (0, 0, 96, 96), "胡", fonts.get(58), (200, 20, 30, 230))
    out["胡图章.png"] = stamp
    # The confirm button "确定.pps" with its four states is the game art's.
    return out


def packed_skin(fonts, skin):
    panel = Image.new("RGBA", (457, 383), (0, 0, 0, 0))
    d = ImageDraw.Draw(panel)
    d.rounded_rectangle((0, 0, 456, 382), radius=16, fill=shade(skin["cloth"], 0.55) + (235,),
                        outline=skin["edge"] + (255,), width=4)
    d.rectangle((20, 52, 436, 54), fill=skin["edge"] + (255,))
    centred_text(d, (0, 8, 457, 50), "结算", fonts.get(28), skin["edge"] + (255,))
    return {"结算.png": panel}


# The framework's own skin, skins/skin1 (the one the program wears when the
# game's ini names none), in a slate colour.
FRAMEWORK_SKIN = dict(title="默认", cloth=(62, 72, 88), edge=(214, 200, 160), back=(150, 40, 46))


def framework_pictures(fonts, skin):
    """What the framework and the table's panes ask the skin library for by
    name: the splitter bars, the operation pane's ground and the dealer
    mark of the table drawn without the engine (one 24 x 24 cell per seat)."""
    light, dark, ground = shade(skin["cloth"], 1.5), shade(skin["cloth"], 0.5), skin["cloth"]
    vertical = Image.new("RGB", (8, 32), ground)
    d = ImageDraw.Draw(vertical)
    d.line((0, 0, 0, 31), fill=light)
    d.line((7, 0, 7, 31), fill=dark)
    for y in range(2, 32, 6):
        d.point((3, y), fill=skin["edge"])
    horizontal = vertical.transpose(Image.TRANSPOSE).resize((32, 6))
    operate = Image.new("RGB", (48, 48), shade(ground, 0.85))
    d = ImageDraw.Draw(operate)
    for x in range(0, 48, 12):
        d.line((x, 0, x + 47, 47), fill=shade(ground, 0.95))
    # One cell per seat, as tall as the seat's name box (24).
    mark = Image.new("RGB", (96, 24), MAGENTA)
    d = ImageDraw.Draw(mark)
    for view in range(4):
        d.rounded_rectangle((view * 24, 0, view * 24 + 23, 23), radius=5, fill=(150, 30, 34),
                            outline=(236, 200, 90))
        centred_text(d, (view * 24, 0, view * 24 + 24, 24), "庄", fonts.get(16), (250, 230, 150))
    return {"splitter_ver.bmp": vertical, "splitter_hor.bmp": horizontal, "operate_bk.bmp": operate,
            "zhuang.bmp": mark}


def gdi_pictures(fonts, face_list, skin):
    """What the table drawn without the engine takes from a table skin
    beside the engine's pictures: the raised own tile (edged in gold), the
    wild tile's frame and the win stamp, 42 x 60 each, the last two on pure
    blue, which that table leaves out."""
    def lit(face):
        img = framed(face, (42, 60), skin, edge_below=5)
        ImageDraw.Draw(img).rectangle((0, 0, 41, 59), outline=(255, 196, 40), width=2)
        return img
    frame = Image.new("RGB", (42, 60), DICE_KEY)
    d = ImageDraw.Draw(frame)
    d.rounded_rectangle((0, 0, 41, 54), radius=5, outline=(200, 30, 36), width=3)
    d.rectangle((2, 41, 39, 53), fill=(200, 30, 36))
    centred_text(d, (0, 41, 42, 54), "财神", fonts.get(11), (255, 230, 140))
    stamp = Image.new("RGB", (42, 60), DICE_KEY)
    d = ImageDraw.Draw(stamp)
    d.ellipse((1, 9, 40, 48), fill=(250, 236, 200), outline=(200, 20, 30), width=4)
    centred_text(d, (0, 9, 42, 49), "胡", fonts.get(26), (200, 20, 30))
    return {"mj_large2.bmp": strip([lit(f) for f in face_list]),
            "mj_jokerframe.bmp": frame, "mj_hu.bmp": stamp}


# The pictures of the table drawn without the engine, by the names it asks
# the skin library for, and their files in a table skin's folder.
GDI_BITMAPS = [
    ("TableCloth", "TableCloth0.bmp"), ("CLOCK", "clock.bmp"), ("CLOCK_HAND", "clock_hand.bmp"),
    ("CLOCK_DIGIT", "../Common/clock_digit.bmp"), ("MJ_SMALLBACK0", "mj_smallback0.bmp"),
    ("MJ_SMALLBACK1", "mj_smallback1.bmp"), ("MJ_BACK0", "mj_back0.bmp"), ("MJ_BACK1", "mj_back1.bmp"),
    ("MJ_LARGE1", "mj_large800.bmp"), ("MJ_LARGE2", "mj_large2.bmp"), ("MJ_MIDDLE0", "mj_middle0.bmp"),
    ("MJ_MIDDLE1", "mj_middle1.bmp"), ("MJ_MIDDLE2", "mj_middle2.bmp"), ("MJ_MIDDLE3", "mj_middle3.bmp"),
    ("MJ_SIDE0", "mj_side0.bmp"), ("MJ_SIDE1", "mj_side1.bmp"), ("MJ_SIDE2", "mj_side2.bmp"),
    ("MJ_SMALL0", "mj_small0.bmp"), ("MJ_SMALL1", "mj_small1.bmp"), ("MJ_JOKER", "mj_jokerframe.bmp"),
    ("MJ_HU", "mj_hu.bmp"),
] + [(f"DICE{k}", f"../Common/dice{k}.bmp") for k in range(1, 13)]


def skin_ini(skin, table_folder=""):
    """skin.ini: the skin's name in the skin menu, the pictures above by the
    names they are asked for, the frame colours and the bars' sizes."""
    def rgb(colour):
        return " ".join(str(v) for v in colour)
    lines = [
        "[SKIN]", "Name=" + skin["title"],
        "[BitmapResource]", "SplitterVerBK=splitter_ver.bmp", "SplitterHorBK=splitter_hor.bmp",
        "OperateBK=operate_bk.bmp", "MJ_ZHUANG=zhuang.bmp",
    ] + [f"{name}={table_folder}{file}" for name, file in GDI_BITMAPS] + [
        "[FRAMECOLOR]", "LeftIn=" + rgb(shade(skin["cloth"], 0.5)), "LeftOut=" + rgb(shade(skin["cloth"], 1.5)),
        "RightIn=" + rgb(skin["cloth"]), "RightOut=" + rgb(skin["edge"]),
        "[CommColors]", "TableColor=" + rgb(skin["cloth"]),
        "[SPLITTER]", "VerWidth=8", "HorHeight=6",
    ]
    return ("\r\n".join(lines) + "\r\n").encode("gbk")


def save(pictures, folder):
    os.makedirs(folder, exist_ok=True)
    for name, img in pictures.items():
        path = os.path.join(folder, name)
        img.save(path, "PNG" if name.lower().endswith(".png") else "BMP")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    out_dir, font_path, staging = sys.argv[1], sys.argv[2], sys.argv[3]
    fonts = Fonts(font_path)
    face_list = faces(fonts)
    common = common_pictures(fonts, face_list)
    clock_digits = clock_pictures(fonts, SKINS["Classic"])[2]
    common["clock_digit.bmp"] = clock_digits
    save(common, os.path.join(out_dir, "skins", "Common"))
    save(packed_common(fonts), os.path.join(staging, "Common"))
    for name, skin in SKINS.items():
        save(packed_skin(fonts, skin), os.path.join(staging, name))
        folder = os.path.join(out_dir, "skins", name)
        tiles = skin_faces(face_list, skin)
        save(skin_pictures(fonts, tiles, skin), folder)
        save(framework_pictures(fonts, skin), folder)
        save(gdi_pictures(fonts, tiles, skin), folder)
        with open(os.path.join(folder, "skin.ini"), "wb") as ini:
            ini.write(skin_ini(skin))
    folder = os.path.join(out_dir, "skins", "skin1")
    save(framework_pictures(fonts, FRAMEWORK_SKIN), folder)
    with open(os.path.join(folder, "skin.ini"), "wb") as ini:
        # The framework's skin draws the table with the classic tiles.
        ini.write(skin_ini(FRAMEWORK_SKIN, "../Classic/"))


if __name__ == "__main__":
    main()
