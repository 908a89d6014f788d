#pragma once

// The mark process "Убрать/Поставить метку": sets the row mark VIN:DATE on every stock row
// whose name contains a fragment (every row when the fragment is blank). It runs as a batch
// pass over VINAP in file order, driven by the progress window a few records per tick, with
// its writes in one streamed transaction committed in batches by the driver, so 100 000 rows
// take seconds and a crash loses at most the open batch.

#include "goods/streamed_stock_pass.h"

#include <cstdint>
#include <string>

namespace zolvar::goods {

/** Texts of the progress window (UTF-8). */
inline constexpr std::string_view kMarkTitle = "Выполнение...";
inline constexpr std::string_view kMarkText = "Обновление записей";
inline constexpr std::string_view kMarkDone = "Обработка завершена";
/** Records per timer tick of the progress window. */
inline constexpr int kMarkRecordsPerTick = 50;

/** True when a stock name (trailing blanks removed) contains the fragment (trailing blanks
 *  removed), or the fragment is blank. Byte-wise, letter case counts. */
bool nameMatches(std::string_view name, std::string_view fragment);

class MarkProcess : public StreamedStockPass {
public:
    /** `fragment` Windows-1251; `mark` the value given to VIN:DATE (1 marks, 0 clears). Opens
     *  VINAP and walks it in file order. written() counts the rows whose mark was changed. */
    MarkProcess(store::DataStore& store, std::string fragment, std::int32_t mark);

    /** The pass ended because the user answered Cancel to a write error. */
    bool stoppedByUser() const { return m_stopped; }

private:
    bool visit() override;

    std::string m_fragment;
    std::int32_t m_mark;
    bool m_stopped = false;
};

} // namespace zolvar::goods
