#!/usr/bin/env python3
"""Compares two scenes, or a map and a scene, as POV-Ray itself renders them.

    compare.py scenes A.pov B.pov          whether the scenes mean the same to POV-Ray
    compare.py map-vs-scene MAP SCENE.pov  whether the map's brushes are the scene's boxes,
                                           within the band of the cut toward zero

Exit status 0 when they match, 1 when they differ (the first difference on
one line, every one with -v), 2 when POV-Ray cannot be run or stops on a
scene. The tests call compare_scenes() and compare_map_to_scene(), which
return a Result; README.md ("Checking a scene against POV-Ray") says what
the comparison shows and what it does not.
"""
import argparse
import concurrent.futures
import math
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import renders  # noqa: E402
import scene_text  # noqa: E402
from renders import NO_DEPTH, Decoded, PovrayError  # noqa: E402
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import map_to_pov  # noqa: E402

SIZE = 128  # pixels across every frame
JOBS = 16  # POV-Ray runs at once: each mostly waits (POV-Ray polls its stages), on one render thread
BAND = 3.0  # map units a brush's face may lie off its box's: three points, each cut by under a unit
POOL = concurrent.futures.ThreadPoolExecutor(JOBS)
OWN_CAMERA_SHARE = 0.005  # of the pixels seen from the scene's own camera that may differ


class Result:
    """equal, the first difference or what was compared (reason), and every
    difference found (details)."""

    def __init__(self, equal, reason, details=()):
        self.equal, self.reason, self.details = equal, reason, list(details)

    def __bool__(self):
        return self.equal

    def __repr__(self):
        return "Result(%s, %r)" % (self.equal, self.reason)


# --- One pixel against the other frame -------------------------------------

def near(d1, d2, tolerance):
    if d1 is NO_DEPTH or d2 is NO_DEPTH:
        return d1 is d2
    return abs(d1 - d2) <= tolerance


def neighbours(k, width, height, radius):
    """The pixels within radius of pixel k, and how many steps away each is."""
    y, x = divmod(k, width)
    for qy in range(max(0, y - radius), min(height, y + radius + 1)):
        for qx in range(max(0, x - radius), min(width, x + radius + 1)):
            yield qy * width + qx, max(abs(qy - y), abs(qx - x))


def tolerance(a, b, k, band):
    """band, and two and a half steps of brightness of either frame."""
    return band + 2.5 * max(a.quantum(k), b.quantum(k))


STEEPEST = 4.0  # depth per lateral unit of the steepest face whose slope is read from its pixels


def slope(mine, k, pixel):
    """The change of depth per pixel of the face mine shows at pixel k, along
    x and along y, read from the pixels beside it that show the same face
    (its texture, and a depth that runs on from it); None where no pixel
    beside it does."""
    texture, depth = mine.at(k)
    if depth is NO_DEPTH or not pixel:
        return None
    y, x = divmod(k, mine.width)
    found = []
    for dx, dy in ((1, 0), (0, 1)):
        steps = []
        for sign in (1, -1):
            qx, qy = x + sign * dx, y + sign * dy
            if 0 <= qx < mine.width and 0 <= qy < mine.height:
                q = qy * mine.width + qx
                if mine.texture(q) == texture and mine.depth_at(q) is not NO_DEPTH:
                    step = (mine.depth_at(q) - depth) * sign
                    if abs(step) <= STEEPEST * pixel:
                        steps.append(step)
        found.append(sum(steps) / len(steps) if steps else None)
    return None if None in found else tuple(found)


def explained(k, mine, other, radius, band, pixel):
    """Whether the face mine shows at pixel k, other shows there or within
    radius pixels, at the depth the face has there (its slope read from
    mine), within band; a face seen almost edge on, at any depth."""
    texture, depth = mine.at(k)
    allowed = tolerance(mine, other, k, band)
    if other.at(k) == (texture, depth) or other.texture(k) == texture and near(other.depth_at(k), depth, allowed):
        return True
    if radius == 0:
        return False
    gradient = slope(mine, k, pixel) if depth is not NO_DEPTH else None
    y, x = divmod(k, mine.width)
    for q, steps in neighbours(k, mine.width, mine.height, radius):
        if other.texture(q) != texture:
            continue
        if depth is NO_DEPTH or other.depth_at(q) is NO_DEPTH:
            if depth is other.depth_at(q):
                return True
            continue
        qy, qx = divmod(q, mine.width)
        if gradient is None:
            # A sliver of a face, or one seen almost edge on, whose depth runs
            # far with a pixel: a band's tilt may put it anywhere along the
            # view, and the views across it judge it.
            return True
        elif abs(other.depth_at(q) - (depth + gradient[0] * (qx - x) + gradient[1] * (qy - y))) <= allowed:
            return True
    return False


