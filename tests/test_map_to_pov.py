"""tools/map_to_pov.py on small maps worked by hand, and with POV-Ray on the
converted example."""
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "tools")
module_spec = importlib.util.spec_from_file_location("map_to_pov", os.path.join(TOOLS, "map_to_pov.py"))
map_to_pov = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(map_to_pov)

FACE = "  ( %s ) ( %s ) ( %s ) %s 0 0 0 1.0 1.0"
# The box 0, 0, 0 to 64, 32, 16 as the map writer lays out its six faces.
BOX_FACES = [("0 0 0", "0 32 0", "0 0 16"), ("64 0 0", "64 0 16", "64 32 0"), ("0 0 0", "0 0 16", "64 0 0"),
             ("0 32 0", "64 32 0", "0 32 16"), ("0 0 0", "64 0 0", "0 32 0"), ("0 0 16", "0 32 16", "64 0 16")]
# Each face's plane: its outward normal (p1 - p2) x (p3 - p2), shortest, and p2.
BOX_PLANES = [("<-1, 0, 0>", "<0, 32, 0>"), ("<1, 0, 0>", "<64, 0, 16>"), ("<0, -1, 0>", "<0, 0, 16>"),
              ("<0, 1, 0>", "<64, 32, 0>"), ("<0, 0, -1>", "<64, 0, 0>"), ("<0, 0, 1>", "<0, 32, 16>")]


def map_text(faces, texture="WALL_A", entities=""):
    lines = ["{", ' "wad"   "gfx/base.wad"', ' "classname"     "worldspawn"', " {"]
    lines += [FACE % (p1, p2, p3, texture) for p1, p2, p3 in faces]
    lines += [" }", "}"]
    return "\r\n".join(lines) + "\r\n" + entities


START_AND_LIGHT = ('{\r\n "classname"     "info_player_start"\r\n "origin"        "10 -3 5"\r\n "angle" "90"\r\n}\r\n'
                   '{\r\n "light" "300"\r\n "origin" "1 2 3"\r\n "classname" "light"\r\n}\r\n')


