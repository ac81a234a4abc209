#pragma once

#include <string>

namespace devsrv {

// A small JPEG (baseline, RGB) in a colour picked from `number`, with the
// number drawn large in white: the question pictures of the seeded tests.
std::string numberedJpeg(int number, int width = 320, int height = 240);

} // namespace devsrv
