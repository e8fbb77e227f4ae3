"""zandrel-check --fix against POV-Ray: every test scene of the checker that
gets a repair, and a few scenes of this table, repaired; the copy must mean
to POV-Ray what the scene means, and where no warning is left, the map that
zandrel writes of the copy must be the scene's boxes within the cut."""
import concurrent.futures
import os
import re
import subprocess
import tempfile
import unittest

import compare

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK_SCENES = os.path.join(HERE, "..", "check_scenes")

CAMERA = """camera {  // Camera01
  location  <0, -96, 40>
  direction <0, 1.5, 0>
  up <0, 0, 1>
  right <1.33333, 0, 0>
  look_at <0, 0, 32>
}
"""

FLOOR = """box { // Floor
  <-64, -64, -16>, <64, 64, 0>
  texture {
    FLOOR_1
  }
  scale <1, 1, 1>
  rotate <0, 0, 0>
  translate  <0, 0, 0>
}
"""

CRATE = """  <0, 0, 0>, <32, 32, 32>
  texture {
    CRATE
  }
  scale <1, 1, 1>
  rotate <0, 0, 30>
  translate  <16, 8, 0>
}
"""

LAMP = """light_source {   // Lamp
  <0, 0, 64>
  color rgb <1, 1, 1>
}
"""

# name, scene (bytes as text)
OWN_CASES = [
    ("an opener in capitals and one indented by a tab", CAMERA + FLOOR + "Box { // Crate\n" + CRATE
     + "\tbox { // Other\n" + CRATE.replace("<16, 8, 0>", "<-48, 8, 0>")),
    ("a light opener with one blank too few", CAMERA + FLOOR + LAMP.replace("{   //", "{  //")),
    ("a Ctrl-Z inside a word of a comment, and a box after it",
     CAMERA + FLOOR + "// the end of the\x1ascene\n" + "box { // Crate\n" + CRATE),
    ("lines ended by a CR alone", (CAMERA + FLOOR + "Box { // Crate\n" + CRATE).replace("\n", "\r")),
    ("boxes in a comment, in a branch left out and in a declaration never placed",
     CAMERA + FLOOR + "/*\nbox { // Old\n" + CRATE + "*/\n#if (0)\nbox { // Off\n" + CRATE + "#end\n"
     + "#declare Spare =\nbox { // Spare\n" + CRATE.replace("CRATE", "FLOOR_1")),
]

EXPECT = re.compile(r"// expect(?: scene)?: ")


def without_expectations(text):
    """The scene as the checker's tests give it: each line's "// expect"
    comments taken off, the rest kept byte for byte."""
    out = []
    for whole in re.findall(r"[^\n]*\n|[^\n]+$", text):
        end = "\r\n" if whole.endswith("\r\n") else "\n" if whole.endswith("\n") else ""
        line = whole[:len(whole) - len(end)]
        if not end and line.endswith("\r"):
            line, end = line[:-1], "\r"
        while True:
            at = line.rfind("// expect")
            if at < 0 or (at > 0 and line[at - 1] != " ") or not EXPECT.match(line, at):
                break
            line = line[:at - 1] if at > 0 else ""
        out.append(line + end)
    return "".join(out)


def read_bytes(path):
    with open(path, encoding="latin-1", newline="") as f:
        return f.read()


def write_bytes(path, text):
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write(text)


def fix(scene, copy):
    """--fix: its exit status and report."""
    run = subprocess.run([os.environ["CHECK_BIN"], "--fix", copy, scene], capture_output=True, text=True,
                         encoding="latin-1")
    return run.returncode, run.stdout


def with_gamma(text):
    """The scene with the global setting POV-Ray 3.7 asks for, at its end, so
    that line 1 (where a byte-order mark stands) and every line number stay."""
    end = "\r" if "\r" in text and "\n" not in text else "\n"
    return text + ("" if text.endswith(("\n", "\r")) else end) + "global_settings { assumed_gamma 1.0 }" + end


def as_the_harness_reads(path):
    """The scene for the harness, whose own reading of texture names ends a
    line only at a line feed: lines ended by a CR alone, which POV-Ray ends
    there too, as line feeds."""
    text = read_bytes(path)
    if "\r" in text and "\n" not in text:
        path = path + ".lf.pov"
        write_bytes(path, text.replace("\r", "\n"))
    return path


def error_lines(error, scene):
    """The scene's lines POV-Ray's error names; a byte-order mark, on which it
    stops at the scene's first byte, it names at the harness's own line that
    includes the scene."""
    if "value is ef." in str(error) and os.path.basename(scene) not in str(error):
        return {1}
    return {int(n) for n in re.findall(r"line (\d+)", str(error))}


