#!/usr/bin/env python3
"""Writes a map's brushes back as a POV-Ray scene, to see the map beside the
scene it came from, in POV-Ray itself.

    tools/map_to_pov.py MAP [POV]      (the scene goes to standard output without POV)

Each brush becomes the intersection of its face planes, each plane taken from
its three points with the normal (p1 - p2) x (p3 - p2) pointing out of the
brush, as the map compilers take them, and textured with its face's texture
name. A brush whose planes enclose no solid (flat, open, or with its faces
pointing inward) encloses nothing for the compilers either: it is left out,
with a comment that says why. The player start becomes the camera, looking
the way the player faces, and each light a light source.

    tools/map_to_pov.py keep.map keep-map.pov && povray +Ikeep-map.pov +W640 +H480
"""
import argparse
import fractions
import hashlib
import itertools
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import map_view  # noqa: E402  (the map reader the picture script uses)

IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")


def texture_identifier(name):
    """The POV-Ray identifier that stands for a map texture name. A name that
    is an identifier with a capital letter in it is used as it is, so that it
    is the scene's own name (POV-Ray's reserved words are all in small
    letters); any other name ("scale", "*water", "") is spelled out
    byte by byte after "Map_", which no two names share."""
    if IDENTIFIER.match(name) and any(c.isupper() for c in name):
        return name
    return "Map_" + "".join(c if c.isalnum() and c.isascii() else "_%02X" % ord(c) for c in name)


