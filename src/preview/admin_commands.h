#pragma once

// What the preview adds to zolvar-admin: "print ... --pdf FILE" writes the printed template's
// pages as a PDF, laid out as the preview shows them.

namespace zolvar::store::admin {
class AdminRegistry;
}

namespace zolvar::preview {

/** Adds the report output "--pdf" of the printing commands. */
void registerAdminCommands(store::admin::AdminRegistry& registry);

} // namespace zolvar::preview
