// Links planted by another user, as an attacker sharing a folder with a root-run command would.
// Run as root, the link is made by a child that has become the unprivileged user nobody (the
// folder is opened to everyone for it, without the sticky bit that would make the kernel
// itself refuse to follow the link); otherwise by this user, which shows the same.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testing_support {

// Who plants: "nobody" when the tests run as root and that user exists, else "".
inline std::string PlantingUser() {
  if (::geteuid() != 0) return {};
  const struct passwd* user = ::getpwnam("nobody");
  return user ? "nobody" : "";
}

// Makes `link` a symbolic link to `target`. Returns false when it could not be made.
inline bool PlantLink(const std::filesystem::path& target, const std::filesystem::path& link) {
  const std::string user = PlantingUser();
  if (user.empty()) return ::symlink(target.c_str(), link.c_str()) == 0;
  ::chmod(link.parent_path().c_str(), 0777);
  const struct passwd* who = ::getpwnam(user.c_str());
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(who->pw_gid) != 0 || ::setuid(who->pw_uid) != 0) _exit(3);
    _exit(::symlink(target.c_str(), link.c_str()) == 0 ? 0 : 4);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testing_support
