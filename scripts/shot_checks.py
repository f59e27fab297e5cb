"""Judges an unattended run's pictures as a player would, at the rectangles the
program reports beside each picture (NAME.json, see game/app/shot_report.h):

- no pixel of the colour key 0xFF00FF anywhere;
- on a deal's picture the table shows its cloth and the table's own entities
  only (nothing left over from an earlier hand, such as a win effect);
- every name plate's text lies inside the table and clear of the wind badges;
- the start button stands clear of every wind badge shown;
- the auto-play indicator stands clear of the clock;
- the wall's face-down tiles that nothing covers look alike, side by side
  (none drawn faded by a look its entity kept from an earlier hand);
- the dialog bar across the top wears the skin, its buttons flat on it;
- the auto-play indicator's text has no fringe of blended red;
- no button of the operation pane has a face of one flat colour;
- the stake stands on one line inside its label, and every name, silver
  and level in the player list (and every silver figure of the other lists)
  is there and fits its cell inside its list;
- a watcher's deal shows four hands, the wild tile and the clock;
- between hands a watcher's 看牌 takes no click (it would ask nothing).

Each check returns a list of faults, each naming the figure it measured."""
import json
import os

from PIL import Image, ImageChops, ImageDraw

MAGENTA = (255, 0, 255)
# A channel this far from the cloth's is something drawn over it.
CLOTH_TOLERANCE = 24
# Leftover pixels a deal's table may show before it counts as a leftover.
LEFTOVER_PIXELS = 40
# Share of a button's face its most common colour may cover.
FLAT_SHARE = 0.97
# The list draws its text 2 pixels in from each side of the cell.
CELL_MARGIN = 4
STAKE_LINE = 24  # px: the stake's 16-px font on one line
# The face colour of an unskinned window: a dialog bar nothing painted.
SYSTEM_GREY = (212, 208, 200)
# Share of a dialog bar's button that may differ from the bar beside it.
BAR_BUTTON_SHARE = 0.1
# Reddish pixels round the auto-play indicator's text it may show.
INDICATOR_FRINGE = 20
# Share of a wall tile's pixels that may differ from its side's usual tile.
WALL_TILE_SHARE = 0.1


def load(path):
    try:
        image = Image.open(path).convert("RGB")
    except OSError as error:
        return None, [f"{path} does not decode: {error}"]
    report = os.path.splitext(path)[0] + ".json"
    try:
        with open(report, encoding="utf-8") as f:
            return (image, json.load(f)), []
    except (OSError, ValueError) as error:
        return (image, None), [f"{report}: no description of the picture ({error})"]


def inside(inner, outer):
    return inner[0] >= outer[0] and inner[1] >= outer[1] and inner[2] <= outer[2] and inner[3] <= outer[3]


def clip(box, size):
    return (max(0, box[0]), max(0, box[1]), min(size[0], box[2]), min(size[1], box[3]))


def count_mask(mask):
    """Pixels set in a 1-bit or 0/255 mask."""
    return mask.convert("L").histogram()[255]


def where(image, test_r, test_g, test_b):
    """A 0/255 mask of the pixels whose three channels pass their tests."""
    r, g, b = image.split()
    return ImageChops.multiply(ImageChops.multiply(r.point(lambda v: 255 if test_r(v) else 0),
                                                   g.point(lambda v: 255 if test_g(v) else 0)),
                               b.point(lambda v: 255 if test_b(v) else 0))


def magenta(path, image):
    mask = where(image, lambda v: v == MAGENTA[0], lambda v: v == MAGENTA[1], lambda v: v == MAGENTA[2])
    n = count_mask(mask)
    return [f"{path}: {n} pixels of the colour key 0xFF00FF, within {mask.getbbox()}"] if n else []


def off_cloth(image, cloth, table):
    """A 0/255 mask over the table: where the picture is not the cloth."""
    shot = image.crop(table)
    if cloth.size != shot.size:
        cloth = cloth.resize(shot.size)
    diff = ImageChops.difference(shot, cloth).convert("L")
    return diff.point(lambda v: 255 if v > CLOTH_TOLERANCE else 0)


def leftovers(path, image, report, cloth):
    """Everything off the cloth must lie on one of the table's own entities."""
    table = report["table"]
    drawn = off_cloth(image, cloth, table)
    own = Image.new("L", drawn.size, 0)
    draw = ImageDraw.Draw(own)
    for r in report["own"]:
        draw.rectangle((r[0] - table[0], r[1] - table[1], r[2] - table[0] - 1, r[3] - table[1] - 1), fill=255)
    stray = ImageChops.subtract(drawn, own)
    n = count_mask(stray)
    if n > LEFTOVER_PIXELS:
        box = stray.getbbox()
        box = (box[0] + table[0], box[1] + table[1], box[2] + table[0], box[3] + table[1])
        made_later = [r for r in report.get("others", [])
                      if r[0] < box[2] and box[0] < r[2] and r[1] < box[3] and box[1] < r[3]]
        what = f"; entities made after the table was set up lie at {made_later}" if made_later else ""
        return [f"{path}: {n} pixels off the cloth outside the table's own entities, within {box}{what}"]
    return []


