#pragma once

// The word processor the preview saves into when its caller names none.

#include "preview/ui/report_preview.h"

namespace zolvar::preview::ui {

/** This host's word processor (platform::createWordBasic): a writer of the document itself. */
WordBasicFactory defaultWordBasicFactory();

} // namespace zolvar::preview::ui
