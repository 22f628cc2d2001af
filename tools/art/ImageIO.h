// ImageIO.h: writing cairo image surfaces as PNG or WebP, and making folders.
#pragma once

#include <cairo.h>

#include <string>

namespace art {

bool writeImage(cairo_surface_t* s, const std::string& path);  // by extension: .png or .webp
bool makeParentDirs(const std::string& path);
bool writeText(const std::string& path, const std::string& text);
bool copyFile(const std::string& from, const std::string& to);

}  // namespace art