class MapToPov(unittest.TestCase):
    def test_a_box_brush_is_the_intersection_of_its_outward_planes(self):
        scene = map_to_pov.write_scene(map_text(BOX_FACES), entities=False)
        planes = re.findall(r"plane \{ (<[^>]*>), 0 translate (<[^>]*>) texture \{ WALL_A \} \}", scene)
        self.assertEqual(planes, BOX_PLANES)
        self.assertIn("intersection {", scene)
        self.assertIn("bounded_by { box { <-0.0001, -0.0001, -0.0001>, <64.0001, 32.0001, 16.0001> } }", scene)
        _, corners = map_to_pov.brush_solid(map_to_pov.brush_records(map_text(BOX_FACES))[1][0][1])
        self.assertEqual(corners, sorted((x, y, z) for x in (0, 64) for y in (0, 32) for z in (0, 16)))

    def test_brushes_that_enclose_nothing_are_left_out_and_said_why(self):
        inward = [(p3, p2, p1) for p1, p2, p3 in BOX_FACES]
        flat = [tuple(p.replace("64 ", "0 ") for p in face) for face in BOX_FACES]
        for faces, why in ((inward, "its faces point into the brush"),
                           (flat, "it is flat: 4 of its faces have their three points on one line")):
            scene = map_to_pov.write_scene(map_text(faces), entities=False)
            self.assertNotIn("intersection {", scene)
            self.assertIn("// brush 1 (map line 4) encloses nothing for the map compilers: " + why, scene)

    def test_texture_names_as_identifiers(self):
        for name, identifier in (("WALL_A", "WALL_A"), ("Crate2", "Crate2"), ("scale", "Map_scale"),
                                 ("*water", "Map__2Awater"), ("+0button", "Map__2B0button"), ("", "Map_"),
                                 ("WALL-A", "Map_WALL_2DA"), ("Map_x", "Map_x"), ("map_x", "Map_map_5Fx")):
            with self.subTest(name):
                self.assertEqual(map_to_pov.texture_identifier(name), identifier)
        scene = map_to_pov.write_scene(map_text(BOX_FACES, "*lava"), entities=False)
        self.assertIn('#declare Map__2Alava = texture', scene)
        self.assertIn('// map texture "*lava"', scene)
        self.assertEqual(scene.count("texture { Map__2Alava }"), 6)

    def test_the_player_start_and_the_lights(self):
        scene = map_to_pov.write_scene(map_text(BOX_FACES, entities=START_AND_LIGHT))
        # Facing 90 degrees is along +y; with z up, x is to the right.
        self.assertIn("camera { location <10, -3, 5> direction <0, 1, 0> up <0, 0, 1> right <1.333333, 0, 0> }", scene)
        self.assertIn('light_source { <1, 2, 3> color rgb 0.6 }  // light "300"', scene)
        self.assertNotIn("sphere", scene)
        marked = map_to_pov.write_scene(map_text(BOX_FACES, entities=START_AND_LIGHT), markers=True)
        self.assertIn("sphere { <1, 2, 3>, 4", marked)
        self.assertIn("cone { <10, -3, 5>, 8, <10, 21, 5>, 0", marked)
        bare = map_to_pov.write_scene(map_text(BOX_FACES, entities=START_AND_LIGHT), entities=False)
        self.assertNotIn("camera", bare)
        self.assertNotIn("light_source", bare)

    def test_brushes_left_out_by_texture(self):
        text = map_text(BOX_FACES, "CEILING_1")
        scene = map_to_pov.write_scene(text, entities=False, leave_out=["CEILING_1"])
        self.assertNotIn("intersection {", scene)
        self.assertIn("// brush 1 (map line 4) left out: it has texture CEILING_1", scene)

    def test_its_command_line(self):
        script = os.path.join(TOOLS, "map_to_pov.py")

        def run(*arguments):
            return subprocess.run([sys.executable, script, *arguments], capture_output=True, text=True)
        shown = run("--help")
        self.assertEqual(shown.returncode, 0)
        self.assertTrue(shown.stdout.startswith("usage: map_to_pov.py [-h]"), shown.stdout)
        refused = run()
        self.assertEqual(refused.returncode, 2)
        self.assertNotIn("Traceback", refused.stderr)
        missing = run("no-such.map")
        self.assertEqual((missing.returncode, missing.stderr),
                         (1, "map_to_pov.py: cannot read no-such.map: No such file or directory\n"))
        with tempfile.TemporaryDirectory() as scratch:
            map_path, pov_path = os.path.join(scratch, "a.map"), os.path.join(scratch, "a.pov")
            with open(map_path, "w", newline="") as f:
                f.write(map_text(BOX_FACES).replace("0 32 0", "0 x 0", 1))
            broken = run(map_path)
            self.assertEqual(broken.returncode, 1)
            self.assertIn("is no map", broken.stderr)
            with open(map_path, "w", newline="") as f:
                f.write(map_text(BOX_FACES, entities=START_AND_LIGHT))
            self.assertEqual(run(map_path, pov_path, "--leave-out", "NOTHING").returncode, 0)
            with open(pov_path) as f:
                self.assertEqual(f.read(), run(map_path).stdout)

    @unittest.skipUnless(os.environ.get("ZANDREL_BIN") and shutil.which("povray"), "needs the converter and POV-Ray")
    def test_povray_reads_the_converted_example(self):
        with tempfile.TemporaryDirectory() as scratch:
            map_path = os.path.join(scratch, "keep.map")
            subprocess.run([os.environ["ZANDREL_BIN"], os.path.join(HERE, "..", "examples", "keep.pov"), map_path],
                           check=True, stdout=subprocess.DEVNULL)
            subprocess.run([sys.executable, os.path.join(TOOLS, "map_to_pov.py"), "--markers", map_path,
                            os.path.join(scratch, "keep-map.pov")], check=True)
            shown = subprocess.run(["povray", "-D", "+Ikeep-map.pov", "+W16", "+H12", "-A", "+Okeep-map.png"],
                                   cwd=scratch, capture_output=True, text=True)
            self.assertEqual(shown.returncode, 0, shown.stderr[-2000:])
            self.assertTrue(os.path.exists(os.path.join(scratch, "keep-map.png")))
        # eleven brushes, a marker for each of the three lights and the player start; three lights
        counts = {key: int(n) for key, n in re.findall(r"^(Finite Objects|Light Sources):\s+(\d+)",
                                                          shown.stdout + shown.stderr, re.MULTILINE)}
        self.assertEqual(counts, {"Finite Objects": 15, "Light Sources": 3})


if __name__ == "__main__":
    unittest.main()
