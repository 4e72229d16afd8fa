// The program's icon as premultiplied ARGB32 pixels at each size, drawn from its SVG
// when the program is built (icon_tool.cpp).
#pragma once

namespace view {

struct IconImage {
    int size;                  // width and height in pixels
    const unsigned int* argb;  // size x size pixels, row by row
};

extern const IconImage kProgramIcon[];
extern const int kProgramIconCount;

}  // namespace view
