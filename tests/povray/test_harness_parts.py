"""The POV-Ray harness's own parts, without POV-Ray: what it reads in a
scene's text, the edits it makes, the colours and depths it reads back, and
its rules for two frames on small frames made by hand."""
import struct
import unittest

import compare
import renders
import scene_text


def frame_of(rows, colours, depth_range=100.0):
    """A frame as POV-Ray writes it under the depth light, from rows of
    (texture, depth) or None for nothing."""
    pixels = []
    for row in rows:
        for cell in row:
            if cell is None:
                pixels.append((0, 0, 0))
                continue
            name, depth = cell
            brightness = 2 * renders.LIGHT_LEVEL / (1 + depth / depth_range)
            pixels.append(tuple(round(65535 * c * brightness) for c in colours[name]))
    raw = struct.pack(">%dH" % (3 * len(pixels)), *(v for p in pixels for v in p))
    return len(rows[0]), len(rows), raw, pixels


FLAT = renders.Frame("a view", "camera {}", (0, 0, -1), (0, 0, 0), 1.0)


class SceneText(unittest.TestCase):
    def test_tokens_leave_out_comments_nested_as_povray_reads_them(self):
        text = 'box /* a /* nested */ comment { */ { // not { this\n "a { string" }'
        self.assertEqual([t[1] for t in scene_text.tokens(text)], ["box", "{", '"a { string"', "}"])

    def test_texture_names_are_the_words_with_capitals_that_begin_a_block(self):
        text = "texture {\n  WALL_A\n}\ntexture { pigment { Red } }\ntexture { stone }\ntexture { T_Wood finish { } }"
        self.assertEqual(scene_text.texture_names(text), {"WALL_A", "T_Wood"})

    def test_lights_made_dark_wherever_they_stand(self):
        text = ("light_source {   // Lamp\n  <0, 0, 1>\n  color rgb <1, 1, 1>\n}\n"
                "union { box { 0, 1 } light_source { 2, 1 } }\n#declare L = light_source { 3, 1 };\n")
        # the lines kept, so that POV-Ray's messages name the scene's own
        self.assertEqual(scene_text.with_lights_dark(text),
                         "light_source { <0, 0, 0> color rgb 0 }\n\n\n\n"
                         "union { box { 0, 1 } light_source { <0, 0, 0> color rgb 0 } }\n"
                         "#declare L = light_source { <0, 0, 0> color rgb 0 };\n")

    def test_shapes_other_than_boxes_hidden_outermost_only(self):
        text = "box { 0, 1 }\nsphere { 0, 1 }\nunion { box { 0, 1 } plane { z, 0 } }\nblob { sphere { 0, 1, 1 } }\n"
        self.assertEqual(scene_text.with_other_shapes_hidden(text),
                         "box { 0, 1 }\nsphere { 0, 1  no_image }\nunion { box { 0, 1 } plane { z, 0  no_image } }\n"
                         "blob { sphere { 0, 1, 1 }  no_image }\n")

    def test_texture_blocks_made_their_name_alone(self):
        text = "texture {\n  WALL_A finish { phong 1 }\n}\ntexture { pigment { Red } }\ntexture { OTHER }\n"
        self.assertEqual(scene_text.with_textures_named(text, {"WALL_A"}, lambda name: name),
                         "texture { Zcmp_T_WALL_A }\n\n\ntexture { pigment { Red } }\ntexture { OTHER }\n")

    def test_only_objects_outside_any_block_and_declaration_tell_their_extent(self):
        text = "#declare B = box { 0, 1 }\nunion { // U\n  box { 0, 1 }\n}\nobject { B }\n"
        told = scene_text.with_extents_told(text)
        self.assertTrue(told.startswith("#declare B = box { 0, 1 }\n#declare Zcmp_Object = union { // U\n"
                                        "  box { 0, 1 }\n} object { Zcmp_Object } #if"), told)
        self.assertEqual(told.count("\n"), text.count("\n"))
        self.assertEqual(told.count("#declare Zcmp_Object"), 2)
        self.assertEqual(told.count('#debug concat("Zcmp_low '), 2)


