#!/usr/bin/env python3
"""Draws the game's own pictures that the table art does not: the settlement
panel's confirm button with its four states, the program's portrait
pictures (the default portrait of the exit vote and the icon of a player
without a portrait, which the player details and the hand result show) and
the icon of the chat's face button.
The table art draws the rest of what the game's scene loads (the wild-tile
frame, dice, ready icon, win stamp and settlement panel).

usage: game_art.py OUTPUT_DIR FONT_FILE STAGING_DIR
Writes OUTPUT_DIR/res/pictures/..., and the pictures that go into the
engine's .pps format as PNG files with alpha under STAGING_DIR/Common/
(pps_pack packs them into OUTPUT_DIR/skins/Common/; a name ending in #N is
a strip of N frames side by side).
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

def font(path, size):
    return ImageFont.truetype(path, size)


def centred_text(draw, box, text, face, fill):
    left, top, right, bottom = draw.textbbox((0, 0), text, font=face)
    x = box[0] + (box[2] - box[0] - (right - left)) / 2 - left
    y = box[1] + (box[3] - box[1] - (bottom - top)) / 2 - top
    draw.text((x, y), text, font=face, fill=fill)


def confirm_states(font_path):
    """The confirm button's four frames, 80 x 32 each: normal, pointer over,
    pressed, disabled."""
    states = [
        ((170, 40, 40, 255), (250, 220, 130, 255), (255, 240, 200, 255), 0),
        ((205, 60, 50, 255), (255, 236, 160, 255), (255, 250, 225, 255), 0),
        ((128, 26, 26, 255), (220, 180, 100, 255), (240, 220, 180, 255), 1),
        ((128, 128, 128, 255), (190, 190, 190, 255), (215, 215, 215, 255), 0),
    ]
    face = font(font_path, 18)
    strip = Image.new("RGBA", (80 * len(states), 32), (0, 0, 0, 0))
    for i, (fill, edge, ink, sink) in enumerate(states):
        cell = Image.new("RGBA", (80, 32), (0, 0, 0, 0))
        d = ImageDraw.Draw(cell)
        d.rounded_rectangle((0, 0, 79, 31), radius=8, fill=fill, outline=edge, width=2)
        centred_text(d, (sink, sink, 80 + sink, 32 + sink), "确定", face, ink)
        strip.paste(cell, (80 * i, 0))
    return strip


def silhouette(size, background, figure, alpha_disc=False):
    """Head and shoulders on a square, or on a round plate that leaves the
    corners see-through."""
    w, h = size
    img = Image.new("RGBA", size, background + (255,))
    d = ImageDraw.Draw(img)
    d.ellipse((w * 0.32, h * 0.14, w * 0.68, h * 0.52), fill=figure + (255,))
    d.pieslice((w * 0.14, h * 0.56, w * 0.86, h * 1.3), 180, 360, fill=figure + (255,))
    if alpha_disc:
        mask = Image.new("L", size, 0)
        ImageDraw.Draw(mask).ellipse((0, 0, w - 1, h - 1), fill=255)
        img.putalpha(mask)
    return img


def default_portrait():
    """Bitmap 162: the exit vote's portrait of a player without one."""
    img = silhouette((32, 32), (150, 190, 225), (60, 90, 140)).convert("RGB")
    ImageDraw.Draw(img).rectangle((0, 0, 31, 31), outline=(40, 60, 100))
    return img


def missing_portrait_icon(font_path):
    """Icon 151: a grey figure on a round plate with a question mark, shown
    where a player's portrait file is missing."""
    img = silhouette((32, 32), (225, 225, 220), (140, 140, 140), alpha_disc=True)
    d = ImageDraw.Draw(img)
    d.ellipse((0, 0, 31, 31), outline=(110, 110, 110, 255), width=1)
    centred_text(d, (18, 0, 32, 14), "?", font(font_path, 12), (200, 40, 40, 255))
    return img


def face_button_icon():
    """Icon 152: the chat's face button, a small smiling face on a clear
    ground."""
    img = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse((0, 0, 15, 15), fill=(255, 210, 60, 255), outline=(170, 115, 20, 255))
    d.rectangle((4, 4, 5, 6), fill=(70, 40, 20, 255))
    d.rectangle((10, 4, 11, 6), fill=(70, 40, 20, 255))
    d.arc((3, 5, 12, 12), 20, 160, fill=(70, 40, 20, 255))
    return img


def save(pictures, folder):
    os.makedirs(folder, exist_ok=True)
    for name, img in pictures.items():
        img.save(os.path.join(folder, name), "PNG" if name.lower().endswith(".png") else "BMP")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    out_dir, font_path, staging = sys.argv[1], sys.argv[2], sys.argv[3]
    save({"确定#4.png": confirm_states(font_path)}, os.path.join(staging, "Common"))
    save({"default_portrait.png": default_portrait(), "no_portrait.png": missing_portrait_icon(font_path),
          "face_button.png": face_button_icon()},
         os.path.join(out_dir, "res", "pictures"))


if __name__ == "__main__":
    main()
