// The camera becomes the map's player start.
#pragma once

// Entered with line_buf holding the camera's opening line; reads six lines,
// the first of them the location, and appends one info_player_start.
void convert_camera();
