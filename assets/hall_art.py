#!/usr/bin/env python3
"""Draws the pictures the stand-in hall keeps in its folder, where the client
looks for them: the chat faces (Share/Image/face/<n>.bmp, 20 x 20, with
face.ini naming each in [Remark]) and the players' portraits
(Share/Image/portrait/<id>_0.bmp, 32 x 32). The hall's files are Windows
bitmaps: the faces at 24 bits per pixel, the portraits with a palette of
256 colours.

usage: hall_art.py HALL_DIR
"""

import os
import sys

from PIL import Image, ImageDraw

FACE = 20
PORTRAIT = 32
WHITE = (255, 255, 255)
SKIN = (255, 214, 64)
EDGE = (176, 120, 20)
INK = (70, 40, 20)
RED = (215, 40, 50)
BLUE = (60, 130, 230)


def blank_face():
    """A round yellow face on white (white is the picker's see-through colour)."""
    img = Image.new("RGB", (FACE, FACE), WHITE)
    d = ImageDraw.Draw(img)
    d.ellipse((1, 1, FACE - 2, FACE - 2), fill=SKIN, outline=EDGE)
    return img, d


def eyes(d, kind="dots"):
    if kind == "dots":
        d.rectangle((6, 6, 7, 8), fill=INK)
        d.rectangle((12, 6, 13, 8), fill=INK)
    elif kind == "wink":
        d.rectangle((6, 6, 7, 8), fill=INK)
        d.line((11, 8, 14, 8), fill=INK)
    elif kind == "closed":
        d.arc((5, 5, 9, 9), 200, 340, fill=INK)
        d.arc((11, 5, 15, 9), 200, 340, fill=INK)
    elif kind == "happy":
        d.arc((5, 6, 9, 10), 200, 340, fill=INK)
        d.arc((11, 6, 15, 10), 200, 340, fill=INK)
    elif kind == "wide":
        d.ellipse((5, 5, 8, 9), fill=WHITE, outline=INK)
        d.ellipse((11, 5, 14, 9), fill=WHITE, outline=INK)
    elif kind == "cross":
        for x in (5, 11):
            d.line((x, 5, x + 3, 8), fill=INK)
            d.line((x, 8, x + 3, 5), fill=INK)
    elif kind == "glasses":
        d.rectangle((4, 6, 9, 9), fill=INK)
        d.rectangle((11, 6, 16, 9), fill=INK)
        d.line((9, 7, 11, 7), fill=INK)
    elif kind == "angry":
        d.line((5, 5, 8, 7), fill=INK)
        d.line((15, 5, 12, 7), fill=INK)
        d.rectangle((6, 7, 7, 9), fill=INK)
        d.rectangle((12, 7, 13, 9), fill=INK)
    elif kind == "hearts":
        for x in (5, 11):
            d.polygon([(x, 7), (x + 2, 10), (x + 4, 7), (x + 3, 5), (x + 2, 6), (x + 1, 5)], fill=RED)


def mouth(d, kind="smile"):
    if kind == "smile":
        d.arc((5, 7, 15, 15), 20, 160, fill=INK)
    elif kind == "grin":
        d.chord((5, 8, 15, 16), 0, 180, fill=INK)
        d.chord((7, 11, 13, 15), 0, 180, fill=RED)
    elif kind == "sad":
        d.arc((6, 12, 14, 18), 200, 340, fill=INK)
    elif kind == "open":
        d.ellipse((8, 11, 12, 16), fill=INK)
    elif kind == "flat":
        d.line((7, 13, 13, 13), fill=INK)
    elif kind == "tongue":
        d.line((6, 12, 14, 12), fill=INK)
        d.chord((8, 10, 13, 17), 0, 180, fill=RED)
    elif kind == "wave":
        d.line([(6, 13), (8, 12), (10, 14), (12, 12), (14, 13)], fill=INK)


def face(eye, mouth_kind, extra=None):
    img, d = blank_face()
    eyes(d, eye)
    mouth(d, mouth_kind)
    if extra:
        extra(d)
    return img


def tear(d):
    d.polygon([(5, 10), (4, 13), (6, 13)], fill=BLUE)
    d.polygon([(15, 10), (14, 13), (16, 13)], fill=BLUE)


def blush(d):
    d.rectangle((3, 10, 5, 11), fill=(245, 130, 130))
    d.rectangle((14, 10, 16, 11), fill=(245, 130, 130))


def sweat(d):
    d.polygon([(16, 2), (14, 6), (18, 6)], fill=BLUE)


def zzz(d):
    d.line([(14, 1), (18, 1), (14, 5), (18, 5)], fill=BLUE)


def question(d):
    d.arc((13, 0, 18, 5), 180, 90, fill=BLUE)
    d.point((16, 7), fill=BLUE)


