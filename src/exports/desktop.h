// What the export component needs from the desktop, as interfaces so that it runs and is
// tested without a display: the clipboard, the shell's "open", message boxes and the
// progress window. The application layer supplies the real ones.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace exports {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Empties the clipboard and puts `text` (ANSI, lines ended by CR LF) on it as plain text.
  // Throws on failure.
  virtual void SetText(const std::string& text) = 0;
};

class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  // Opens `file` with its default application, `folder` as working folder, without taking
  // the focus. The outcome is not examined.
  virtual void Open(const std::filesystem::path& file, const std::filesystem::path& folder) = 0;
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual void Information(const std::string& text) = 0;  // information box, OK button
  virtual void Error(const std::string& text) = 0;        // error box, OK button
};

class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  virtual void Show(const std::string& caption, const std::string& text, int width, int height, uint32_t total) = 0;
  virtual void SetPosition(uint32_t position) = 0;
  virtual void Hide() = 0;
};

}  // namespace exports
