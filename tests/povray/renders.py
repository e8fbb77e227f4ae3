"""POV-Ray run on a scene from fixed orthographic views: the frames, the
file POV-Ray is given, the runs, their images and statistics, and the
images read back as (texture, depth) for each pixel."""
import math
import os
import re
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import map_view  # noqa: E402  (its vector helpers)
import scene_text  # noqa: E402

POVRAY = os.environ.get("POVRAY", "povray")
FRAMES_PER_RUN = 5  # frames one POV-Ray process renders in turn: each run and each frame cost a fixed wait


class PovrayError(Exception):
    """POV-Ray could not be run, or stopped on a scene."""


# --- Colours ------------------------------------------------------------

LEVELS = 8


def palette_colour(index):
    """The colour of texture number index: one channel full, the other two at
    one of LEVELS steps below it, so that the brightest channel gives the
    depth and the other two, divided by it, the texture."""
    rest = index // 3 % (LEVELS * LEVELS)
    channels = [rest // LEVELS / LEVELS, rest % LEVELS / LEVELS]
    channels.insert(index % 3, 1.0)
    return tuple(channels)


def palette(names):
    """A colour for each name, distinct for up to 3 * LEVELS**2 names."""
    return {name: palette_colour(i) for i, name in enumerate(sorted(names))}


# --- Frames -----------------------------------------------------------------

SCENE_LIGHTS, VIEW_LIGHT = "scene", "view"  # a lit frame's lights: the scene's, or those and one along the view


class Frame:
    """One rendering: its camera (None for the scene's own), the view's
    direction, the size of a pixel in scene units, how its textures are lit
    (flat when lit is None, or lit by the scene's lights, or by those and a
    light along the view, which shows highlights), and for a lit frame the
    flat frame of the same view."""

    def __init__(self, name, camera, direction=None, location=None, pixel=None, lit=None, twin=None):
        self.name, self.camera, self.direction, self.location = name, camera, direction, location
        self.pixel, self.lit, self.twin = pixel, lit, twin


def vec(v):
    return "<%s>" % ", ".join(repr(float(x)) for x in v)


def ortho(name, location, direction, right, up, pixel):
    camera = ("camera { orthographic location %s direction %s right %s up %s }"
              % (vec(location), vec(direction), vec(right), vec(up)))
    return Frame(name, camera, direction, location, pixel)


def axis_frame(low, high, axis, sign, cut, size):
    """An orthographic view along +axis (sign 1) or -axis whose rays start on
    the plane axis = cut: a slice, which shows what lies beyond the plane, or
    the whole scene from a plane outside it."""
    u, v = [k for k in range(3) if k != axis]
    side = max(high[u] - low[u], high[v] - low[v])
    pixel = side / size
    centre = [(l + h) / 2 for l, h in zip(low, high)]
    # A fraction of a pixel off the bounds' centre, so that no row or column
    # of rays runs along a face that lies on a whole number.
    centre[u] += 0.1371 * pixel
    centre[v] += 0.2897 * pixel
    centre[axis] = cut
    right, up, direction = [0.0] * 3, [0.0] * 3, [0.0] * 3
    right[u], up[v], direction[axis] = side, side, sign
    where = "view from outside" if cut <= low[axis] or cut >= high[axis] else \
        "slice at %s = %.2f" % ("xyz"[axis], cut)
    return ortho("%s along %s%s" % (where, "+" if sign > 0 else "-", "xyz"[axis]), centre, direction, right, up, pixel)


def slanted_frame(low, high, size):
    """A view from above along a direction far from every axis, which sees
    three faces of every unturned box at once."""
    centre = [(l + h) / 2 for l, h in zip(low, high)]
    diagonal = math.sqrt(sum((h - l) ** 2 for l, h in zip(low, high)))
    d = (-0.41, -0.57, -0.71)
    d = tuple(x / math.sqrt(sum(y * y for y in d)) for x in d)
    up = tuple(a - d[2] * b for a, b in zip((0.0, 0.0, 1.0), d))
    up = tuple(x / math.sqrt(sum(y * y for y in up)) for x in up)
    right = map_view.cross(d, up)
    location = tuple(c - x * diagonal / 2 for c, x in zip(centre, d))
    return ortho("slanted view from above", location, d, tuple(x * diagonal for x in right),
                 tuple(x * diagonal for x in up), diagonal / size)


CUTS = (0.2913, 0.5037, 0.7171)  # where the slices cut the bounds, off any round fraction


def frames(low, high, size, brushes=None, scene_only=True):
    """Every rendering of a comparison: six views from outside, one slanted,
    three slices along each axis looking both ways; for two scenes also the
    slanted view and the z slices lit by the scene's lights, and the scene's
    own camera. The slices cut the bounds at fixed fractions, or for a map
    (brushes, the corners of each of its brushes) through its brushes away
    from their faces. Returns the frames and the depth range they see."""
    margin = max(2.0, 0.04 * max(h - l for l, h in zip(low, high)))
    low = [l - margin for l in low]
    high = [h + margin for h in high]
    cuts = map_cuts(brushes, low, high) if brushes else None
    out = []
    for axis in range(3):
        out.append(axis_frame(low, high, axis, 1.0, low[axis], size))
        out.append(axis_frame(low, high, axis, -1.0, high[axis], size))
    out.append(slanted_frame(low, high, size))
    for axis in range(3):
        positions = cuts[axis] if cuts else [low[axis] + f * (high[axis] - low[axis]) for f in CUTS]
        for cut in positions:
            out.append(axis_frame(low, high, axis, 1.0, cut, size))
            out.append(axis_frame(low, high, axis, -1.0, cut, size))
    if scene_only:
        for twin in [6] + [k for k, f in enumerate(out) if f.name.startswith("slice at z") and f.name.endswith("-z")]:
            flat = out[twin]
            out.append(Frame(flat.name + ", lit by the scene's lights", flat.camera, flat.direction, flat.location,
                             flat.pixel, SCENE_LIGHTS, twin))
        for twin in (5, 2):  # from above and from the front: every face that faces the view shows its highlight
            flat = out[twin]
            out.append(Frame(flat.name + ", lit along the view too", flat.camera, flat.direction, flat.location,
                             flat.pixel, VIEW_LIGHT, twin))
        out.append(Frame("the scene's own camera", None))
    return out, math.sqrt(sum((h - l) ** 2 for l, h in zip(low, high)))


SLICES_PER_AXIS = 3
CLEARANCE = 1.5  # scene units a map's slice keeps from every face across it


def map_cuts(brushes, low, high):
    """Slices for a map, brushes the corners of each of its brushes: along
    each axis, in gaps between the brushes' corners at least CLEARANCE from
    both sides, so that no face of the map, nor a face of the scene a unit or
    so off it, lies across the cut (a face off across it would show a whole
    region inside out); chosen in turn to cut through the most brushes no
    cut has gone through yet (so that a box hidden inside another is cut),
    then the widest gaps."""
    cuts = []
    for axis in range(3):
        spans = [(min(float(c[axis]) for c in b), max(float(c[axis]) for c in b)) for b in brushes]
        values = sorted({v for span in spans for v in span} | {low[axis], high[axis]})
        gaps = [(b - a, (a + b) / 2 + 0.0173) for a, b in zip(values, values[1:]) if b - a >= 2 * CLEARANCE]
        if not gaps:
            gaps = sorted(((b - a, (a + b) / 2 + 0.0173) for a, b in zip(values, values[1:])), reverse=True)[:1]
        chosen, uncut = [], set(range(len(spans)))
        while gaps and len(chosen) < SLICES_PER_AXIS:
            def through(gap):
                return {i for i in uncut if spans[i][0] < gap[1] < spans[i][1]}
            best = max(gaps, key=lambda gap: (len(through(gap)), gap[0]))
            uncut -= through(best)
            chosen.append(best[1])
            gaps.remove(best)
        cuts.append(sorted(chosen))
    return cuts


# --- What POV-Ray is given ------------------------------------------------

LIGHT_LEVEL = 0.5  # the depth light's colour: twice it, at depth 0, is full brightness


def wrapper(scene_file, colours, frame_list, depth_range, depth=True):
    """The scene as the harness renders it: the texture names declared as
    flat colours first (a scene's own declarations, later, win), then the
    scene, then each frame's camera, which as the last camera is the one
    POV-Ray renders with.

    With depth the scene's own lights must be dark: one shadowless parallel
    light from the camera's plane, faded with the distance from that plane,
    lights every surface by 2 * LIGHT_LEVEL / (1 + depth / depth_range) of
    its colour (brilliance 0: whatever the angle), inside solids too, where
    POV-Ray's fog would lay nothing. Without, the textures shine by
    themselves, but in the lit frames, which the scene's lights light (and a
    light along the view, for the VIEW_LIGHT frames)."""
    out = ["// the scene as the POV-Ray harness renders it", "#declare Zcmp_Lit = 0;"]
    # POV-Ray numbers the frames of an animation from 1; a single frame is
    # no animation, and its frame_number is 0.
    def this_frame(n):
        return "#if (frame_number = %d)" % n if len(frame_list) > 1 else "#if (1)"
    for n, frame in enumerate(frame_list, 1):
        if frame.lit:
            out.append("%s #declare Zcmp_Lit = 1; #end" % this_frame(n))
    if depth:
        finish = "finish { ambient 0 emission 0 diffuse 1 brilliance 0 }"
    else:
        finish = "#if (Zcmp_Lit) finish { ambient 0 diffuse 1 } #else finish { ambient 0 emission 1 diffuse 0 } #end"
    for name, (r, g, b) in sorted(colours.items()):
        out.append("#declare %s = texture { pigment { rgb <%r, %r, %r> } %s }" % (name, r, g, b, finish))
    out.append('#include "%s"' % scene_file)
    # The harness's own lines in the language they are written in, the
    # scene's version restored after them.
    out.append("#declare Zcmp_Version = version;")
    out.append("#version 3.7;")
    for n, frame in enumerate(frame_list, 1):
        if frame.camera is None:
            continue
        out.append(this_frame(n))
        out.append(frame.camera)
        if frame.lit == VIEW_LIGHT:
            out.append("light_source { %s color rgb 0.5 parallel point_at %s }"
                       % (vec(frame.location), vec(tuple(a + b for a, b in zip(frame.location, frame.direction)))))
        elif depth:
            out.append("light_source { %s color rgb %r parallel point_at %s fade_distance %r fade_power 1 shadowless }"
                       % (vec(frame.location), LIGHT_LEVEL,
                          vec(tuple(a + b for a, b in zip(frame.location, frame.direction))), depth_range))
            out.append("background { rgb 0 }")
        out.append("#end")
    out.append("#version Zcmp_Version;")
    return "\n".join(out) + "\n"


# --- Running POV-Ray ----------------------------------------------------------

def run_povray(work, source, first, last, total, size, prefix, library=(), extra=()):
    """Renders frames first to last of total of source in the folder work
    (POV-Ray as Debian sets it up writes only below the current folder and
    /tmp); returns POV-Ray's console text."""
    command = [POVRAY, "-D", "+I" + source, "+O" + prefix, "+W%d" % size, "+H%d" % size, "-A", "+FP16",
               "File_Gamma=1.0", "+WT1", "-P", "+KI0", "+KF0", "+KFI1", "+KFF%d" % total,
               "+SF%d" % first, "+EF%d" % last, *["+L" + path for path in library], *extra]
    try:
        done = subprocess.run(command, cwd=work, capture_output=True, text=True, errors="replace", timeout=300)
    except FileNotFoundError:
        raise PovrayError("POV-Ray (%s) is not installed" % POVRAY)
    except subprocess.TimeoutExpired:
        raise PovrayError("POV-Ray took more than 300 seconds on %s" % source)
    text = done.stdout + done.stderr
    if done.returncode != 0 or "Parse Error" in text or "Render failed" in text:
        raise PovrayError(povray_error(text) or "POV-Ray failed (status %d) on %s" % (done.returncode, source))
    return text


def povray_error(text):
    """POV-Ray's error message, on one line: POV-Ray wraps its console lines
    at 80 columns, each continuation beginning with a blank."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if "Parse Error" in line or "Fatal error" in line:
            message = [line.strip()]
            for more in lines[i + 1:]:
                if not more.startswith(" "):
                    break
                message.append(more.strip())
            return " ".join(message)
    return ""


STATISTICS = ("Finite Objects", "Infinite Objects", "Light Sources", "Total")


def statistics(text):
    """The counts of POV-Ray's parse statistics, of the first frame in text
    (every frame parses the same scene)."""
    counts = {}
    for key in STATISTICS:
        m = re.search(r"^%s:\s+(\d+)" % key, text, re.MULTILINE)
        if m:
            counts[key] = int(m.group(1))
    return counts


def read_ppm(path):
    """(width, height, raw, pixels) of a PPM, pixels a list of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:  # P6, width, height, largest value, with POV-Ray's comments between
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    width, height, top = int(fields[1]), int(fields[2]), int(fields[3])
    count = width * height * 3
    wide = top > 255
    raw = data[pos:pos + count * (2 if wide else 1)]
    values = struct.unpack((">%dH" if wide else "%dB") % count, raw)
    return width, height, raw, [values[i:i + 3] for i in range(0, count, 3)]


UNDECLARED = re.compile(r"in 'texture', undeclared identifier '([A-Za-z_][A-Za-z0-9_]*)' found instead")


def bounds_pass(work, tag, prepared, names, library=()):
    """Parses the scene once with its objects' extents told: POV-Ray's bounds
    of the scene's finite objects (or None), and the texture names it needs
    declared: names, and any more that POV-Ray finds undeclared in a texture.
    prepared(names) gives the scene's text and the colours to declare for
    the names known so far."""
    names = set(names)
    for _ in range(100):
        text, colours = prepared(names)
        told = "%s_extents.inc" % tag
        with open(os.path.join(work, told), "w", encoding="latin-1", newline="") as f:
            f.write(scene_text.with_extents_told(text))
        with open(os.path.join(work, "%s_extents.pov" % tag), "w", encoding="latin-1") as f:
            f.write(wrapper(told, colours, [], 1.0, depth=False))
        try:
            console = run_povray(work, "%s_extents.pov" % tag, 1, 1, 1, 1, "%s_extents" % tag, library, ["+GD"])
            break
        except PovrayError as error:
            m = UNDECLARED.search(str(error))
            if not m or m.group(1) in names:
                raise
            names.add(m.group(1))
    low, high = [math.inf] * 3, [-math.inf] * 3
    for m in re.finditer(r"^Zcmp_(low|high) (\S+) (\S+) (\S+)$", console, re.MULTILINE):
        v = [float(x) for x in m.group(2, 3, 4)]
        if m.group(1) == "low":
            low = [min(a, b) for a, b in zip(low, v)]
        else:
            high = [max(a, b) for a, b in zip(high, v)]
    return (None if low[0] == math.inf else (low, high)), names


class Render:
    """A scene rendered: each frame's image, and POV-Ray's parse statistics."""

    def __init__(self, images, counts):
        self.images, self.statistics = images, counts


def start_render(pool, work, tag, scene_file, colours, frame_list, depth_range, size, depth=True, library=()):
    """Starts the runs that render the frames of a scene, a few frames each,
    in pool; finish_render() waits for them."""
    source = "%s.pov" % tag
    with open(os.path.join(work, source), "w", encoding="latin-1") as f:
        f.write(wrapper(scene_file, colours, frame_list, depth_range, depth))
    total = len(frame_list)
    runs = [pool.submit(run_povray, work, source, first, min(first + FRAMES_PER_RUN - 1, total), total, size, tag,
                        library)
            for first in range(1, total + 1, FRAMES_PER_RUN)]
    return work, tag, total, runs


def finish_render(started):
    work, tag, total, runs = started
    texts = [run.result() for run in runs]
    # POV-Ray numbers the frames of an animation with as many digits as the
    # last has, and a single frame not at all.
    digits = len(str(total))
    files = ["%s%0*d.ppm" % (tag, digits, n) for n in range(1, total + 1)] if total > 1 else ["%s.ppm" % tag]
    images = [read_ppm(os.path.join(work, name)) for name in files]
    return Render(images, statistics(texts[0]))


# --- Reading the images back --------------------------------------------------

BACKGROUND, OTHER = -1, -2  # what a pixel shows besides a texture of the palette
NO_DEPTH = None  # the depth of a pixel of a frame rendered without depth: the scene's own camera's


class Decoded:
    """A frame's pixels read back as (texture, depth), each when first asked
    for: the texture's number in the sorted names (or BACKGROUND, OTHER) and
    the depth in scene units (NO_DEPTH where depth_range is None)."""

    def __init__(self, image, colours, depth_range):
        self.width, self.height, self.pixels = image[0], image[1], image[3]
        self.names = sorted(colours)
        number = {name: i for i, name in enumerate(self.names)}
        self.by_colour = {tuple(round(c * LEVELS) for c in colour): number[name] for name, colour in colours.items()}
        self.depth_range = depth_range
        self.read = {}

    def at(self, k):
        known = self.read.get(k)
        if known is None:
            pixel = self.pixels[k]
            top = max(pixel)
            if top == 0:
                known = (BACKGROUND, NO_DEPTH)
            else:
                scaled = tuple(c / top * LEVELS for c in pixel)
                key = tuple(round(c) for c in scaled)
                texture = self.by_colour.get(key, OTHER)
                if max(abs(a - b) for a, b in zip(scaled, key)) > 0.05:
                    texture = OTHER
                known = (texture, self.depth(top))
            self.read[k] = known
        return known

    def texture(self, k):
        return self.at(k)[0]

    def depth_at(self, k):
        return self.at(k)[1]

    def depth(self, top):
        if self.depth_range is None:
            return NO_DEPTH
        return self.depth_range * (2 * LIGHT_LEVEL / (top / 65535) - 1)

    def quantum(self, k):
        """The depth one step of brightness stands for at pixel k."""
        depth = self.depth_at(k)
        if depth is NO_DEPTH:
            return 0.0
        v = 2 * LIGHT_LEVEL / (1 + depth / self.depth_range)
        return self.depth_range * 2 * LIGHT_LEVEL / (65535 * v * v)

    def name(self, k):
        texture = self.texture(k)
        name = self.names[texture]
        return name[len(scene_text.TEXTURE_PREFIX):] if name.startswith(scene_text.TEXTURE_PREFIX) else name

    def what(self, k):
        texture, depth = self.at(k)
        if texture == BACKGROUND:
            return "nothing"
        name = "another colour" if texture == OTHER else self.name(k)
        return name + ("" if depth is NO_DEPTH else " at depth %.2f" % depth)


# --- Pictures for a person ------------------------------------------------

def write_png(path, width, height, rows):
    """An 8-bit RGB PNG of rows, each a bytes object of width * 3."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def contact_sheet(path, images, marks=(), columns=8):
    """Every frame of a rendering side by side, in the order of the frames;
    marks, a set of (frame, pixel), are drawn in white."""
    width, height, gap = images[0][0], images[0][1], 2
    count = (len(images) + columns - 1) // columns
    sheet_width = columns * (width + gap)
    sheet = [bytearray(b"\x40\x40\x40" * sheet_width) for _ in range(count * (height + gap))]
    # sixteen linear bits to eight with the usual gamma, for the eye
    eight = [int(255 * (v / 255) ** (1 / 2.2)) for v in range(256)]
    for n, (w, h, _, pixels) in enumerate(images):
        ox, oy = (n % columns) * (width + gap), (n // columns) * (height + gap)
        for y in range(h):
            line = sheet[oy + y]
            for x in range(w):
                value = b"\xff\xff\xff" if (n, y * w + x) in marks else bytes(eight[v >> 8] for v in pixels[y * w + x])
                line[(ox + x) * 3:(ox + x) * 3 + 3] = value
    write_png(path, sheet_width, len(sheet), [bytes(r) for r in sheet])
