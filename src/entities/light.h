// Each light source becomes a light entity.
#pragma once

// From the first colour component to the entity's brightness.
inline constexpr float brightness_factor = 500.0f;

// Entered with line_buf holding the light's opening line; reads the position
// and colour lines into a buffer of its own and appends one light entity.
void convert_light_source();
