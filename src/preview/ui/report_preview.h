#pragma once

// The report preview as the one viewer of every report: registered with the window kit at
// start, so every window's widgets::showReport ends in it.

#include "platform/word_basic.h"
#include "runtime/report.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace zolvar::preview::ui {

/** Makes the word processor the preview saves into (tests give a recorder). */
using WordBasicFactory = std::function<std::unique_ptr<platform::WordBasic>()>;

/** Shows the report in "Предварительный просмотр отчета" modally; true when it was printed.
 *  An empty word factory means this host's word processor. */
bool previewReport(QWidget* parent, const runtime::Report& report, const QString& title,
                   const WordBasicFactory& word = {});

/** Registers previewReport as the viewer of widgets::showReport. */
void registerReportViewer();

} // namespace zolvar::preview::ui
