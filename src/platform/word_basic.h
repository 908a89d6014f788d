#pragma once

// The word processor the report preview saves into, driven the way its automation object is
// driven: by WordBasic command texts ("FileNew", "FileSaveAs(\"a.doc\")",
// "InsertPicture(\"page1.png\",1)", ...). The preview composes the texts and their order; a
// WordBasic receives them. On this host the receiver is a writer of a real word-processor
// document; tests put a recorder in its place.

#include <memory>
#include <stdexcept>
#include <string>

namespace zolvar::platform {

/** Receives WordBasic command texts in order. */
class WordBasic {
public:
    virtual ~WordBasic() = default;

    /**
     * Carries out one command text. A function ("CountWindows()") answers with its value as
     * text; a statement answers with an empty text. A command that cannot be carried out
     * (a file that cannot be written, a text it does not know) throws WordBasicError with a
     * message for the user; the document it was building is then left unsaved.
     */
    virtual std::string send(const std::string& command) = 0;
};

/** A command the word processor could not carry out; what() is the user's message. */
class WordBasicError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/** This host's word processor: writes the document named by "FileSaveAs" as an Office Open
 *  XML document (.docx content whatever the name's extension), which Microsoft Word and
 *  LibreOffice Writer open. */
std::unique_ptr<WordBasic> createWordBasic();

} // namespace zolvar::platform
