#include "preview/ui/word_basic_factory.h"

namespace zolvar::preview::ui {

WordBasicFactory defaultWordBasicFactory()
{
    return [] { return std::unique_ptr<platform::WordBasic>(); };
}

} // namespace zolvar::preview::ui
