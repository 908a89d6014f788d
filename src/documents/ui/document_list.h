#pragma once

// What the receipts and sales lists share: the template buttons under the list, the
// storekeeper's working date, the footer texts.

#include <QString>

#include <string_view>

class QLabel;

namespace zolvar::widgets {
class ListWindow;
}

namespace zolvar::documents::ui {

class DocumentSession;
class DocumentTemplate;

/** A number through a picture, without the blanks around it. */
QString pictureText(double value, std::string_view picture);

/**
 * The template buttons of a document list: "&Печать" ("напечатать документ": the highlighted
 * header with the number of the current tab, 1 for the first, as the mode; enabled only when a
 * report viewer is registered), "Редактор" ("редактировать выбранный шаблон"; hidden for a
 * storekeeper) and "Документ" (the template choice; its title then in `nameLabel`).
 */
void addTemplateButtons(widgets::ListWindow& list, DocumentSession& session, DocumentTemplate& tpl,
                        QLabel* nameLabel);

/** A storekeeper's document list opens on the period end when the working date is earlier. */
void moveStorekeeperDate(DocumentSession& session);

} // namespace zolvar::documents::ui
