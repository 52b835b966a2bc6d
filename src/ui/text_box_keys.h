// The key handling shared by the data-aware text boxes (edit box, combo box, memo): the box's
// own filter first, then the link, which starts editing or refuses the key. Menu shortcuts
// come before the boxes, so Ctrl+letter keys other than paste, cut and select-all are left to
// the window.
#pragma once

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "controls/key_filters.h"
#include "controls/text_control_link.h"

class QWidget;

namespace ui {

enum class KeyVerdict {
  kPass,     // the box handles the event as it is
  kDrop,     // the event is consumed
  kReplace,  // the box types `replacement` instead
};

// `caret` is where a typed character goes; `multiLine` lets Enter and Tab start editing.
KeyVerdict JudgeKey(controls::TextControlLink& link, const controls::KeyFilter& filter, const QKeyEvent& event, int caret,
                    bool multiLine, char& replacement);

// The event to give the box for a replaced character.
QKeyEvent ReplacedKey(const QKeyEvent& event, char replacement);

// True when a shortcut-override event should not be taken by a text box.
bool LeaveShortcutToWindow(const QKeyEvent& event);

// True when `event` is Ctrl+Z and `box` (a line or memo box that can be typed into) has typing
// to undo: the box takes the key before the window's " Annuler les modifications".
bool UndoesTyping(const QWidget& box, const QKeyEvent& event);

// Runs a key press through JudgeKey: `typeKey(event)` hands an event to the box's own key
// handling, as it is or as the replacing character.
template <typename TypeKey>
void PressKey(controls::TextControlLink& link, const controls::KeyFilter& filter, QKeyEvent& event, int caret, bool multiLine,
              TypeKey typeKey) {
  char replacement = 0;
  switch (JudgeKey(link, filter, event, caret, multiLine, replacement)) {
    case KeyVerdict::kPass: typeKey(&event); break;
    case KeyVerdict::kDrop: event.accept(); break;
    case KeyVerdict::kReplace: {
      QKeyEvent typed = ReplacedKey(event, replacement);
      typeKey(&typed);
      break;
    }
  }
}

// Leaving a box writes its text back; a value the field refuses keeps the focus in the box,
// and the failure goes on to be reported.
template <typename Link>
void LeaveBox(QWidget& box, Link& link) {
  try {
    link.SetFocused(false);
  } catch (...) {  // any refusal keeps the box focused; the failure goes on to be reported
    QWidget* target = &box;
    QTimer::singleShot(0, target, [target] { target->setFocus(); });
    throw;
  }
}

}  // namespace ui
