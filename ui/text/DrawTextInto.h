#pragma once
// Drawing text into a 32-bit picture through a private bitmap that first receives the pixels
// under the text, so smoothed text stays right on skinned, partly transparent backgrounds.
#include <cstdint>

#include "ui/image/Canvas.h"
#include "ui/text/TextJob.h"

namespace ui {

// Draws job.text into the job's box of the top-down destination (width x height pixels).
// Centred: the whole text once, centred both ways on one line. Flowing: lines broken at line
// feeds and where the advance widths reach the box width, each line |font height| + rowSpacing
// below the last, cut at the box's bottom. With a background colour the box becomes opaque in
// it; with background 0 the text is drawn over the destination's pixels, which keep their alpha.
// The box is clipped to the destination. Returns 1, or 0 when the box is empty.
int DrawTextInto(std::uint32_t* pixels, int width, int height, const TextJob& job, bool centred);
// The same into a canvas of either row order.
int DrawTextInto(const Canvas& destination, const TextJob& job, bool centred);

} // namespace ui
