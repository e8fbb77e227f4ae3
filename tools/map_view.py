#!/usr/bin/env python3
"""Draws a map written by Zandrel as an SVG picture: a plan view (from above) and
a side view (from the front) of its brushes, with the player start and the
lights marked.

    tools/map_view.py MAP [SVG]        (the picture goes to standard output without SVG)

Each brush is drawn as the outline of the solid that its six face planes
enclose; a flat brush, which encloses nothing, is drawn from its face points.
A map with nothing to draw says so in the picture.
"""
import argparse
import hashlib
import itertools
import re
import sys

FACE = re.compile(r"^\s*\(\s*(\S+)\s+(\S+)\s+(\S+)\s*\)\s*\(\s*(\S+)\s+(\S+)\s+(\S+)\s*\)"
                  r"\s*\(\s*(\S+)\s+(\S+)\s+(\S+)\s*\)\s*(\S*)")
PAIR = re.compile(r'^\s*"([^"]*)"\s+"([^"]*)"\s*$')


def read_map(text):
    """The entities of a map: a list of (keys, brushes), where keys is a dict and
    each brush a list of faces, each face ((p1, p2, p3), texture)."""
    entities, keys, brushes, faces = [], None, None, None
    depth = 0
    for line in text.splitlines():
        stripped = line.strip()
        if stripped == "{":
            depth += 1
            if depth == 1:
                keys, brushes = {}, []
            else:
                faces = []
        elif stripped == "}":
            if depth == 2:
                brushes.append(faces)
            elif depth == 1:
                entities.append((keys, brushes))
            depth -= 1
        elif depth == 2 and FACE.match(stripped):
            m = FACE.match(stripped)
            n = [float(v) for v in m.groups()[:9]]
            faces.append(((tuple(n[0:3]), tuple(n[3:6]), tuple(n[6:9])), m.group(10)))
        elif depth == 1 and PAIR.match(stripped):
            key, value = PAIR.match(stripped).groups()
            keys[key] = value
    return entities


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def brush_vertices(faces):
    """The corners of the solid enclosed by the face planes, each plane taken
    from its three points with the normal (p1 - p2) x (p3 - p2) pointing out."""
    planes = []
    for (p1, p2, p3), _ in faces:
        normal = cross(sub(p1, p2), sub(p3, p2))
        if dot(normal, normal) > 0:
            planes.append((normal, dot(normal, p2)))
    vertices = set()
    for (n1, d1), (n2, d2), (n3, d3) in itertools.combinations(planes, 3):
        det = dot(n1, cross(n2, n3))
        if abs(det) < 1e-9:
            continue
        # Cramer's rule for n1.x = d1, n2.x = d2, n3.x = d3
        point = tuple((d1 * a + d2 * b + d3 * c) / det
                      for a, b, c in zip(cross(n2, n3), cross(n3, n1), cross(n1, n2)))
        scale = max(1.0, max(abs(v) for v in point))
        if all(dot(n, point) - d <= 1e-6 * scale * (dot(n, n) ** 0.5) for n, d in planes):
            vertices.add(tuple(round(v, 6) for v in point))
    if len(vertices) < 4:  # flat or inside out: no solid, draw the points themselves
        vertices = {p for points, _ in faces for p in points}
    return sorted(vertices)