class FrameResult:
    """The pixels of a frame that differ, those that show coinciding faces,
    those let pass as a share of the scene's own camera's, and the first
    difference in words; decoded holds the two frames read back."""

    def __init__(self, frame, differing=(), coinciding=(), first=None, decoded=None, let_pass=()):
        self.frame, self.coinciding, self.decoded, self.let_pass = frame, list(coinciding), decoded, list(let_pass)
        self.differing, self.first = list(differing), first
        if decoded and self.differing:
            a, b = decoded
            y, x = divmod(self.differing[0], a.width)
            self.first = "at pixel (%d, %d) the first shows %s, the second %s" % (
                x, y, a.what(self.differing[0]), b.what(self.differing[0]))


def compare_frame(frame, image_a, image_b, colours, depth_range, radius=0, band=0.0, skip=()):
    """Two renderings of one frame, pixel by pixel: equal, or within radius
    and band of each other for a map, or showing either of two coinciding
    faces. A lit frame is compared by its shading, to a step of brightness,
    where its flat twin agrees (skip: the pixels where it does not)."""
    if image_a[2] == image_b[2]:
        return FrameResult(frame)
    pa, pb = image_a[3], image_b[3]
    if frame.lit:
        differing = [k for k in range(len(pa)) if k not in skip and max(abs(x - y) for x, y in zip(pa[k], pb[k])) > 2]
        first = None
        if differing:
            y, x = divmod(differing[0], image_a[0])
            first = "at pixel (%d, %d) the first has %s, the second %s" % (x, y, pa[differing[0]], pb[differing[0]])
        return FrameResult(frame, differing, (), first)
    if frame.camera is None:
        # The scene's own camera, flat textures and no depth: what it sees
        # is told by the share of pixels that differ, a few for faces that
        # coincide, most for a camera of its own.
        differing = [k for k in range(len(pa)) if pa[k] != pb[k]]
        if len(differing) <= OWN_CAMERA_SHARE * len(pa):
            return FrameResult(frame, let_pass=differing)
        a = Decoded(image_a, colours, None)
        b = Decoded(image_b, colours, None)
        return FrameResult(frame, differing, (), decoded=(a, b))
    a = Decoded(image_a, colours, depth_range)
    b = Decoded(image_b, colours, depth_range)
    differing = [k for k in range(len(pa)) if pa[k] != pb[k] and not (
        explained(k, a, b, radius, band, frame.pixel) and explained(k, b, a, radius, band, frame.pixel))]
    return FrameResult(frame, differing, (), decoded=(a, b))


def faces_apart(result, band):
    """The differing pixels of a frame where each rendering shows a face of
    its own texture, the two at one depth, within band: where two faces may
    coincide, or lie within the band of each other."""
    if not result.differing or result.decoded is None or result.frame.camera is None:
        return []
    a, b = result.decoded
    return [k for k in result.differing if a.texture(k) >= 0 and b.texture(k) >= 0
            and a.depth_at(k) is not NO_DEPTH and b.depth_at(k) is not NO_DEPTH
            and near(a.depth_at(k), b.depth_at(k), tolerance(a, b, k, band))]


def take_back_coinciding(results, frame_list, without, colours, depth_range, size, band):
    """Takes back the differing pixels where one rendering shows a face of
    one texture and the other a face of another at the same depth (within
    band), and the first, rendered again without that texture, shows the
    other's face right there: two faces that coincide, of which POV-Ray shows
    either by the last bit of their depths, or that lie within the band of
    each other and the cut toward zero put in the other order. without(side,
    texture, frames, tag) starts the rendering of side (0 or 1) without the
    faces of texture, and returns what gives its images when they are done."""
    wanted = {}  # (side, texture): frame numbers
    candidates = {n: faces_apart(r, band) for n, r in enumerate(results)}
    for n, ks in candidates.items():
        for k in ks:
            for side in (0, 1):
                shown = results[n].decoded[side]
                wanted.setdefault((side, shown.names[shown.texture(k)]), set()).add(n)
    started = [(side, texture, sorted(numbers),
                without(side, texture, [frame_list[n] for n in sorted(numbers)], "without%d" % i))
               for i, ((side, texture), numbers) in enumerate(sorted(wanted.items()))]
    taken = {n: set() for n in candidates}
    for side, texture, numbers, run in started:
        for n, image in zip(numbers, run()):
            result = results[n]
            shown, other = result.decoded[side], result.decoded[1 - side]
            behind = Decoded(image, colours, depth_range)
            radius = band_pixels(band, result.frame.pixel)
            for k in candidates[n]:
                if shown.names[shown.texture(k)] == texture and explained(k, other, behind, radius, band,
                                                                          result.frame.pixel):
                    taken[n].add(k)
    for n, ks in taken.items():
        if ks:
            result = results[n]
            results[n] = FrameResult(result.frame, [k for k in result.differing if k not in ks],
                                     result.coinciding + sorted(ks), decoded=result.decoded)