def names(path, image, report):
    faults = []
    table = report["table"]
    for name in report["names"]:
        if not inside(name["band"], table):
            faults.append(f"{path}: the name {name['text']!r} is written at {name['band']}, "
                          f"past the table {table}")
    return faults


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def names_clear_of_winds(path, report):
    """A seat's name stands near its wind badge on a small screen: the name's
    line must not run into what the badge's picture covers."""
    return [f"{path}: the name {name['text']!r} written at {name['band']} runs into the wind badge "
            f"drawn at {wind['drawn']}"
            for name in report["names"] for wind in report.get("winds", []) if overlap(name["band"], wind["drawn"])]


def start_clear_of_winds(path, report):
    """开始 is pressed between hands; no wind badge may stand under it."""
    start = report.get("start")
    if not start:
        return []
    return [f"{path}: the start button at {start} stands over the wind badge drawn at {wind['drawn']}"
            for wind in report.get("winds", []) if overlap(start, wind["drawn"])]


def autoplay_clear_of_clock(path, report):
    """托管中 must leave the turn clock in view."""
    box, clock = report.get("autoplay"), report.get("clock")
    if not box or not clock or not overlap(box, clock):
        return []
    return [f"{path}: the auto-play indicator at {box} covers the clock at {clock}"]


def wall_alike(path, image, report):
    """One picture draws every face-down wall tile: on each side the tiles
    nothing covers look alike, and one unlike the rest is drawn faded or
    tinted."""
    faults = []
    sides = {}
    for tile in report.get("wall", []):
        sides.setdefault(tile["side"], []).append(tile["rect"])
    for side, rects in sides.items():
        blocks = [image.crop(clip(r, image.size)) for r in rects]
        shapes = [b.tobytes() + bytes(str(b.size), "ascii") for b in blocks]
        usual = blocks[max(range(len(blocks)), key=lambda i: shapes.count(shapes[i]))]
        for r, block in zip(rects, blocks):
            if block.size != usual.size:
                continue
            diff = ImageChops.difference(block, usual).convert("L")
            odd = count_mask(diff.point(lambda v: 255 if v > CLOTH_TOLERANCE else 0))
            if odd > WALL_TILE_SHARE * block.width * block.height:
                faults.append(f"{path}: the wall tile at {r} (side {side}) is drawn unlike the side's other "
                              f"tiles: {odd} of its {block.width * block.height} pixels differ")
    return faults


def dialog_bar(path, image, report):
    """The bar across the top is the skin's, and a button on it lies flat on
    it: each of the button's rows is the bar's row beside it."""
    bar = report.get("dialog_bar")
    if not bar:
        return []
    faults = []
    r = bar["rect"]
    area = image.crop(clip(r, image.size))
    colours = area.getcolors(area.width * area.height)
    if colours and max(colours)[1] == SYSTEM_GREY:
        faults.append(f"{path}: the dialog bar at {r} is the system's grey {SYSTEM_GREY}, not the skin's")
    for b in bar["buttons"]:
        beside = b[2] + 1 if b[2] + 1 < r[2] else b[0] - 2
        rows = range(max(b[1], r[1]), min(b[3], r[3], image.height))
        odd = sum(1 for y in rows for x in range(max(0, b[0]), min(b[2], image.width))
                  if image.getpixel((x, y)) != image.getpixel((beside, y)))
        n = max(1, (b[2] - b[0]) * len(rows))
        if odd > n * BAR_BUTTON_SHARE:
            faults.append(f"{path}: the button at {b} stands out of the dialog bar at {r}: "
                          f"{odd} of its {n} pixels differ from the bar beside it")
    return faults


def reddish(c):
    return c[0] >= 120 and c[0] >= c[1] + 60 and c[0] >= c[2] + 60


def autoplay(path, image, report):
    """The indicator's text is red in its picture and changes colour by the
    replacement of one exact colour: a smoothed text keeps its blended red
    edge in every colour of the cycle. Apart from the text's own colour
    (the most common reddish one, when the text is red now) nothing there
    may be reddish."""
    box = report.get("autoplay")
    if not box:
        return []
    area = image.crop(clip(box, image.size))
    colours = [(n, c) for n, c in area.getcolors(area.width * area.height) or [] if reddish(c)]
    fringe = sum(n for n, _ in colours) - max(colours)[0] if colours else 0
    if fringe > INDICATOR_FRINGE:
        return [f"{path}: the auto-play indicator at {box} shows {fringe} pixels of blended red "
                f"round its text"]
    return []


