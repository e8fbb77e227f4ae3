"""The POV-Ray harness on a table of small scenes: pairs that mean the same to
POV-Ray, pairs that do not, and maps that zandrel writes against their
scenes, within the band of the cut toward zero and beyond it."""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import unittest

import compare

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples")

# A small room in the modeller's layout: a floor, a block with a core hidden
# inside it, a crate turned by 30 degrees standing on the floor, and a group
# of two boxes (whose texture name, in small letters, POV-Ray must name as
# undeclared); a camera and a light.
ROOM = """// The harness's room
global_settings { assumed_gamma 1.0 }

camera {  // Camera01
  location  <0, -60, 30>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 8>
}

light_source {   // Light01
  <-10, -10, 40>
  color rgb <0.8, 0.8, 0.7>
}

box { // Floor
  <-64, -64, -8>, <64, 64, 0>
  texture {
    FLOOR_1
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}

box { // Block
  <-8, -8, 0>, <8, 8, 16>
  texture {
    WALL_A
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <24, 16, 0>
}

box { // Core
  <-2, -2, 4>, <2, 2, 12>
  texture {
    CORE_X
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <24, 16, 0>
}

box { // Crate
  <0, 0, 0>, <12, 12, 12>
  texture {
    CRATE_WOOD
  }
  scale <1, 1, 1>
  rotate <0, 0, 30>
  translate  <-30, -20, 0>
}

union { // Pair
  box { // Left
    <0, 0, 0>, <8, 4, 6>
    texture {
      wall_b
    }
    scale <1, 1, 1>
    rotate <0, 0, 0>
    translate <-8, 30, 0>
  }
  box { // Right
    <0, 0, 0>, <8, 4, 10>
    texture {
      wall_b
    }
    scale <1, 1, 1>
    rotate <0, 0, 0>
    translate <4, 30, 0>
  }
}
"""


def edited(text, *changes):
    """text with each (old, new) made, each old found exactly once, so that a
    case cannot silently compare a scene with itself."""
    for old, new in changes:
        if text.count(old) != 1:
            raise AssertionError("%r is in the scene %d times" % (old, text.count(old)))
        text = text.replace(old, new)
    return text


CRATE = """  scale <1, 1, 1>
  rotate <0, 0, 30>
  translate  <-30, -20, 0>"""
RIGHT_BOX_TRANSFORM = "    translate <4, 30, 0>\n  }\n}\n"
SECOND_CAMERA = """camera {  // Camera02
  location  <40, 40, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 0>
}
"""


def reformatted(text):
    """The room written otherwise: tabs for the indentation, blank lines
    between the records' lines, the vectors without blanks."""
    text = re.sub(r"^  ", "\t", text, flags=re.MULTILINE)
    text = text.replace("\n}", "\n\n}")
    return re.sub(r"<([^>]*)>", lambda m: "<" + m.group(1).replace(" ", "") + ">", text)


# name, first scene, second scene, equal, the frames that show the difference:
# "outside" (a view from outside among them), or the only kind that does
# ("slice", "lit", "own camera")
SCENE_CASES = [
    ("the same room reformatted", ROOM, reformatted(ROOM), True, None),
    ("a finish after the name, or on a line of its own",
     edited(ROOM, ("    CRATE_WOOD\n", "    CRATE_WOOD\n    finish { phong 0.8 }\n")),
     edited(ROOM, ("    CRATE_WOOD\n", "    CRATE_WOOD finish { phong 0.8 }\n")), True, None),
    ("the crate's turn as a matrix",
     ROOM, edited(ROOM, (CRATE, "  matrix <0.86602540378443860, 0.5, 0, -0.5, 0.86602540378443860, 0, 0, 0, 1,"
                                " -30, -20, 0>")), True, None),
    ("the block's core given twice its size halved, and turned a whole turn",
     ROOM, edited(ROOM, ("  <-2, -2, 4>, <2, 2, 12>", "  <-4, -4, 8>, <4, 4, 24>"),
                  ("    CORE_X\n  }\n  scale <1, 1, 1>", "    CORE_X\n  }\n  scale 0.5 rotate 360*z")), True, None),
    ("the group's move carried into its members",
     edited(ROOM, (RIGHT_BOX_TRANSFORM, "    translate <4, 30, 0>\n  }\n  translate <0, 0, 4>\n}\n")),
     edited(ROOM, ("    translate <-8, 30, 0>", "    translate <-8, 30, 4>"),
            ("    translate <4, 30, 0>", "    translate <4, 30, 4>")), True, None),
    ("a camera that POV-Ray does not render with left out",
     edited(ROOM, ("camera {  // Camera01", SECOND_CAMERA + "\ncamera {  // Camera01")), ROOM, True, None),
    ("the crate moved by one unit",
     ROOM, edited(ROOM, ("  translate  <-30, -20, 0>", "  translate  <-29, -20, 0>")), False, "outside"),
    ("a texture name changed",
     ROOM, edited(ROOM, ("      wall_b\n    }\n    scale <1, 1, 1>\n    rotate <0, 0, 0>\n    translate <4, 30, 0>",
                         "      wall_c\n    }\n    scale <1, 1, 1>\n    rotate <0, 0, 0>\n    translate <4, 30, 0>")),
     False, "outside"),
    ("the finish after a name left out",
     edited(ROOM, ("    CRATE_WOOD\n", "    CRATE_WOOD finish { phong 0.8 }\n")), ROOM, False, "lit"),
    ("the core inside the block moved by one unit",
     ROOM, edited(ROOM, ("  translate  <24, 16, 0>\n}\n\nbox { // Crate", "  translate  <25, 16, 0>\n}\n\nbox { // Crate")),
     False, "slice"),
    ("the core inside the block left out",
     ROOM, edited(ROOM, (ROOM[ROOM.index("box { // Core"):ROOM.index("box { // Crate")], "")), False, "slice"),
    ("the light moved",
     ROOM, edited(ROOM, ("  <-10, -10, 40>", "  <-10, -6, 40>")), False, "lit"),
    ("the camera POV-Ray renders with left out",
     ROOM, edited(ROOM, (ROOM[ROOM.index("camera {"):ROOM.index("light_source")], "")), False, "own camera"),
]