# --- Verdicts -------------------------------------------------------------

def verdict(results, statistics=None, names=("the first", "the second")):
    """The Result of a comparison: the first difference in the order of the
    frames, then the statistics."""
    details = ["%s: %d pixels differ, %s" % (r.frame.name, len(r.differing), r.first.replace(
        "the first", names[0]).replace("the second", names[1])) for r in results if r.differing]
    if statistics and statistics[0] != statistics[1]:
        details.append("POV-Ray's parse statistics differ: %s against %s" % tuple(
            ", ".join("%s %s" % (key, counts.get(key)) for key in renders.STATISTICS) for counts in statistics))
    equal = not details
    coinciding = sum(len(r.coinciding) for r in results)
    if coinciding:
        details.append("%d pixels show either of two faces that coincide, which POV-Ray may show either of" % coinciding)
    for r in results:
        if r.let_pass:
            details.append("%s: %d pixels differ, within the share of %s let pass"
                           % (r.frame.name, len(r.let_pass), "{:.1%}".format(OWN_CAMERA_SHARE)))
    if equal:
        reason = "the same to POV-Ray in %d renderings" % len(results)
        if statistics:
            reason += " and in its parse statistics"
        return Result(True, reason, details)
    return Result(False, details[0], details)


class Work:
    """The folder the renderings are made in, removed at the end; with keep,
    the renderings (as contact sheets, the frames named in frames.txt) and
    the files POV-Ray was given are copied to that folder first."""

    def __init__(self, keep):
        self.keep = keep
        self.path = tempfile.mkdtemp(prefix="zandrel-povray-")

    def close(self, frame_list=(), rendered=(), results=()):
        if self.keep and rendered:
            os.makedirs(self.keep, exist_ok=True)
            marks = {(n, k) for n, r in enumerate(results) for k in r.differing}
            for tag, render in rendered:
                renders.contact_sheet(os.path.join(self.keep, "%s.png" % tag), render.images, marks)
            with open(os.path.join(self.keep, "frames.txt"), "w") as f:
                f.write("".join("%d %s\n" % (n, frame.name) for n, frame in enumerate(frame_list, 1)))
                f.write("(eight frames a row in the pictures; white: the pixels that differ)\n")
            for name in os.listdir(self.path):
                if name.endswith((".pov", ".inc")):
                    shutil.copy(os.path.join(self.path, name), self.keep)
        shutil.rmtree(self.path, ignore_errors=True)


def union_bounds(*bounds):
    present = [b for b in bounds if b]
    if not present:
        return [-64.0] * 3, [64.0] * 3  # nothing finite: a room's worth about the origin
    return ([min(b[0][i] for b in present) for i in range(3)], [max(b[1][i] for b in present) for i in range(3)])


def own_names(error, scenes):
    """POV-Ray's message with the harness's copies of a scene (named after
    its tag in scenes) named as the scene: its edits keep the scene's lines."""
    message = str(error)
    for tag, scene in scenes.items():
        message = re.sub(r"'%s_\w*\.inc'" % tag, "'%s'" % scene.replace("\\", "\\\\"), message)
    return PovrayError(message)


def read(path):
    with open(path, encoding="latin-1", newline="") as f:
        return f.read()


def write(work, name, text):
    with open(os.path.join(work, name), "w", encoding="latin-1", newline="") as f:
        f.write(text)
    return name


# --- Scene against scene ----------------------------------------------------

