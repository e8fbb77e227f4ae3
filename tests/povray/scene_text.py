"""The few things the POV-Ray harness reads in a scene's text itself: its
tokens, the names its texture blocks begin with, and the edits that let
POV-Ray report the scene's bounds or render only what a map can hold."""
import re

TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<line_comment>//[^\n]*)
  | (?P<block_comment>/\*)
  | (?P<string>"(?:\\.|[^"\\\n])*"?)
  | (?P<directive>\#\s*[A-Za-z_]+)
  | (?P<number>(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)
  | (?P<word>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<other>.)
""", re.VERBOSE | re.DOTALL)


def tokens(text):
    """(kind, text, start, end) of every token but blanks and comments; block
    comments nest, as POV-Ray reads them."""
    pos, out = 0, []
    while pos < len(text):
        m = TOKEN.match(text, pos)
        kind = m.lastgroup
        if kind == "block_comment":
            depth, pos = 1, pos + 2
            while depth and pos < len(text):
                if text.startswith("/*", pos):
                    depth, pos = depth + 1, pos + 2
                elif text.startswith("*/", pos):
                    depth, pos = depth - 1, pos + 2
                else:
                    pos += 1
            continue
        if kind not in ("space", "line_comment"):
            out.append((kind, m.group(), pos, m.end()))
        pos = m.end()
    return out


def block_end(t, i):
    """The index of the "}" that closes the block whose "{" is t[i]."""
    depth = 0
    for j in range(i, len(t)):
        if t[j][1] == "{":
            depth += 1
        elif t[j][1] == "}":
            depth -= 1
            if depth == 0:
                return j
    return len(t) - 1


def blocks(t, keywords):
    """(first, last) token indices of each block that opens with one of the
    keywords, outermost only."""
    i = 0
    while i < len(t):
        if t[i][1] in keywords and i + 1 < len(t) and t[i + 1][1] == "{":
            j = block_end(t, i + 1)
            yield i, j
            i = j + 1
            continue
        i += 1


def texture_names(text):
    """The names the scene's texture blocks begin with that it may leave to
    an include file: a word with a capital letter (POV-Ray's own words have
    none) right after "texture {"."""
    t = tokens(text)
    return {t[i + 2][1] for i in range(len(t) - 2)
            if t[i][1] == "texture" and t[i + 1][1] == "{" and t[i + 2][0] == "word"
            and any(c.isupper() for c in t[i + 2][1])}


OBJECTS = {"bicubic_patch", "blob", "box", "cone", "cubic", "cylinder", "difference", "disc", "height_field",
           "intersection", "isosurface", "julia_fractal", "lathe", "light_group", "merge", "mesh", "mesh2",
           "object", "ovus", "parametric", "plane", "poly", "polygon", "polynomial", "prism", "quadric", "quartic",
           "smooth_triangle", "sor", "sphere", "sphere_sweep", "superellipsoid", "text", "torus", "triangle",
           "union"}
BOXES_AND_GROUPS = {"box", "difference", "intersection", "light_group", "merge", "object", "union"}


def replaced(text, edits):
    """text with each (start, end, new) edit made, edits that do not
    overlap; each keeps the line ends of what it replaces, so that POV-Ray's
    messages name the scene's own lines."""
    out, last = [], 0
    for start, end, new in sorted(edits):
        out.append(text[last:start])
        out.append(new + "\n" * max(0, text.count("\n", start, end) - new.count("\n")))
        last = end
    out.append(text[last:])
    return "".join(out)


def with_extents_told(text):
    """The scene with each object that stands outside any block declared,
    placed as it was, and its extent told on the debug stream, each corner on
    a line of its own (POV-Ray wraps its console lines at 80 columns):
    POV-Ray's own bounds of what the scene shows. Infinite objects are not
    told."""
    t = tokens(text)
    edits, depth, i = [], 0, 0
    while i < len(t):
        word = t[i][1]
        if word == "{":
            depth += 1
        elif word == "}":
            depth -= 1
        elif (depth == 0 and word in OBJECTS and i + 1 < len(t) and t[i + 1][1] == "{"
              and (i == 0 or t[i - 1][1] != "=")):
            j = block_end(t, i + 1)
            # The object's own lines as they are, the harness's after its
            # closing brace on the same line.
            edits.append((t[i][2], t[j][3], "#declare Zcmp_Object = " + text[t[i][2]:t[j][3]] +
                          " object { Zcmp_Object }"
                          " #if (vlength(max_extent(Zcmp_Object)) < 1e9 & vlength(min_extent(Zcmp_Object)) < 1e9)"
                          ' #debug concat("Zcmp_low ", vstr(3, min_extent(Zcmp_Object), " ", 0, 6), "\\n")'
                          ' #debug concat("Zcmp_high ", vstr(3, max_extent(Zcmp_Object), " ", 0, 6), "\\n")'
                          " #end"))
            i = j + 1
            continue
        i += 1
    return replaced(text, edits)


def with_other_shapes_hidden(text):
    """The scene with every shape other than a box made invisible (no_image
    before its closing brace): no map holds them."""
    t = tokens(text)
    return replaced(text, [(t[j][2], t[j][2], " no_image ") for _, j in blocks(t, OBJECTS - BOXES_AND_GROUPS)])


def with_lights_dark(text):
    """The scene with every light source a black one, which lights nothing."""
    t = tokens(text)
    return replaced(text, [(t[i][2], t[j][3], "light_source { <0, 0, 0> color rgb 0 }")
                           for i, j in blocks(t, {"light_source"})])


TEXTURE_PREFIX = "Zcmp_T_"


def with_textures_named(text, names, identifier):
    """The scene with each texture block that begins with one of names made
    that name alone, spelled TEXTURE_PREFIX + identifier(name): the texture
    as a map can give it, by its name, whatever follows the name or the scene
    itself declares under it."""
    t = tokens(text)
    return replaced(text, [(t[i][2], t[j][3], "texture { %s%s }" % (TEXTURE_PREFIX, identifier(t[i + 2][1])))
                           for i, j in blocks(t, {"texture"})
                           if i + 2 < j and t[i + 2][0] == "word" and t[i + 2][1] in names])


def with_textures_hidden(text, names):
    """The scene with each object whose own texture block begins with one of
    names made invisible (no_image before its closing brace): what POV-Ray
    shows behind the faces of those textures."""
    t = tokens(text)
    opened, owners = [], set()  # the keyword and "{" of each block open here; the objects to hide
    for i, (_, word, _, _) in enumerate(t):
        if word == "{":
            opened.append((t[i - 1][1] if i else "", i))
        elif word == "}" and opened:
            opened.pop()
        elif word == "texture" and i + 2 < len(t) and t[i + 1][1] == "{" and t[i + 2][1] in names:
            objects = [brace for keyword, brace in opened if keyword in OBJECTS]
            if objects:
                owners.add(objects[-1])
    return replaced(text, [(t[block_end(t, brace)][2], t[block_end(t, brace)][2], " no_image ") for brace in owners])
