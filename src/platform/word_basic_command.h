#pragma once

// The shape of a WordBasic command text: a name, then arguments either in parentheses
// ("InsertPicture(\"p1.png\",1)", "FilePageSetup(,,0,0,0,0)") or after a blank, the statement
// way ("FileClose 2"). Arguments are quoted texts, numbers or left out (nothing between two
// commas).

#include <string>
#include <vector>

namespace zolvar::platform::wordbasic {

/** One argument: left out, a quoted text or a number (kept as written). */
struct Argument {
    enum class Kind { Empty, Text, Number };
    Kind kind = Kind::Empty;
    std::string value;
    bool empty() const { return kind == Kind::Empty; }
};

/** A parsed command. */
struct Command {
    std::string text;                ///< the whole command as sent, for messages
    std::string name;                ///< lower case: WordBasic names ignore letter case
    std::vector<Argument> args;

    /** Argument i as text (empty when left out); throws WordBasicError when it is a number. */
    std::string stringArg(size_t i) const;
    /** Argument i as a number; throws WordBasicError when it is not one. */
    double numberArg(size_t i) const;
};

/** The command's name in lower case, empty when the text does not begin with one. */
std::string commandName(const std::string& text);

/** Parses a command text; throws WordBasicError "Не удалось разобрать команду «…»: …". */
Command parse(const std::string& text);

/** A page margin: a number of points, or a text with a unit ("2 cm", "15 mm", "1 in",
 *  "1\"", "12 pt"), in twentieths of a point. Throws WordBasicError for anything else or a
 *  negative margin. */
int marginTwips(const Argument& a, const std::string& commandText);

} // namespace zolvar::platform::wordbasic
