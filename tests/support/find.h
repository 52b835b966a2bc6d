// Widgets found the way a user's eye finds them: by their component name in the window, not
// through a window's fields. A missing or doubled name fails the test that asked for it.
#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace support {

template <typename T>
T* Find(const QObject& window, const char* name) {
  const QList<T*> found = window.findChildren<T*>(QString::fromLatin1(name));
  if (found.size() != 1) {
    throw std::runtime_error(std::to_string(found.size()) + " objects named " + name + " of the asked type in " +
                             window.objectName().toStdString() + " (one expected)");
  }
  return found.front();
}

template <typename T>
T* Find(const QObject* window, const char* name) {
  return Find<T>(*window, name);
}

}  // namespace support
