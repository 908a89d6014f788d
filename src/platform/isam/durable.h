#pragma once

#include <string>

namespace zolvar::platform::isam {

/** fsync a freshly written file and the directory that holds it, so that a rename that
 *  follows puts a complete file in place even across a power cut. (Not sync(): that waits for
 *  every dirty page of the whole machine.) */
void syncFileAndDirectory(const std::string& path);

} // namespace zolvar::platform::isam
