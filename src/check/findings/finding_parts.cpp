/*
 * Turns records and values read from the scene into phrases, which hold a part id and arguments
 * and become text only when they are rendered. The switches map a kind to the number a template's
 * %select picks by, so their numbers must keep the order of that template's alternatives. A kind
 * without a number of its own falls to a general one: box, "group" or 4.
 */
#include "check/findings/finding_parts.h"

#include "check/compare/openers.h"

object_choice choice_of(opener kind)
{
    switch (kind) {
    case opener::camera: return choose_camera;
    case opener::light_source: return choose_light;
    case opener::box:
    case opener::nested_box:
    case opener::none: break;
    }
    return choose_box;
}

phrase object_named(const zandrel_record& z)
{
    std::string name = object_name(z.first().text());
    // The nameless part takes the choice alone, so no empty pair of quotes is printed.
    if (name.empty())
        return part(part_id::object_without_name, choice_of(z.kind));
    return part(part_id::object_named, choice_of(z.kind), std::move(name));
}

phrase the_object(const zandrel_record& z)
{
    return part(part_id::the_object, choice_of(z.kind), z.line());
}

phrase vector_part(const std::array<double, 3>& v)
{
    return part(part_id::vector3, v[0], v[1], v[2]);
}

std::vector<phrase> written_vector(const written_value& v)
{
    // An unknown value gives an empty list, a known one exactly one element, whose single argument
    // is the list of its numbers: size 3 gives one vector_of holding three plain parts.
    if (!v.value.known)
        return {};
    std::vector<phrase> numbers;
    for (int i = 0; i < v.value.size; ++i)
        numbers.push_back(part(part_id::plain, v.value.v[static_cast<std::size_t>(i)]));
    return {part(part_id::vector_of, std::move(numbers))};
}

phrase point_part(const std::array<int, 3>& p)
{
    return part(part_id::point, p[0], p[1], p[2]);
}

int keyword_choice(transform_kind kind)
{
    switch (kind) {
    case transform_kind::scale: return 0;
    case transform_kind::rotate: return 1;
    case transform_kind::translate: return 2;
    case transform_kind::matrix: return 3;
    case transform_kind::none:
    case transform_kind::block: break;
    }
    return 4;
}

phrase on_line(const written_transform& w)
{
    return part(part_id::transform_on_line, keyword_choice(w.kind), w.line);
}

phrase group_named(group_kind g)
{
    int choice = 0;  // "group"
    switch (g) {
    case group_kind::union_of: choice = 1; break;
    case group_kind::merge: choice = 2; break;
    case group_kind::difference: choice = 3; break;
    case group_kind::intersection: choice = 4; break;
    case group_kind::object_of: choice = 5; break;
    case group_kind::none: break;
    }
    return part(part_id::group_word, choice);
}
