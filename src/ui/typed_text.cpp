/*
 * Keeps characters that storage would alter out of the boxes. FitToStorage tests characters
 * through Holds and throws on a refusal, FitTyped turns that exception into a posted event, and
 * TakeTyped applies the result to a line edit and restores its caret.
 */
#include "ui/typed_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <memory>

#include "ui/ansi_text.h"
#include "data/data_set.h"
#include "platform/codepage.h"
#include "platform/text_fit.h"

namespace ui {
namespace {

std::string RefusalMessage(char32_t c) { return platform::RefusedCharacterMessage(c); }

bool Holds(data::DataSet* dataset, char32_t c) {
  if (!platform::CodePageHolds(platform::kAnsiCodePage, c)) return false;
  if (dataset == nullptr) return true;
  const std::string ansi = platform::Utf8ToAnsi(platform::Utf8Of(c));
  std::string stored, back;
  // Translates one way and back: a character that returns as a different byte would be changed by
  // saving, so it counts as not held.
  dataset->Translate(ansi, stored, true);
  dataset->Translate(stored, back, false);
  return back == ansi && dataset->KeepsText(ansi);
}

// Throws the refusal from its own event, where the application's failure report catches
// it: a box's key handling is Qt's own code and must not be unwound.
class RefusalReporter : public QObject {
 public:
  static void Post(char32_t c) {
    static RefusalReporter* reporter = new RefusalReporter;  // lives for the run
    // The event queue owns the event and deletes it after delivery; the throw happens then, not
    // inside this call.
    QCoreApplication::postEvent(reporter, new RefusalEvent(c));
  }

  bool event(QEvent* event) override {
    // The type check is what makes the cast below valid.
    if (event->type() != kType) return QObject::event(event);
    throw RefusedCharacter(static_cast<RefusalEvent*>(event)->character);
  }

 private:
  // Registered with Qt so that the number does not collide with another custom event.
  static inline const QEvent::Type kType = static_cast<QEvent::Type>(QEvent::registerEventType());
  struct RefusalEvent : QEvent {
    explicit RefusalEvent(char32_t c) : QEvent(kType), character(c) {}
    char32_t character;
  };
};

}  // namespace

RefusedCharacter::RefusedCharacter(char32_t c) : std::runtime_error(RefusalMessage(c)), character_(c) {}

QString FitToStorage(const QString& text, data::DataSet* dataset) {
  platform::FittedText fitted =
      platform::FitText(text.toStdString(), [dataset](char32_t c) { return Holds(dataset, c); });
  if (!fitted.ok()) throw RefusedCharacter(fitted.refused);
  return QString::fromStdString(fitted.text);
}

std::optional<QString> FitTyped(const QString& text, data::DataSet* dataset) {
  try {
    return FitToStorage(text, dataset);
  } catch (const RefusedCharacter& refused) {
    RefusalReporter::Post(refused.character());
    return std::nullopt;
  }
}

std::optional<std::string> TakeTyped(QLineEdit& box, const QString& typed, const QString& before,
                                      data::DataSet* dataset) {
  std::optional<QString> fitted = FitTyped(typed, dataset);
  QString shown = fitted ? *fitted : before;
  if (shown != typed) {
    const int fromEnd = static_cast<int>(typed.size()) - box.cursorPosition();
    // A longer stand-in is cut where it went in, so nothing after the caret is lost.
    const int excess = static_cast<int>(shown.size()) - box.maxLength();
    if (excess > 0) shown.remove(std::max(0, static_cast<int>(shown.size()) - fromEnd - excess), excess);
    // The returned text must match the box after the cut.
    if (fitted) fitted = shown;
    box.setText(shown);
    // Must follow setText, which moves the cursor to the end.
    box.setCursorPosition(std::max(0, static_cast<int>(shown.size()) - fromEnd));
  }
  if (!fitted) return std::nullopt;
  return ToAnsi(*fitted);
}

}  // namespace ui
