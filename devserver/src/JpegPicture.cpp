/*
 * Paints an RGB raster in one colour derived from the number. It then draws the number's decimal
 * digits in white, from a 3 x 5 bitmap font scaled up and centred. libjpeg compresses the raster
 * into a memory buffer, and the bytes are returned as a string.
 */
#include "JpegPicture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace devsrv {

namespace {

// 3 x 5 digit shapes, one row of three bits per line, top first.
const unsigned char kDigits[10][5] = {
    { 7, 5, 5, 5, 7 },
    { 2, 6, 2, 2, 7 },
    { 7, 1, 7, 4, 7 },
    { 7, 1, 7, 1, 7 },
    { 5, 5, 7, 1, 1 },
    { 7, 4, 7, 1, 7 },
    { 7, 4, 7, 5, 7 },
    { 7, 1, 1, 1, 1 },
    { 7, 5, 7, 5, 7 },
    { 7, 5, 7, 1, 7 },
};

} // namespace

std::string numberedJpeg(int number, int width, int height)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    // Each channel lands in 40..199. For number 1 the colour is (107, 171, 77).
    const unsigned char r = static_cast<unsigned char>(40 + (number * 67) % 160);
    const unsigned char g = static_cast<unsigned char>(40 + (number * 131) % 160);
    const unsigned char b = static_cast<unsigned char>(40 + (number * 197) % 160);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
    // Only the absolute value is drawn; there is no minus sign.
    const std::string digits = std::to_string(number < 0 ? -number : number);
    // Each digit takes 4 cells: 3 for the shape and 1 for the gap. The scale is at least 2 and is
    // limited by the height and the width. For "12" at 320 x 240: min(240/8 = 30, 320/9 = 35) is
    // 30, so left = (320 - 7 * 30) / 2 = 55 and top = (240 - 5 * 30) / 2 = 45.
    const int scale = std::max(2, std::min(height / 8, width / (4 * static_cast<int>(digits.size()) + 1)));
    const int left = (width - (4 * static_cast<int>(digits.size()) - 1) * scale) / 2;
    const int top = (height - 5 * scale) / 2;
    for (std::size_t d = 0; d < digits.size(); ++d)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col) {
                // 4 >> col picks the leftmost bit for column 0, so a row value of 7 fills all
                // three cells.
                if (!(kDigits[digits[d] - '0'][row] & (4 >> col)))
                    continue;
                for (int y = 0; y < scale; ++y)
                    for (int x = 0; x < scale; ++x) {
                        const int px = left + (static_cast<int>(d) * 4 + col) * scale + x;
                        const int py = top + row * scale + y;
                        // Clips the pixels that fall outside the image when the minimum scale of 2
                        // makes the digits larger than the picture.
                        if (px < 0 || py < 0 || px >= width || py >= height)
                            continue;
                        unsigned char *p = &rgb[(static_cast<std::size_t>(py) * width + px) * 3];
                        p[0] = p[1] = p[2] = 255;
                    }
            }

    jpeg_compress_struct cinfo {};
    jpeg_error_mgr jerr {};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and sets its size once compression finishes. It is copied out
    // before destroy, then released with std::free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are read straight from the packed rgb array, 3 bytes per pixel, matching
        // input_components 3 and JCS_RGB.
        JSAMPROW row = &rgb[static_cast<std::size_t>(cinfo.next_scanline) * width * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char *>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

} // namespace devsrv