def face_plane(points):
    """The face's outward normal and a point of its plane, or None for three
    points on one line, which give no plane."""
    p1, p2, p3 = points
    normal = map_view.cross(map_view.sub(p1, p2), map_view.sub(p3, p2))
    if normal == (0, 0, 0):
        return None
    if all(isinstance(v, int) for v in normal):  # the shortest normal, for reading
        common = math.gcd(*normal)
        normal = tuple(v // common for v in normal)
    return normal, p2


def whole(value):
    """A map coordinate as an exact number: the map writes integers, but a
    hand-edited map may hold a fraction."""
    return fractions.Fraction(value).limit_denominator(1 << 20) if value != int(value) else int(value)


def solid_corners(planes):
    """The corners of the solid the half-spaces n.x <= n.p enclose, exactly;
    None when they enclose no solid (nothing, a flat piece, or an open
    region)."""
    far = 1 << 24  # well beyond any map coordinate: a corner on it means the region is open
    bounds = [((s if axis == i else 0 for i in range(3)), far) for axis in range(3) for s in (1, -1)]
    halfspaces = [(n, map_view.dot(n, p)) for n, p in planes]
    halfspaces += [(tuple(n), d) for n, d in bounds]
    corners = set()
    for (n1, d1), (n2, d2), (n3, d3) in itertools.combinations(halfspaces, 3):
        det = map_view.dot(n1, map_view.cross(n2, n3))
        if det == 0:
            continue
        # Cramer's rule for n1.x = d1, n2.x = d2, n3.x = d3, in fractions
        point = tuple(fractions.Fraction(d1 * a + d2 * b + d3 * c, det)
                      for a, b, c in zip(map_view.cross(n2, n3), map_view.cross(n3, n1), map_view.cross(n1, n2)))
        if all(map_view.dot(n, point) <= d for n, d in halfspaces):
            corners.add(point)
    if not corners or any(abs(v) >= far for c in corners for v in c):
        return None
    first = next(iter(corners))
    spans = [map_view.sub(c, first) for c in corners]
    if not any(map_view.dot(a, map_view.cross(b, c)) != 0 for a, b, c in itertools.combinations(spans, 3)):
        return None  # all corners in one plane: flat
    return sorted(corners)


def brush_solid(faces):
    """(planes, corners) of a brush, or (None, why) when it encloses no solid."""
    planes = []
    for (points, texture) in faces:
        exact = tuple(tuple(whole(v) for v in p) for p in points)
        plane = face_plane(exact)
        if plane is not None:
            planes.append((plane[0], plane[1], texture))
    corners = solid_corners([(n, p) for n, p, _ in planes])
    if corners is not None:
        return planes, corners
    if solid_corners([(tuple(-v for v in n), p) for n, p, _ in planes]) is not None:
        return None, "its faces point into the brush"
    if len(planes) < len(faces):
        return None, "it is flat: %d of its faces have their three points on one line" % (len(faces) - len(planes))
    return None, "its planes enclose no solid"


def number(value):
    if isinstance(value, fractions.Fraction) and value.denominator == 1:
        return str(value.numerator)
    if isinstance(value, (float, fractions.Fraction)):
        value = float(value)
        return str(int(value)) if value == int(value) else repr(value)
    return str(value)


def vector(values):
    return "<" + ", ".join(number(v) for v in values) + ">"


def brush_lines(index, faces, line):
    """The POV-Ray text of one brush, or a comment for one that encloses nothing."""
    planes, corners = brush_solid(faces)
    where = "brush %d (map line %d)" % (index, line)
    if planes is None:
        return ["// %s encloses nothing for the map compilers: %s" % (where, corners)]
    out = ["// " + where, "intersection {"]
    for normal, point, texture in planes:
        out.append("  plane { %s, 0 translate %s texture { %s } }"
                   % (vector(normal), vector(point), texture_identifier(texture)))
    # The planes of a turned face are unbounded for POV-Ray; the brush is not.
    # Its corners and a hair, so that POV-Ray orders it among the other
    # objects as it does a box with these corners.
    low = [float(min(c[i] for c in corners)) - 1e-4 for i in range(3)]
    high = [float(max(c[i] for c in corners)) + 1e-4 for i in range(3)]
    out.append("  bounded_by { box { %s, %s } }" % (vector(low), vector(high)))
    out.append("}")
    return out


def colour(name):
    """A colour of the texture name, the picture script's hue for it."""
    hue = int(hashlib.sha1(name.encode()).hexdigest()[:4], 16) % 360
    saturation, lightness = 0.45, 0.62
    c = (1 - abs(2 * lightness - 1)) * saturation
    x = c * (1 - abs((hue / 60) % 2 - 1))
    r, g, b = [(c, x, 0), (x, c, 0), (0, c, x), (0, x, c), (x, 0, c), (c, 0, x)][hue // 60 % 6]
    m = lightness - c / 2
    return tuple(round(v + m, 3) for v in (r, g, b))


def brush_records(text):
    """The brushes of a map with the line each opens on, in the order of the
    map: (entity keys, faces, line)."""
    entities = map_view.read_map(text)
    lines = text.splitlines()
    openers = [i + 1 for i, l in enumerate(lines) if l.strip() == "{"]
    # Every "{" opens an entity or a brush, in the order read_map meets them.
    records, k = [], 0
    for keys, brushes in entities:
        k += 1
        for faces in brushes:
            records.append((keys, faces, openers[k] if k < len(openers) else 0))
            k += 1
    return entities, records


def write_scene(text, source="the map", markers=False, entities=True, leave_out=()):
    """The POV-Ray scene of a map's text; brushes with a face of a texture
    named in leave_out are left out."""
    entity_list, records = brush_records(text)
    names = sorted({texture for _, faces, _ in records for _, texture in faces})
    out = ["// %s written back as POV-Ray by map_to_pov.py: each brush the intersection of its face planes"
           % source,
           "#version 3.7;",
           "global_settings { assumed_gamma 1.0 }",
           "",
           "// A colour for each texture name, unless one is declared before this scene."]
    for name in names:
        identifier = texture_identifier(name)
        label = "" if identifier == name else "  // map texture \"%s\"" % name
        out.append("#ifndef (%s) #declare %s = texture { pigment { rgb %s } finish { ambient 0.25 diffuse 0.75 } } #end%s"
                   % (identifier, identifier, vector(colour(name)), label))
    out.append("")
    for index, (_, faces, line) in enumerate(records, 1):
        left_out = sorted({t for _, t in faces} & set(leave_out))
        if left_out:
            out.append("// brush %d (map line %d) left out: it has texture %s" % (index, line, left_out[0]))
            continue
        out.extend(brush_lines(index, faces, line))
    if entities:
        out.extend(entity_lines(entity_list, records, markers))
    return "\n".join(out) + "\n"


def camera_line(location, facing):
    """A camera at location looking along facing, z up, with the right-handed
    map's x, y and z as they are (POV-Ray's own default is left-handed)."""
    length = math.sqrt(sum(f * f for f in facing))
    d = tuple(f / length for f in facing)
    up = tuple(u - d[2] * v for u, v in zip((0, 0, 1), d))
    if max(abs(u) for u in up) < 1e-9:  # looking straight down or up
        up = (0, 1, 0)
    size = math.sqrt(sum(u * u for u in up))
    up = tuple(u / size for u in up)
    right = tuple(v * 4 / 3 for v in map_view.cross(d, up))
    return "camera { location %s direction %s up %s right %s }" % tuple(
        vector(tuple(round(v, 6) + 0 for v in w)) for w in (location, d, up, right))


def entity_lines(entity_list, records, markers):
    out = []
    starts = [k for k, _ in entity_list if k.get("classname") == "info_player_start" and map_view.origin(k)]
    lights = [k for k, _ in entity_list if k.get("classname") == "light" and map_view.origin(k)]
    for keys in lights:
        where = map_view.origin(keys)
        try:
            brightness = float(keys.get("light", "300"))
        except ValueError:
            brightness = 300.0
        # zandrel makes the brightness 500 times the red of the scene's colour: a grey of that red
        out.append("light_source { %s color rgb %s }  // light \"%s\""
                   % (vector(where), number(round(max(brightness, 0) / 500, 4)), keys.get("light", "")))
        if markers:
            out.append("sphere { %s, 4 pigment { rgb <1, 0.85, 0.2> } finish { emission 1 } no_shadow }"
                       % vector(where))
    if starts:
        keys = starts[0]  # the game starts the player at the first
        where = map_view.origin(keys)
        try:
            angle = math.radians(float(keys.get("angle", "0")))
        except ValueError:
            angle = 0.0
        facing = (math.cos(angle), math.sin(angle), 0)
        out.append("// the player start, facing angle %s" % keys.get("angle", "0"))
        out.append(camera_line(where, facing))
        if markers:
            tip = tuple(v + 24 * round(f, 6) for v, f in zip(where, facing))
            out.append("cone { %s, 8, %s, 0 pigment { rgb <0.2, 0.6, 0.25> } finish { emission 1 } no_shadow }"
                       % (vector(where), vector(tip)))
    else:
        corners = [c for _, faces, _ in records for c in (brush_solid(faces)[1] or []) if not isinstance(c, str)]
        if corners:
            low = [float(min(c[i] for c in corners)) for i in range(3)]
            high = [float(max(c[i] for c in corners)) for i in range(3)]
            centre = [(a + b) / 2 for a, b in zip(low, high)]
            size = max(max(b - a for a, b in zip(low, high)), 64)
            location = (centre[0] - 0.6 * size, centre[1] - 1.2 * size, centre[2] + 0.9 * size)
            out.append("// no player start: the whole map seen from above, from the south-west")
            out.append(camera_line(location, tuple(c - l for c, l in zip(centre, location))))
    return out


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="map_to_pov.py",
        description="Writes a map's brushes back as a POV-Ray scene: each brush the intersection of its face "
                    "planes with its faces' texture names, the player start as the camera and the lights as "
                    "light sources.")
    parser.add_argument("map", help="the map file to write back")
    parser.add_argument("pov", nargs="?", help="where to write the scene (standard output if left out)")
    parser.add_argument("--markers", action="store_true",
                        help="also mark the player start (a green cone the way it faces) and the lights (yellow balls)")
    parser.add_argument("--brushes-only", action="store_true",
                        help="leave out the camera and the light sources")
    parser.add_argument("--leave-out", metavar="TEXTURE", action="append", default=[],
                        help="leave out the brushes with a face of this texture, to see behind them (repeatable)")
    args = parser.parse_args(argv)
    try:
        with open(args.map, encoding="latin-1") as map_file:
            text = map_file.read()
    except OSError as error:
        parser.exit(1, f"map_to_pov.py: cannot read {args.map}: {error.strerror}\n")
    try:
        scene = write_scene(text, os.path.basename(args.map), args.markers, not args.brushes_only, args.leave_out)
    except (ValueError, OverflowError) as error:
        parser.exit(1, f"map_to_pov.py: {args.map} is no map: {error}\n")
    if args.pov is None:
        sys.stdout.write(scene)
        return
    try:
        with open(args.pov, "w", encoding="latin-1", newline="\n") as pov_file:
            pov_file.write(scene)
    except OSError as error:
        parser.exit(1, f"map_to_pov.py: cannot write {args.pov}: {error.strerror}\n")


if __name__ == "__main__":
    main()
