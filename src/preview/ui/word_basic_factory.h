#pragma once

// The word processor the preview saves into when its caller names none.

#include "preview/ui/report_preview.h"

namespace zolvar::preview::ui {

/** The host's word processor, or a factory giving none when this build has no writer (the
 *  save then says so instead of claiming a document). */
WordBasicFactory defaultWordBasicFactory();

} // namespace zolvar::preview::ui