def repaired_lines(report):
    """The scene's lines the report's repairs changed: each note's line, and
    where a note names the lines it wrote anew ("(lines 22 to 30)"), all of them."""
    lines = set()
    for line, said in re.findall(r":(\d+): note: repaired: (.*)", report):
        lines.add(int(line))
        for first, last in re.findall(r"\(lines (\d+) to (\d+)\)", said):
            lines.update(range(int(first), int(last) + 1))
    return lines


class Fix(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.cases = {}
        for name in sorted(os.listdir(CHECK_SCENES)):
            if name.endswith(".pov"):
                cls.cases[name] = without_expectations(read_bytes(os.path.join(CHECK_SCENES, name)))
        for name, text in OWN_CASES:
            cls.cases[name] = text
        cls.repaired = {}
        for name, text in cls.cases.items():
            base = os.path.join(cls.scratch.name, re.sub(r"\W+", "_", name))
            scene, copy = base + ".pov", base + "_fixed.pov"
            write_bytes(scene, with_gamma(text))
            status, report = fix(scene, copy)
            if "note: repaired: " in report:
                cls.repaired[name] = (scene, copy, status, repaired_lines(report))
        with concurrent.futures.ThreadPoolExecutor(6) as runs:
            cls.scenes = {name: runs.submit(cls.compare_copy, scene, copy)
                          for name, (scene, copy, _, _) in cls.repaired.items()}
            cls.maps = {name: runs.submit(cls.compare_map, scene, copy)
                        for name, (scene, copy, status, _) in cls.repaired.items() if status == 0}
            cls.scenes = {name: f.result() for name, f in cls.scenes.items()}
            cls.maps = {name: f.result() for name, f in cls.maps.items()}

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    @staticmethod
    def render(compare_them, *paths):
        try:
            return compare_them(*paths)
        except compare.PovrayError as error:
            return error

    @classmethod
    def compare_copy(cls, scene, copy):
        """The comparison, or what POV-Ray says of the scene and of the copy
        where it cannot read the scene."""
        result = cls.render(compare.compare_scenes, as_the_harness_reads(scene), copy)
        if not isinstance(result, compare.PovrayError):
            return result
        scene = as_the_harness_reads(scene)
        return cls.render(compare.compare_scenes, scene, scene), cls.render(compare.compare_scenes, copy, copy)

    @classmethod
    def compare_map(cls, scene, copy):
        map_path = copy + ".map"
        subprocess.run([os.environ["ZANDREL_BIN"], copy, map_path], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        result = cls.render(compare.compare_map_to_scene, map_path, as_the_harness_reads(scene))
        if isinstance(result, compare.PovrayError):
            # Where POV-Ray cannot read the scene, the copy tells what it means.
            return cls.render(compare.compare_map_to_scene, map_path, copy)
        return result

    def test_the_table_is_repaired(self):
        # Each scene of this table, and most test scenes of the kinds --fix repairs.
        for name, _ in OWN_CASES:
            self.assertIn(name, self.repaired)
        self.assertGreaterEqual(len(self.repaired), 15)

    def test_each_copy_means_what_its_scene_means(self):
        for name, result in self.scenes.items():
            with self.subTest(name):
                if isinstance(result, compare.Result):
                    self.assertTrue(result.equal, "\n".join(result.details))
                    continue
                scene_error, copy_result = result
                self.assertIsInstance(scene_error, compare.PovrayError, "POV-Ray reads the scene, not the copy: %s"
                                      % copy_result)
                if isinstance(copy_result, compare.PovrayError):
                    # POV-Ray stops on the copy where it stops on the scene.
                    self.assertEqual(re.sub(r"File '[^']*'", "", str(copy_result)),
                                     re.sub(r"File '[^']*'", "", str(scene_error)))
                else:
                    # POV-Ray stops on the scene at a line the copy repaired
                    # (a byte-order mark, a no-break space, "Box"), and reads the copy.
                    self.assertTrue(error_lines(scene_error, self.repaired[name][0]) & self.repaired[name][3],
                                    str(scene_error))
                    self.assertTrue(copy_result.equal, "\n".join(copy_result.details))

    def test_each_copy_without_warnings_converts_to_the_scene_s_boxes(self):
        self.assertGreaterEqual(len(self.maps), 10)
        for name, result in self.maps.items():
            with self.subTest(name):
                if isinstance(result, compare.PovrayError):
                    # A scene that POV-Ray cannot read, before and after.
                    self.assertIsInstance(self.scenes[name], tuple)
                    continue
                self.assertTrue(result.equal, "\n".join(result.details))


if __name__ == "__main__":
    unittest.main()