class Colours(unittest.TestCase):
    def test_distinct_for_every_name_the_palette_holds(self):
        colours = renders.palette("T%03d" % i for i in range(3 * renders.LEVELS ** 2))
        self.assertEqual(len(set(colours.values())), len(colours))
        self.assertTrue(all(max(c) == 1.0 for c in colours.values()))

    def test_texture_and_depth_read_back(self):
        colours = renders.palette(["A", "B", "C"])
        image = frame_of([[("A", 0.0), ("B", 37.5), ("C", 99.0), None]], colours)
        decoded = renders.Decoded(image, colours, 100.0)
        for k, (name, depth) in enumerate((("A", 0.0), ("B", 37.5), ("C", 99.0))):
            self.assertEqual(decoded.name(k), name)
            self.assertAlmostEqual(decoded.depth_at(k), depth, delta=3 * decoded.quantum(k))
        self.assertEqual(decoded.texture(3), renders.BACKGROUND)


class Rules(unittest.TestCase):
    colours = renders.palette(["A", "B"])

    def compare(self, rows_a, rows_b, radius=0, band=0.0):
        return compare.compare_frame(FLAT, frame_of(rows_a, self.colours), frame_of(rows_b, self.colours),
                                     self.colours, 100.0, radius, band)

    def test_a_face_of_another_texture_differs_but_where_faces_coincide(self):
        a = [[("A", 10.0)] * 8 for _ in range(8)]
        b = [row[:] for row in a]
        for y in range(2, 6):
            b[y][2:6] = [("B", 10.0)] * 4
        self.assertEqual(len(self.compare(a, b).differing), 16)
        # The second rendered without B shows a face of A behind the block at
        # its depth: the two coincide there, and POV-Ray may show either.
        # Behind it at another depth, the block has a texture of its own.
        for behind, differing in ((10.0, 0), (12.0, 16), (None, 16)):
            with self.subTest(behind=behind):
                hidden = [[("A", 10.0)] * 8 for _ in range(8)]
                for y in range(2, 6):
                    hidden[y][2:6] = [None if behind is None else ("A", behind)] * 4
                frames = [self.compare(a, b)]
                asked = []

                def without(side, texture, frame_list, tag):
                    asked.append((side, texture))
                    images = frame_of(hidden if side == 1 else [[None] * 8] * 8, self.colours)
                    return lambda: [images]
                compare.take_back_coinciding(frames, [FLAT], without, self.colours, 100.0, 128, 0.0)
                self.assertEqual(sorted(asked), [(0, "A"), (1, "B")])
                self.assertEqual((len(frames[0].differing), len(frames[0].coinciding)), (differing, 16 - differing))

    def test_an_edge_within_the_band_and_beyond_it(self):
        a = [[("A", 10.0)] * 4 + [None] * 4 for _ in range(8)]
        b = [[("A", 10.0)] * 5 + [None] * 3 for _ in range(8)]
        self.assertEqual(len(self.compare(a, b).differing), 8)
        self.assertEqual(self.compare(a, b, radius=1, band=1.0).differing, [])
        # three pixels on: beyond a radius of two from either side of the edge
        c = [[("A", 10.0)] * 7 + [None] for _ in range(8)]
        self.assertEqual(sorted({k % 8 for k in self.compare(a, c, radius=2, band=2.0).differing}), [4, 6])

    def test_a_depth_within_the_band_and_beyond_it(self):
        a = [[("A", 10.0)] * 8 for _ in range(8)]
        b = [[("A", 12.0)] * 8 for _ in range(8)]
        self.assertEqual(self.compare(a, b, radius=3, band=2.5).differing, [])
        self.assertEqual(len(self.compare(a, b, radius=3, band=1.5).differing), 64)


class MapParts(unittest.TestCase):
    def test_the_band_in_pixels_is_a_pixel_more_and_none_without_one(self):
        self.assertEqual([compare.band_pixels(band, 1.0) for band in (0, 0.5, 3, 3.2)], [0, 2, 4, 5])
        self.assertEqual(compare.band_pixels(3, 4.0), 2)

    def test_slices_cut_a_map_through_its_brushes_clear_of_their_faces(self):
        # a floor from 0 to 100, a block from 40 to 60 with a core from 48
        # to 52 inside, a crate from 10 to 20: the first cut goes through
        # all three of floor, block and core, the next through the crate,
        # the last in the widest gap left; none nearer a face than 1.5
        brushes = [[(x, 0, 0) for x in span] for span in ((0, 100), (40, 60), (48, 52), (10, 20))]
        cuts = renders.map_cuts(brushes, [-5, -5, -5], [105, 5, 5])
        self.assertEqual([round(c) for c in cuts[0]], [15, 50, 80])
        faces = [x for b in brushes for x, _, _ in b]
        self.assertTrue(all(abs(c - x) >= renders.CLEARANCE for c in cuts[0] for x in faces))


if __name__ == "__main__":
    unittest.main()