def buttons(path, image, report):
    faults = []
    for r in report["buttons"]:
        face = image.crop(clip((r[0] + 3, r[1] + 3, r[2] - 3, r[3] - 3), image.size))
        colours = face.getcolors(face.width * face.height)
        if not colours:
            continue
        top = max(colours)[0] / (face.width * face.height)
        if top >= FLAT_SHARE:
            faults.append(f"{path}: the button at {r} is one flat colour ({top:.0%} of its face)")
    return faults


def stake(path, image, report):
    box = report.get("stake")
    if not box:
        return []
    area = image.crop(clip(box, image.size))
    # The auto-play indicator stands in the label's top band and cycles its colours.
    cover = report.get("autoplay")
    if cover:
        ImageDraw.Draw(area).rectangle((cover[0] - box[0], cover[1] - box[1],
                                        cover[2] - box[0] - 1, cover[3] - box[1] - 1), fill=(0, 0, 0))
    # The stake is written in yellow; the dice beside it are not.
    found = where(area, lambda v: v >= 200, lambda v: v >= 200, lambda v: v <= 100).getbbox()
    if not found:
        return [f"{path}: no stake written in its label at {box}"]
    height = found[3] - found[1]
    faults = []
    if height > STAKE_LINE:
        faults.append(f"{path}: the stake takes {height} px of height in its label at {box}: not one line")
    if found[2] >= area.width - 1:
        faults.append(f"{path}: the stake runs to the right edge of its label at {box}")
    return faults


def figures(path, report):
    faults = []
    for f in report["figures"]:
        cell, client, text = f["cell"], f["client"], f["text"]
        what = f"{path}: the {f['what']} {text!r}"
        if f["what"] == "level" and cell[2] <= cell[0]:
            continue  # the levels gave way whole to the figures' room
        if not text.strip():
            faults.append(f"{what} at {cell} is empty")
            continue
        room = cell[2] - cell[0] - CELL_MARGIN
        if f["width"] > room:
            faults.append(f"{what} needs {f['width']} px, its cell at {cell} gives {room}")
        if cell[0] < client[0] or cell[2] > client[2]:
            faults.append(f"{what} has its cell at {cell} past its list's visible {client}")
    return faults


def watched_table(path, image, report, cloth):
    """A watcher's table: four hands, the wild tile and the clock."""
    faults = []
    table = report["table"]
    drawn = off_cloth(image, cloth, table)

    def shows(box):
        area = drawn.crop((box[0] - table[0], box[1] - table[1], box[2] - table[0], box[3] - table[1]))
        return count_mask(area) / max(1, area.width * area.height)

    for seat, box in enumerate(report["hands"]):
        share = shows(box)
        if share < 0.1:
            faults.append(f"{path}: the hand of seat {seat} at {box} shows {share:.0%} tiles: no hand drawn")
    for what in ("wild", "clock"):
        box = report.get(what)
        if not box:
            faults.append(f"{path}: no {what} shown")
        elif shows(box) < 0.1:
            faults.append(f"{path}: the {what} at {box} shows only cloth")
    return faults


def idle_see_hand(path, report):
    """Between hands a watcher's see-hand control must not look clickable."""
    if report.get("watching") and report.get("seehand") and report.get("seehand_clicks"):
        return [f"{path}: 看牌 at {report['seehand']} takes clicks between hands, where an ask does nothing"]
    return []


def judge(path, kind, cloth):
    """All faults of one picture; `kind` is deal, result, between, seen or dialog."""
    loaded, faults = load(path)
    if not loaded:
        return faults
    image, report = loaded
    faults += magenta(path, image)
    if report is None:
        return faults
    faults += figures(path, report)
    if kind == "dialog":
        return faults
    faults += names(path, image, report)
    faults += names_clear_of_winds(path, report)
    faults += start_clear_of_winds(path, report)
    faults += autoplay_clear_of_clock(path, report)
    faults += wall_alike(path, image, report)
    faults += dialog_bar(path, image, report)
    faults += autoplay(path, image, report)
    faults += buttons(path, image, report)
    faults += stake(path, image, report)
    if kind == "result":
        faults += idle_see_hand(path, report)
    if cloth is not None and kind == "deal":
        faults += leftovers(path, image, report, cloth)
        if report.get("watching"):
            faults += watched_table(path, image, report, cloth)
    return faults


def load_cloth(folder):
    try:
        return Image.open(os.path.join(folder, "cloth.png")).convert("RGB")
    except OSError:
        return None