def zandrel(scene_path, map_path):
    subprocess.run([os.environ["ZANDREL_BIN"], scene_path, map_path], check=True, stdout=subprocess.DEVNULL)


TURNED_WALL = """box { // Wall
  <-32, -4, 0>, <32, 4, 24>
  texture {
    WALL_A
  }
  scale <1, 1, 1>
  rotate 90*z
  translate  <40, 0, 0>
}
"""

# The wall turned by 90 degrees, given its turned corners and no turn: the
# repair that puts its brush where the scene has it.
TURNED_WALL_AS_CORNERS = edited(TURNED_WALL, ("  <-32, -4, 0>, <32, 4, 24>", "  <36, -32, 0>, <44, 32, 24>"),
                                ("  rotate 90*z\n  translate  <40, 0, 0>", "  rotate <0, 0, 0>\n  translate  <0, 0, 0>"))
SCENE_CASES.insert(6, ("a turned wall given its turned corners", ROOM + TURNED_WALL, ROOM + TURNED_WALL_AS_CORNERS,
                       True, None))

# name, scene, how the map is made from the scene's, band, equal
MAP_CASES = [
    ("the room", ROOM, None, compare.BAND, True),
    ("a wall turned by 90 degrees, one face a unit nearer zero", ROOM + TURNED_WALL, None, compare.BAND, True),
    ("the same without the band", ROOM + TURNED_WALL, None, 0.0, False),
    ("a top-level translation with one blank, which zandrel does not apply",
     edited(ROOM, ("  translate  <24, 16, 0>\n}\n\nbox { // Core", "  translate <24, 16, 0>\n}\n\nbox { // Core")),
     None, compare.BAND, False),
    ("a texture block on one line, whose name zandrel does not take",
     edited(ROOM, ("  texture {\n    CRATE_WOOD\n  }\n", "  texture { CRATE_WOOD }\n")), None, compare.BAND, False),
    ("a map with the crate moved by five units", ROOM,
     lambda text: moved(text, "CRATE_WOOD", 5), compare.BAND, False),
    ("a map whose hidden core has the block's texture", ROOM,
     lambda text: text.replace("CORE_X", "WALL_A"), compare.BAND, False),
]


def moved(map_text, texture, units):
    """The map with every point of the brushes of texture moved along x."""
    def move(line):
        if texture not in line:
            return line
        return re.sub(r"\( (-?\d+) ", lambda m: "( %d " % (int(m.group(1)) + units), line)
    return "\r\n".join(move(line) for line in map_text.split("\r\n"))