def hull(points):
    """The convex hull of 2D points, counter-clockwise (Andrew's monotone chain)."""
    points = sorted(set(points))
    if len(points) <= 2:
        return points
    def turn(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in points:
        while len(lower) >= 2 and turn(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(points):
        while len(upper) >= 2 and turn(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def colour(texture):
    hue = int(hashlib.sha1(texture.encode()).hexdigest()[:4], 16) % 360
    return f"hsl({hue}, 45%, 62%)"


def origin(keys):
    try:
        x, y, z = (float(v) for v in keys.get("origin", "").split())
        return (x, y, z)
    except ValueError:
        return None


VIEWS = (("Plan, from above", 0, 1, "x", "y"), ("Side, from the front", 0, 2, "x", "z"))


def draw(entities, width=480, margin=28):
    """The SVG text of the two views side by side."""
    solids = []  # (texture, vertices)
    markers = []  # (kind, position, label)
    for keys, brushes in entities:
        for faces in brushes:
            solids.append((faces[0][1] if faces else "", brush_vertices(faces)))
        where = origin(keys)
        if where is not None and keys.get("classname") == "info_player_start":
            markers.append(("start", where, "player start"))
        elif where is not None and keys.get("classname") == "light":
            markers.append(("light", where, "light " + keys.get("light", "")))
    points = [p for _, vertices in solids for p in vertices] + [m[1] for m in markers] or [(0, 0, 0)]
    low = [min(p[i] for p in points) for i in range(3)]
    high = [max(p[i] for p in points) for i in range(3)]
    span = max(max(high[i] - low[i] for i in range(3)), 1.0)
    scale = (width - 2 * margin) / span
    height = width
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{2 * width}" height="{height}" '
           f'viewBox="0 0 {2 * width} {height}" font-family="sans-serif" font-size="12">',
           f'<rect width="{2 * width}" height="{height}" fill="#fbfbf8"/>']
    for panel, (title, u, v, u_name, v_name) in enumerate(VIEWS):
        left = panel * width
        def place(p):
            return (left + margin + (p[u] - low[u]) * scale, height - margin - (p[v] - low[v]) * scale)
        out.append(f'<g class="view" id="view-{panel}">')
        out.append(f'<rect x="{left + 4}" y="4" width="{width - 8}" height="{height - 8}" '
                   f'fill="none" stroke="#ccc"/>')
        out.append(f'<text x="{left + margin}" y="20">{title} ({u_name} to the right, {v_name} up)</text>')
        if not solids:
            what = "no brushes" if markers else "the map is empty: no brushes, no player start, no lights"
            out.append(f'<text class="empty" x="{left + width / 2:.1f}" y="{height / 2:.1f}" text-anchor="middle" '
                       f'fill="#a33">{what}</text>')
        for texture, vertices in solids:
            outline = hull([place(p) for p in vertices])
            coordinates = " ".join(f"{x:.1f},{y:.1f}" for x, y in outline)
            out.append(f'<polygon class="brush" points="{coordinates}" fill="{colour(texture)}" '
                       f'fill-opacity="0.55" stroke="#333" stroke-width="1"><title>{texture}</title></polygon>')
        for kind, where, label in markers:
            x, y = place(where)
            if kind == "start":
                out.append(f'<polygon class="player-start" points="{x:.1f},{y - 7:.1f} {x - 6:.1f},{y + 5:.1f} '
                           f'{x + 6:.1f},{y + 5:.1f}" fill="#2a8d3a" stroke="#124a1c"/>')
            else:
                out.append(f'<circle class="light" cx="{x:.1f}" cy="{y:.1f}" r="5" fill="#ffd23f" stroke="#a07800"/>')
            out.append(f'<text x="{x + 8:.1f}" y="{y + 4:.1f}" font-size="10">{label}</text>')
        out.append("</g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="map_view.py",
        description="Draws a map written by Zandrel as an SVG picture: a plan view and a side view of its "
                    "brushes, with the player start and the lights marked.")
    parser.add_argument("map", help="the map file to draw")
    parser.add_argument("svg", nargs="?", help="where to write the picture (standard output if left out)")
    args = parser.parse_args(argv)
    try:
        with open(args.map, encoding="latin-1") as map_file:
            picture = draw(read_map(map_file.read()))
    except OSError as error:
        parser.exit(1, f"map_view.py: cannot read {args.map}: {error.strerror}\n")
    if args.svg is None:
        sys.stdout.write(picture)
        return
    try:
        with open(args.svg, "w", encoding="utf-8") as svg_file:
            svg_file.write(picture)
    except OSError as error:
        parser.exit(1, f"map_view.py: cannot write {args.svg}: {error.strerror}\n")


if __name__ == "__main__":
    main()
