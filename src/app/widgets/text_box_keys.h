// The key handling shared by the data-aware text boxes (edit box, combo box, memo): the box's
// own filter first, then the link, which starts editing or refuses the key. Menu shortcuts
// come before the boxes, so Ctrl+letter keys other than paste, cut and select-all are left to
// the window.
#pragma once

#include <QKeyEvent>

#include "app/widgets/key_filters.h"
#include "data/text_control_link.h"

namespace widgets {

enum class KeyVerdict {
  kPass,     // the box handles the event as it is
  kDrop,     // the event is consumed
  kReplace,  // the box types `replacement` instead
};

// `caret` is where a typed character goes; `multiLine` lets Enter and Tab start editing.
KeyVerdict JudgeKey(data::TextControlLink& link, const KeyFilter& filter, const QKeyEvent& event, int caret,
                    bool multiLine, char& replacement);

// The event to give the box for a replaced character.
QKeyEvent ReplacedKey(const QKeyEvent& event, char replacement);

// True when a shortcut-override event should not be taken by a text box.
bool LeaveShortcutToWindow(const QKeyEvent& event);

}  // namespace widgets
