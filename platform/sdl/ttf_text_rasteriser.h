// The desktop's text rasteriser on SDL2_ttf (FreeType's hinting and emboldening).
#pragma once

#include <memory>

#include "platform/gles/text_rasteriser.h"

namespace engine {

std::unique_ptr<TextRasteriser> MakeTtfTextRasteriser();

}  // namespace engine
