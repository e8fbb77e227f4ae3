"""tools/map_view.py on a small map worked by hand and on the converted example."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
module_spec = importlib.util.spec_from_file_location("map_view", os.path.join(HERE, "..", "tools", "map_view.py"))
map_view = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(map_view)

SVG = "{http://www.w3.org/2000/svg}"

# The box 0, 0, 0 to 64, 32, 16, a player start and a light, as Zandrel writes them.
MAP = """{
 "wad"   "gfx/base.wad"
 "classname"     "worldspawn"
 {
  ( 0 0 0 ) ( 0 32 0 ) ( 0 0 16 ) WALL_A 0 0 0 1.0 1.0
  ( 64 0 0 ) ( 64 0 16 ) ( 64 32 0 ) WALL_A 0 0 0 1.0 1.0
  ( 0 0 0 ) ( 0 0 16 ) ( 64 0 0 ) WALL_A 0 0 0 1.0 1.0
  ( 0 32 0 ) ( 64 32 0 ) ( 0 32 16 ) WALL_A 0 0 0 1.0 1.0
  ( 0 0 0 ) ( 64 0 0 ) ( 0 32 0 ) WALL_A 0 0 0 1.0 1.0
  ( 0 0 16 ) ( 0 32 16 ) ( 64 0 16 ) WALL_A 0 0 0 1.0 1.0
 }
}
{
 "classname"     "info_player_start"
 "origin"        "10 -3 5"
 "angle" "0"
}
{
 "light" "500"
 "origin" "1 2 3"
 "classname" "light"
}
""".replace("\n", "\r\n")


def polygon_size(points):
    xs = [float(p.split(",")[0]) for p in points.split()]
    ys = [float(p.split(",")[1]) for p in points.split()]
    return max(xs) - min(xs), max(ys) - min(ys)


class MapView(unittest.TestCase):
    def test_reads_the_entities_their_keys_and_brushes(self):
        entities = map_view.read_map(MAP)
        self.assertEqual(len(entities), 3)
        world, start, light = entities
        self.assertEqual(world[0]["classname"], "worldspawn")
        self.assertEqual(len(world[1]), 1)
        self.assertEqual(len(world[1][0]), 6)
        self.assertEqual(world[1][0][1], (((64.0, 0.0, 0.0), (64.0, 0.0, 16.0), (64.0, 32.0, 0.0)), "WALL_A"))
        self.assertEqual(map_view.origin(start[0]), (10.0, -3.0, 5.0))
        self.assertEqual(light[0]["light"], "500")

    def test_a_box_brush_encloses_its_eight_corners(self):
        faces = map_view.read_map(MAP)[0][1][0]
        corners = sorted((x, y, z) for x in (0.0, 64.0) for y in (0.0, 32.0) for z in (0.0, 16.0))
        self.assertEqual(map_view.brush_vertices(faces), corners)

    def test_a_flat_brush_is_drawn_from_its_points(self):
        flat = map_view.read_map(MAP.replace("64 ", "0 "))[0][1][0]
        self.assertEqual(set(map_view.brush_vertices(flat)),
                         {(0.0, y, z) for y in (0.0, 32.0) for z in (0.0, 16.0)})

    def test_both_views_show_the_brush_and_the_markers(self):
        root = ET.fromstring(map_view.draw(map_view.read_map(MAP)))
        views = root.findall(f"{SVG}g")
        self.assertEqual(len(views), 2)
        plan, side = views
        for view, (width, height) in ((plan, (64, 32)), (side, (64, 16))):
            brushes = [p for p in view.findall(f"{SVG}polygon") if p.get("class") == "brush"]
            self.assertEqual(len(brushes), 1)
            self.assertEqual(len(brushes[0].get("points").split()), 4)
            drawn_width, drawn_height = polygon_size(brushes[0].get("points"))
            self.assertAlmostEqual(drawn_width / drawn_height, width / height, places=1)
            self.assertEqual(brushes[0].find(f"{SVG}title").text, "WALL_A")
            self.assertEqual(len([p for p in view.findall(f"{SVG}polygon") if p.get("class") == "player-start"]), 1)
            self.assertEqual(len(view.findall(f"{SVG}circle")), 1)

    def test_an_empty_map_says_so_in_the_picture(self):
        empty = '{\r\n "wad"   "gfx/base.wad"\r\n "classname"     "worldspawn"\r\n}\r\n'
        for view in ET.fromstring(map_view.draw(map_view.read_map(empty))).findall(f"{SVG}g"):
            notes = [t.text for t in view.findall(f"{SVG}text") if t.get("class") == "empty"]
            self.assertEqual(notes, ["the map is empty: no brushes, no player start, no lights"])
        # Entities without brushes: the markers are drawn and the missing brushes named.
        no_brushes = empty + MAP[MAP.index("}\r\n{") + 3:]
        for view in ET.fromstring(map_view.draw(map_view.read_map(no_brushes))).findall(f"{SVG}g"):
            self.assertEqual([t.text for t in view.findall(f"{SVG}text") if t.get("class") == "empty"], ["no brushes"])
            self.assertEqual(len(view.findall(f"{SVG}circle")), 1)

    def test_its_command_line(self):
        script = os.path.join(HERE, "..", "tools", "map_view.py")
        def run(*arguments):
            return subprocess.run([sys.executable, script, *arguments], capture_output=True, text=True)
        shown = run("--help")
        self.assertEqual(shown.returncode, 0)
        self.assertTrue(shown.stdout.startswith("usage: map_view.py [-h] map [svg]"), shown.stdout)
        self.assertEqual(shown.stderr, "")
        for arguments in ((), ("a.map", "b.svg", "c")):
            refused = run(*arguments)
            self.assertEqual(refused.returncode, 2)
            self.assertTrue(refused.stderr.startswith("usage: map_view.py"), refused.stderr)
            self.assertNotIn("Traceback", refused.stderr)
        missing = run("no-such.map")
        self.assertEqual(missing.returncode, 1)
        self.assertEqual(missing.stderr, "map_view.py: cannot read no-such.map: No such file or directory\n")
        with tempfile.TemporaryDirectory() as scratch:
            map_path, svg_path = os.path.join(scratch, "a.map"), os.path.join(scratch, "a.svg")
            with open(map_path, "w", newline="") as map_file:
                map_file.write(MAP)
            self.assertEqual(run(map_path, svg_path).returncode, 0)
            with open(svg_path, encoding="utf-8") as svg_file:
                self.assertEqual(svg_file.read(), run(map_path).stdout)

    @unittest.skipUnless(os.environ.get("ZANDREL_BIN"), "the converter's path is not given")
    def test_draws_the_converted_example(self):
        with tempfile.TemporaryDirectory() as scratch:
            map_path = os.path.join(scratch, "keep.map")
            subprocess.run([os.environ["ZANDREL_BIN"], os.path.join(HERE, "..", "examples", "keep.pov"), map_path],
                           check=True, stdout=subprocess.DEVNULL)
            with open(map_path, encoding="latin-1") as map_file:
                root = ET.fromstring(map_view.draw(map_view.read_map(map_file.read())))
        for view in root.findall(f"{SVG}g"):
            brushes = [p for p in view.findall(f"{SVG}polygon") if p.get("class") == "brush"]
            self.assertEqual(len(brushes), 11)
            self.assertEqual(len(view.findall(f"{SVG}circle")), 3)


if __name__ == "__main__":
    unittest.main()
