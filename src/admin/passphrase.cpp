/*
 * Picks one source for the passphrase: a named file wins, then an interactive terminal, then piped
 * standard input. Whichever is taken, FirstLine strips the line end, and the check for an empty
 * result comes last so that it covers them all. Prompts go to standard error, which keeps them out
 * of standard output.
 */
#include "admin/passphrase.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "platform/file.h"

namespace admin {
namespace {

// One line without its end (LF or CR LF).
std::string FirstLine(std::string text) {
  const size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  // After the cut, "abc\r\n" is "abc\r"; this drops the CR.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

std::string AskWithoutEcho(const char* prompt) {
  std::cerr << prompt << std::flush;
  termios saved{};
  const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  std::cerr << std::endl;
  return FirstLine(line);
}

}  // namespace

std::string ReadPassphrase(const Args& args, bool confirm) {
  std::string passphrase;
  if (const auto file = args.Value("--passphrase-file")) {
    try {
      platform::File in = platform::File::Open(*file, platform::Access::ReadOnly, platform::Share::DenyNone);
      std::string text(static_cast<size_t>(std::min<uint64_t>(in.Size(), 4096)), '\0');
      // ReadAt gives the number of bytes it got, so a short read drops the zero padding; nothing
      // past 4096 bytes is looked at.
      text.resize(in.ReadAt(text.data(), text.size(), 0));
      passphrase = FirstLine(text);
    } catch (const platform::FileError& e) {
      throw AdminError(e.what());
    }
  } else if (::isatty(STDIN_FILENO)) {
    passphrase = AskWithoutEcho("Passphrase: ");
    if (confirm && AskWithoutEcho("The passphrase again: ") != passphrase)
      throw UsageError("the two passphrases differ");
  } else {
    std::string line;
    std::getline(std::cin, line);
    passphrase = FirstLine(line);
  }
  if (passphrase.empty()) throw UsageError("the passphrase is empty");
  return passphrase;
}

}  // namespace admin
