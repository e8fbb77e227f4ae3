// Writes a large scene in the modeller's export layout, the same bytes for the
// same box count on every machine: top-level and grouped boxes with textures
// and mixed transform lines, groups with transform lines of their own (mostly
// the identity), a camera, a light every 500 boxes, and spheres, cylinders
// and planes, which the converter skips, each with its own texture block and
// transform lines.
//
//   generate_scene BOXES > scene.pov
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

std::uint64_t state = 0x2545F4914F6CDD1DULL;

std::uint64_t next_random()
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

int pick(int n)
{
    return static_cast<int>(next_random() % static_cast<std::uint64_t>(n));
}

// A coordinate as the modeller writes it: an integer or up to three decimals.
void put_number(double limit)
{
    double v = (static_cast<double>(pick(2000001)) / 1000000.0 - 1.0) * limit;
    if (pick(3) == 0)
        std::printf("%d", static_cast<int>(v));
    else
        std::printf("%.3f", v);
}

const char* const textures[] = {"WALL_STONE", "FLOOR_1", "CRATE_WOOD", "METAL_PLATE", "SKY1", "DOOR_IRON", "WOOD_PLANK"};

void put_box(int index, bool nested)
{
    const char* in = nested ? "    " : "  ";
    std::printf("%sbox { // Box%06d\n", nested ? "  " : "", index);
    double x = (pick(4001) - 2000), y = (pick(4001) - 2000), z = pick(1001);
    std::printf("%s<%g, %g, %g>, <%g, %g, %g>\n", in, x, y, z, x + 8 + pick(256), y + 8 + pick(256),
                z + 8 + pick(128));
    std::printf("%stexture {\n%s  %s\n%s}\n", in, in, textures[pick(7)], in);

    int kind = pick(10);
    if (kind < 8)
        std::printf("%sscale <1, 1, 1>\n", in);
    else if (kind == 8)
        std::printf("%sscale <%d.5, 1, %d>\n", in, 1 + pick(3), 1 + pick(2));
    else
        std::printf("%sscale %d\n", in, 1 + pick(3));

    kind = pick(4);
    if (kind < 2)
        std::printf("%srotate <0, 0, 0>\n", in);
    else if (kind == 2)
        std::printf("%srotate <%d, %d, %d>\n", in, pick(4) * 15, pick(2) * 30, pick(24) * 15);
    else
        std::printf("%srotate %d*%c\n", in, pick(24) * 15, "xyz"[pick(3)]);

    if (pick(10) < 7) {
        std::printf("%stranslate%s<", in, nested ? " " : "  ");
        put_number(512);
        std::printf(", ");
        put_number(512);
        std::printf(", ");
        put_number(64);
        std::printf(">\n");
    } else {
        std::printf("%stranslate ", in);
        put_number(256);
        std::printf("*%c\n", "xyz"[pick(3)]);
    }
    std::printf("%s}\n", nested ? "  " : "");
}

// A sphere, cylinder or plane as the modeller writes it: its shape line, a
// texture block and three transform lines, like a box's record.
void put_other_object(long index, bool nested)
{
    const char* in = nested ? "    " : "  ";
    const char* shown = nested ? "  " : "";
    switch (pick(3)) {
    case 0:
        std::printf("%ssphere { // Sphere%ld\n%s<0, 0, 0>, %d\n", shown, index, in, 8 + pick(32));
        break;
    case 1:
        std::printf("%scylinder { // Cylinder%ld\n%s<0, 0, 0>, <0, 0, %d>, %d\n", shown, index, in, 32 + pick(96),
                    4 + pick(12));
        break;
    default:
        std::printf("%splane { // Plane%ld\n%s<0, 0, 1>, %d\n", shown, index, in, -pick(64));
        break;
    }
    std::printf("%stexture {\n%s  %s\n%s}\n", in, in, textures[pick(7)], in);
    std::printf("%sscale <1, 1, 1>\n%srotate <0, 0, 0>\n%stranslate%s<", in, in, in, nested ? " " : "  ");
    put_number(512);
    std::printf(", ");
    put_number(512);
    std::printf(", 0>\n%s}\n", shown);
    if (!nested)
        std::printf("\n");
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: generate_scene BOXES\n");
        return 2;
    }
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    long boxes = std::strtol(argv[1], nullptr, 10);

    std::printf("// Moray export: generated.mdl\n\n#include \"colors.inc\"\n\n");
    std::printf("camera {  // Camera01\n  location  <0, -1800, 400>\n  direction <0, 1.5, 0>\n  up <0, 0, 1>\n"
                "  right <1.33333, 0, 0>\n  look_at <0, 0, 0>\n}\n\n");
    for (long i = 0; i < boxes;) {
        if (i % 500 == 0) {
            std::printf("light_source {   // Light%05ld\n  <", i / 500);
            put_number(2000);
            std::printf(", ");
            put_number(2000);
            std::printf(", %d>\n  color rgb <0.%d, 0.8, 0.7>\n}\n\n", 200 + pick(800), 1 + pick(9));
        }
        if (i % 97 == 0)
            put_other_object(i, false);
        if (pick(10) < 3) {
            int group = 2 + pick(3);
            std::printf("union { // Group%ld\n", i);
            for (int k = 0; k < group && i < boxes; ++k) {
                if (pick(50) == 0)
                    put_other_object(i, true);
                put_box(static_cast<int>(i++), true);
            }
            // The group's own lines: a texture for members without one, and
            // its transform, which the converter does not apply.
            std::printf("  texture {\n    Dark_Wood\n  }\n");
            if (pick(20) == 0)
                std::printf("  scale <1, 1, 1>\n  rotate <0, 0, %d>\n  translate  <%d, 0, 0>\n", 15 * (1 + pick(5)),
                            8 * pick(16));
            else
                std::printf("  scale <1, 1, 1>\n  rotate <0, 0, 0>\n  translate  <0, 0, 0>\n");
            std::printf("}\n\n");
        } else {
            put_box(static_cast<int>(i++), false);
            std::printf("\n");
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