def spiral(d):
    d.arc((4, 4, 9, 9), 0, 300, fill=INK)
    d.arc((11, 4, 16, 9), 0, 300, fill=INK)


def hands(d):
    d.ellipse((0, 12, 5, 17), fill=SKIN, outline=EDGE)
    d.ellipse((14, 12, 19, 17), fill=SKIN, outline=EDGE)


def victory(d):
    d.line((15, 16, 17, 10), fill=EDGE, width=2)
    d.line((17, 16, 19, 11), fill=EDGE, width=2)


def fist(d):
    d.rectangle((14, 1, 18, 5), fill=SKIN, outline=EDGE)


def bye(d):
    d.line((16, 2, 18, 6), fill=EDGE)
    d.line((18, 2, 18, 6), fill=EDGE)


# (face number, remark, picture)
FACES = [
    (1, "微笑", lambda: face("dots", "smile")),
    (2, "大笑", lambda: face("happy", "grin")),
    (3, "眨眼", lambda: face("wink", "smile")),
    (4, "惊讶", lambda: face("wide", "open")),
    (5, "难过", lambda: face("dots", "sad")),
    (6, "哭泣", lambda: face("closed", "sad", tear)),
    (7, "生气", lambda: face("angry", "flat")),
    (8, "害羞", lambda: face("closed", "smile", blush)),
    (9, "酷", lambda: face("glasses", "smile")),
    (10, "吐舌", lambda: face("dots", "tongue")),
    (11, "喜欢", lambda: face("hearts", "smile")),
    (12, "睡觉", lambda: face("closed", "flat", zzz)),
    (13, "疑问", lambda: face("dots", "flat", question)),
    (14, "流汗", lambda: face("dots", "wave", sweat)),
    (15, "晕", lambda: face("cross", "wave", lambda d: None)),
    (16, "得意", lambda: face("happy", "smile", blush)),
    (17, "鼓掌", lambda: face("happy", "grin", hands)),
    (18, "胜利", lambda: face("wink", "grin", victory)),
    (19, "加油", lambda: face("angry", "grin", fist)),
    (20, "再见", lambda: face("happy", "smile", bye)),
    (21, "晕头转向", lambda: face("dots", "open", spiral)),
]


PORTRAIT_COLOURS = [
    ((150, 190, 225), (40, 70, 130)),
    ((240, 200, 160), (150, 60, 40)),
    ((190, 225, 170), (40, 110, 60)),
    ((230, 190, 230), (120, 50, 130)),
    ((250, 230, 150), (150, 110, 20)),
    ((200, 200, 200), (70, 70, 70)),
    ((170, 220, 220), (20, 110, 120)),
    ((240, 170, 170), (150, 30, 50)),
]


def portrait(n):
    """Head and shoulders, a colour pair and a hair style for each number."""
    back, figure = PORTRAIT_COLOURS[n % len(PORTRAIT_COLOURS)]
    img = Image.new("RGB", (PORTRAIT, PORTRAIT), back)
    d = ImageDraw.Draw(img)
    d.pieslice((4, 18, 28, 44), 180, 360, fill=figure)
    d.ellipse((10, 5, 22, 19), fill=(250, 220, 185), outline=figure)
    hair = n // len(PORTRAIT_COLOURS)
    if hair == 0:
        d.chord((10, 4, 22, 14), 180, 360, fill=figure)
    else:
        d.rectangle((9, 5, 23, 8), fill=figure)
        d.rectangle((9, 5, 11, 16), fill=figure)
        d.rectangle((21, 5, 23, 16), fill=figure)
    d.point((14, 12), fill=(40, 30, 20))
    d.point((18, 12), fill=(40, 30, 20))
    d.rectangle((0, 0, PORTRAIT - 1, PORTRAIT - 1), outline=figure)
    return img.convert("P", palette=Image.ADAPTIVE, colors=256)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    hall = sys.argv[1]
    faces = os.path.join(hall, "Share", "Image", "face")
    portraits = os.path.join(hall, "Share", "Image", "portrait")
    os.makedirs(faces, exist_ok=True)
    os.makedirs(portraits, exist_ok=True)
    for number, _, draw in FACES:
        draw().save(os.path.join(faces, "%d.bmp" % number), "BMP")
    with open(os.path.join(faces, "face.ini"), "w", encoding="gbk", newline="\r\n") as ini:
        ini.write("[Remark]\n")
        for number, remark, _ in FACES:
            ini.write("%d=%s\n" % (number, remark))
    for n in range(16):
        portrait(n).save(os.path.join(portraits, "%d_0.bmp" % n), "BMP")


if __name__ == "__main__":
    main()
