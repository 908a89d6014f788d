#pragma once

// One object per table: its layout, its record buffer, its keyed-table file and the file name
// the layer last gave it. The record buffers are the program's shared buffers: a list leaves
// the record it picked in its table's buffer for the caller, a form edits the buffer and the
// layer writes it.

#include "platform/isam/isam_file.h"
#include "platform/record_layout.h"

#include <string>

namespace zolvar::store {

/** The generic form: layout + untyped buffer, for code that works on any table (dump and
 *  load, list windows, filters). */
class TableBase {
public:
    TableBase(const TableBase&) = delete;
    TableBase& operator=(const TableBase&) = delete;
    virtual ~TableBase() = default;

    const platform::RecordLayout& layout() const { return m_layout; }
    std::string_view label() const { return m_layout.label; }

    /** The record buffer (a struct of the catalogue, layout().structSize bytes). */
    void* buffer() { return m_buffer; }
    const void* buffer() const { return m_buffer; }
    /** Blank strings, zero numbers. */
    void clearBuffer() { m_file.clearRecord(m_buffer); }

    platform::isam::IsamFile& file() { return m_file; }
    const platform::isam::IsamFile& file() const { return m_file; }
    bool isOpen() const { return m_file.isOpen(); }

    /** The Windows-style file name (Windows-1251) the layer set last: after the "FileNames"
     *  lookup, or directly by the re-index. */
    const std::string& fileName() const { return m_fileName; }
    void setFileName(std::string name) { m_fileName = std::move(name); }

protected:
    TableBase(const platform::RecordLayout& layout, void* buffer)
        : m_layout(layout), m_buffer(buffer), m_file(layout)
    {
    }

private:
    const platform::RecordLayout& m_layout;
    void* m_buffer;
    platform::isam::IsamFile m_file;
    std::string m_fileName;
};

/** The typed form: rec() is the catalogue struct, e.g. Table<VINAP>::rec().SKLAD. */
template <class Record>
class Table : public TableBase {
public:
    Table() : TableBase(Record::layout(), &m_record) {}
    Record& rec() { return m_record; }
    const Record& rec() const { return m_record; }

private:
    Record m_record{};
};

} // namespace zolvar::store