def compare_scenes(scene_a, scene_b, size=SIZE, keep=None):
    """Whether two scenes mean the same to POV-Ray: the same textures at the
    same depths in every view from outside and every slice but where two
    faces coincide, the same shading in the views lit by the scenes' lights,
    the same picture from the scene's own camera, and the same parse
    statistics. The views and slices are rendered with the scenes' lights
    dark and the harness's depth light; the rest with the scenes as they
    are, after the texture names they leave undeclared. Where the two show
    faces of two textures at one depth, the one rendered without its face's
    texture must show the other's there."""
    work = Work(keep)
    rendered, frame_list, results = [], [], []
    try:
        texts = {"a": read(scene_a), "b": read(scene_b)}
        library = sorted({os.path.dirname(os.path.abspath(p)) for p in (scene_a, scene_b)})
        files = {}
        for tag, text in texts.items():
            files[tag] = write(work.path, "%s_scene.inc" % tag, text)
            files[tag + "_dark"] = write(work.path, "%s_dark_scene.inc" % tag, scene_text.with_lights_dark(text))
        names = scene_text.texture_names(texts["a"]) | scene_text.texture_names(texts["b"])
        passes = {tag: POOL.submit(renders.bounds_pass, work.path, tag,
                                   lambda known, text=text: (text, renders.palette(known)), names, library)
                  for tag, text in texts.items()}
        (bounds_a, names_a), (bounds_b, names_b) = passes["a"].result(), passes["b"].result()
        colours = renders.palette(names_a | names_b)
        frame_list, depth_range = renders.frames(*union_bounds(bounds_a, bounds_b), size)
        views = [n for n, f in enumerate(frame_list) if f.camera and not f.lit]
        others = [n for n in range(len(frame_list)) if n not in views]
        started = {}
        for tag in ("a", "b"):
            started[tag] = (
                renders.start_render(POOL, work.path, tag + "_views", files[tag + "_dark"], colours,
                                     [frame_list[n] for n in views], depth_range, size, True, library),
                renders.start_render(POOL, work.path, tag + "_lit", files[tag], colours,
                                     [frame_list[n] for n in others], depth_range, size, False, library))
        for tag in ("a", "b"):
            in_views, in_others = [renders.finish_render(s) for s in started[tag]]
            images = [None] * len(frame_list)
            for n, image in zip(views, in_views.images):
                images[n] = image
            for n, image in zip(others, in_others.images):
                images[n] = image
            rendered.append((tag, renders.Render(images, in_others.statistics)))
        (_, render_a), (_, render_b) = rendered
        for n, frame in enumerate(frame_list):
            skip = ()
            if frame.lit:
                twin_a, twin_b = render_a.images[frame.twin][3], render_b.images[frame.twin][3]
                skip = {k for k in range(len(twin_a)) if twin_a[k] != twin_b[k]}
            results.append(compare_frame(frame, render_a.images[n], render_b.images[n], colours, depth_range,
                                         skip=skip))

        def without(side, texture, frames_wanted, tag):
            text = scene_text.with_textures_hidden(scene_text.with_lights_dark(texts["ab"[side]]), {texture})
            name = write(work.path, "%s_%s_scene.inc" % ("ab"[side], tag), text)
            started = renders.start_render(POOL, work.path, "%s_%s" % ("ab"[side], tag), name, colours,
                                           frames_wanted, depth_range, size, True, library)
            return lambda: renders.finish_render(started).images
        take_back_coinciding(results, frame_list, without, colours, depth_range, size, 0.0)
    except PovrayError as error:
        raise own_names(error, {"a": scene_a, "b": scene_b}) from None
    finally:
        work.close(frame_list, rendered, results)
    return verdict(results, (render_a.statistics, render_b.statistics))


# --- Map against scene ------------------------------------------------------

def band_pixels(band, pixel):
    """The band in a frame's pixels: the band itself and a pixel more, for
    where an edge falls between two rays; none without a band."""
    return int(math.ceil(band / pixel)) + 1 if band > 0 else 0


def map_scene(map_text, source, leave_out=()):
    """The map written back as POV-Ray, its texture blocks spelled as the
    scene's are for the comparison."""
    text = map_to_pov.write_scene(map_text, source, entities=False, leave_out=leave_out)
    return scene_text.with_textures_named(text, map_identifiers(map_text), lambda name: name)


def map_identifiers(map_text):
    _, records = map_to_pov.brush_records(map_text)
    return {map_to_pov.texture_identifier(t) for _, faces, _ in records for _, t in faces}


