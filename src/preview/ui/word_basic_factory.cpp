/*
 * Returns a factory that creates a new host word processor on each call.
 */
#include "preview/ui/word_basic_factory.h"

namespace zolvar::preview::ui {

WordBasicFactory defaultWordBasicFactory() { return [] { return platform::createWordBasic(); }; }

} // namespace zolvar::preview::ui