class Harness(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        with concurrent.futures.ThreadPoolExecutor(6) as cases:
            cls.scenes = {name: cases.submit(cls.compare_pair, name, a, b) for name, a, b, _, _ in SCENE_CASES}
            cls.maps = {}
            if os.environ.get("ZANDREL_BIN"):
                cls.maps = {name: cases.submit(cls.compare_map, name, text, make, band)
                            for name, text, make, band, _ in MAP_CASES}
                cls.maps["the bundled example"] = cases.submit(cls.compare_example)
            cls.scenes = {name: f.result() for name, f in cls.scenes.items()}
            cls.maps = {name: f.result() for name, f in cls.maps.items()}

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    @classmethod
    def path(cls, name, suffix):
        return os.path.join(cls.scratch.name, re.sub(r"\W+", "_", name) + suffix)

    @classmethod
    def compare_pair(cls, name, a, b):
        paths = cls.path(name, "_a.pov"), cls.path(name, "_b.pov")
        for path, text in zip(paths, (a, b)):
            with open(path, "w") as f:
                f.write(text)
        return compare.compare_scenes(*paths)

    @classmethod
    def compare_map(cls, name, text, make, band):
        scene, map_path = cls.path(name, ".pov"), cls.path(name, ".map")
        with open(scene, "w") as f:
            f.write(text)
        zandrel(scene, map_path)
        if make:
            with open(map_path, newline="") as f:
                changed = make(f.read())
            with open(map_path, "w", newline="") as f:
                f.write(changed)
        return compare.compare_map_to_scene(map_path, scene, band)

    @classmethod
    def compare_example(cls):
        map_path = cls.path("keep", ".map")
        zandrel(os.path.join(EXAMPLES, "keep.pov"), map_path)
        return compare.compare_map_to_scene(map_path, os.path.join(EXAMPLES, "keep.pov"))

    def test_scene_pairs(self):
        for name, _, _, equal, where in SCENE_CASES:
            with self.subTest(name):
                result = self.scenes[name]
                self.assertEqual(result.equal, equal, "\n".join(result.details))
                differing = [d for d in result.details if "pixels differ" in d]
                if where == "outside":
                    self.assertTrue(any(d.startswith(("view from outside", "slanted")) for d in differing),
                                    "\n".join(result.details))
                elif where:
                    self.assertTrue(differing and all(where in d for d in differing), "\n".join(result.details))

    def test_a_hidden_box_left_out_is_also_counted(self):
        counted = [d for d in self.scenes["the core inside the block left out"].details if "statistics" in d]
        self.assertEqual(counted, ["POV-Ray's parse statistics differ: Finite Objects 6, Infinite Objects 0, "
                                   "Light Sources 1, Total 7 against Finite Objects 5, Infinite Objects 0, "
                                   "Light Sources 1, Total 6"])

    def test_cameras_are_not_counted(self):
        result = self.scenes["the camera POV-Ray renders with left out"]
        self.assertFalse(any("statistics" in d for d in result.details), result.details)

    @unittest.skipUnless(os.environ.get("ZANDREL_BIN"), "the converter's path is not given")
    def test_maps_against_their_scenes(self):
        for name, _, _, _, equal in MAP_CASES + [("the bundled example", None, None, None, True)]:
            with self.subTest(name):
                result = self.maps[name]
                self.assertEqual(result.equal, equal, "\n".join(result.details))

    @unittest.skipUnless(os.environ.get("ZANDREL_BIN"), "the converter's path is not given")
    def test_the_turned_wall_comes_out_a_unit_nearer_zero(self):
        """The case within the band is one: the wall's face at x = 44 comes out
        at 43 at one end, its end at y = 32 at 31 (the brush's corners, as the
        map's planes enclose them)."""
        scene, map_path = self.path("turned wall alone", ".pov"), self.path("turned wall alone", ".map")
        with open(scene, "w") as f:
            f.write(TURNED_WALL)
        zandrel(scene, map_path)
        with open(map_path, newline="") as f:
            _, records = compare.map_to_pov.brush_records(f.read())
        corners = {tuple(int(v) for v in c) for c in compare.map_to_pov.brush_solid(records[0][1])[1]}
        self.assertIn((43, 32, 0), corners)
        self.assertIn((35, 31, 0), corners)
        self.assertNotIn((44, 32, 0), corners)

    def test_the_command_line(self):
        script = os.path.join(HERE, "compare.py")
        same = self.path("command line", ".pov")
        with open(same, "w") as f:
            f.write(ROOM)
        shown = subprocess.run([sys.executable, script, "scenes", same, same], capture_output=True, text=True)
        self.assertEqual((shown.returncode, shown.stdout.split(":")[0]), (0, "equal"), shown.stderr)
        other = self.path("command line moved", ".pov")
        with open(other, "w") as f:
            f.write(edited(ROOM, ("  translate  <-30, -20, 0>", "  translate  <-30, -20, 2>")))
        shown = subprocess.run([sys.executable, script, "scenes", same, other], capture_output=True, text=True)
        self.assertEqual(shown.returncode, 1, shown.stderr)
        self.assertTrue(shown.stdout.startswith("differ: view from outside along +x: "), shown.stdout)
        self.assertEqual(len(shown.stdout.splitlines()), 1)
        broken = self.path("broken", ".pov")
        with open(broken, "w") as f:
            f.write("box { <0, 0, 0>, <1, 1, 1> texture { pigment { nothing } } }\n")
        refused = subprocess.run([sys.executable, script, "scenes", same, broken], capture_output=True, text=True)
        self.assertEqual(refused.returncode, 2)
        # at the scene's own line, whatever the harness's copy of it holds
        self.assertIn("File '%s' line 1: Parse Error" % broken, refused.stderr)


if __name__ == "__main__":
    unittest.main()
