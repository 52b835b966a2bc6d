// Text the user types or pastes into a box, before a field or a filter takes it. Program
// strings are ANSI and the member table stores code page 850, so a character either lacks
// would become a silent "?": it takes its usual stand-in instead (platform/text_fit.h), and a
// character without one is refused. The refusal is reported through the application's
// failure report once the box has finished with the key or the paste.
#pragma once

#include <QLineEdit>
#include <QString>
#include <optional>
#include <stdexcept>
#include <string>

namespace data {
class DataSet;
}

namespace ui {

// A character that neither the program's code page nor `dataset`'s storage can hold.
class RefusedCharacter : public std::runtime_error {
 public:
  explicit RefusedCharacter(char32_t c);
  char32_t character() const { return character_; }

 private:
  char32_t character_;
};

// `text` fitted to the program's code page and to what `dataset` stores (the program's code
// page alone without one). Throws RefusedCharacter.
QString FitToStorage(const QString& text, data::DataSet* dataset);

// The same for a box: the fitted text, or nullopt once the refusal is on its way to the report.
std::optional<QString> FitTyped(const QString& text, data::DataSet* dataset);

// What a line edit's user typed (`typed`, the box showed `before`), fitted: the box shows
// the result with the caret as far from the end as it was, and the ANSI text comes back. A
// refusal puts `before` back and gives nullopt.
std::optional<std::string> TakeTyped(QLineEdit& box, const QString& typed, const QString& before,
                                     data::DataSet* dataset);

}  // namespace ui
