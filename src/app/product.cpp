#include "app/product.h"

namespace zolvar::app {

std::string buildDate()
{
    return __DATE__;
}

} // namespace zolvar::app