def compare_map_to_scene(map_path, scene, band=BAND, size=SIZE, keep=None, hide_other_shapes=True):
    """Whether a map's brushes, written back as POV-Ray, are the scene's boxes
    as POV-Ray renders them, every face within band units of the scene's.
    The scene is rendered with its other shapes hidden (no map has them), its
    lights dark, and each texture block by its name alone (all a map holds);
    depth comes from a light of the harness's own, so that slices have it
    inside solids too."""
    map_text = read(map_path)
    _, records = map_to_pov.brush_records(map_text)
    solids = [map_to_pov.brush_solid(faces) for _, faces, _ in records]
    brushes = [corners for planes, corners in solids if planes is not None]
    corners = [c for b in brushes for c in b]
    identifier = map_to_pov.texture_identifier
    original = read(scene)
    if hide_other_shapes:
        original = scene_text.with_other_shapes_hidden(original)
    original = scene_text.with_lights_dark(original)
    library = [os.path.dirname(os.path.abspath(scene))]

    def prepared(names):
        spelled = {scene_text.TEXTURE_PREFIX + identifier(n) for n in names}
        text = scene_text.with_textures_named(original, names, identifier)
        return text, renders.palette(spelled | {scene_text.TEXTURE_PREFIX + m for m in map_identifiers(map_text)})

    work = Work(keep)
    rendered, frame_list, results = [], [], []
    try:
        bounds, names = renders.bounds_pass(work.path, "scene", prepared, scene_text.texture_names(original), library)
        text, colours = prepared(names)
        file_scene = write(work.path, "scene_scene.inc", text)
        file_map = write(work.path, "map_scene.inc", map_scene(map_text, os.path.basename(map_path)))
        bounds_map = None
        if corners:
            bounds_map = ([float(min(c[i] for c in corners)) for i in range(3)],
                          [float(max(c[i] for c in corners)) for i in range(3)])
        low, high = union_bounds(bounds, bounds_map)
        frame_list, depth_range = renders.frames(low, high, size, brushes, scene_only=False)
        started = [renders.start_render(POOL, work.path, tag, name, colours, frame_list, depth_range, size, True,
                                        library) for tag, name in (("scene", file_scene), ("map", file_map))]
        render_scene, render_map = [renders.finish_render(s) for s in started]
        rendered = [("scene", render_scene), ("map", render_map)]
        for n, frame in enumerate(frame_list):
            results.append(compare_frame(frame, render_map.images[n], render_scene.images[n], colours, depth_range,
                                         band_pixels(band, frame.pixel), band))

        def without(side, texture, frames_wanted, tag):
            if side == 0:
                leave_out = {t for _, faces, _ in records for _, t in faces
                             if scene_text.TEXTURE_PREFIX + identifier(t) == texture}
                name = write(work.path, "map_%s_scene.inc" % tag,
                             map_scene(map_text, os.path.basename(map_path), leave_out))
            else:
                name = write(work.path, "scene_%s_scene.inc" % tag, scene_text.with_textures_hidden(text, {texture}))
            started = renders.start_render(POOL, work.path, "%s_%s" % (("map", "scene")[side], tag), name, colours,
                                           frames_wanted, depth_range, size, True, library)
            return lambda: renders.finish_render(started).images
        take_back_coinciding(results, frame_list, without, colours, depth_range, size, band)
    except PovrayError as error:
        raise own_names(error, {"scene": scene, "map": map_path + " written back"}) from None
    finally:
        work.close(frame_list, rendered, results)
    return verdict(results, None, ("the map", "the scene"))


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="compare.py",
        description="Compares two scenes, or a map and a scene, as POV-Ray renders them. Exit status 0 when "
                    "they match, 1 when they differ, 2 when POV-Ray cannot render them.")
    commands = parser.add_subparsers(dest="command", required=True, metavar="{scenes,map-vs-scene}")
    scenes = commands.add_parser("scenes", help="whether two scenes mean the same to POV-Ray")
    scenes.add_argument("first")
    scenes.add_argument("second")
    against = commands.add_parser("map-vs-scene", help="whether a map's brushes are a scene's boxes")
    against.add_argument("map")
    against.add_argument("scene")
    against.add_argument("--band", type=float, default=BAND,
                         help="map units a brush's face may lie off its box's (default %(default)s)")
    against.add_argument("--keep-other-shapes", action="store_true",
                         help="render the scene's spheres, planes and other shapes too")
    for command in (scenes, against):
        command.add_argument("--size", type=int, default=SIZE, help="pixels across a frame (default %(default)s)")
        command.add_argument("--keep", metavar="DIR",
                             help="write the renderings and the files POV-Ray was given to DIR")
        command.add_argument("-v", "--verbose", action="store_true", help="print every difference found")
    args = parser.parse_args(argv)
    try:
        if args.command == "scenes":
            result = compare_scenes(args.first, args.second, args.size, args.keep)
        else:
            result = compare_map_to_scene(args.map, args.scene, args.band, args.size, args.keep,
                                          not args.keep_other_shapes)
    except (PovrayError, OSError) as error:
        print("compare.py: %s" % error, file=sys.stderr)
        return 2
    print(("equal: " if result.equal else "differ: ") + result.reason)
    if args.verbose:
        for line in result.details[1 if not result.equal else 0:]:
            print("  " + line)
    return 0 if result.equal else 1


if __name__ == "__main__":
    sys.exit(main())
