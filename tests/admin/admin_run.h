// Running tatamix-admin (and the Python oracles) from tests.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace admin_test {

// A status of -1 means that the shell could not be started or did not exit normally.
struct Run {
  int status = -1;
  std::string out;
  std::string err;
};

// A single quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
// added and the string reopened: it's becomes 'it'\''s'.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs `program` with `args` (no shell interpretation of the arguments), with the
// environment variables of `env` ("NAME=VALUE") added.
inline Run RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& errFile, const std::vector<std::string>& env = {}) {
  std::string command;
  // Split at the first '=', so "A=b=c" sets A to "b=c". The name goes in unquoted and must be a
  // plain shell identifier.
  for (const auto& e : env) command += "export " + e.substr(0, e.find('=')) + "=" + Quote(e.substr(e.find('=') + 1)) + "; ";
  command += Quote(program);
  for (const auto& a : args) command += " " + Quote(a);
  // popen pipes standard output alone, so the error text takes the way through a file, overwritten
  // by the next run that names it.
  command += " 2>" + Quote(errFile.string());
  Run run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  int status = pclose(pipe);
  // A program the shell cannot find gives 127 here, not -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errFile, std::ios::binary);
  run.err.assign(std::istreambuf_iterator<char>(err), {});
  return run;
}

// The scratch folder must exist, as the shell creates stderr.txt in it before starting the
// program.
inline Run Admin(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                 const std::vector<std::string>& env = {}) {
  return RunProgram(TATAMIX_ADMIN, args, scratch / "stderr.txt", env);
}

// A final newline adds no empty line: "a\nb" and "a\nb\n" both give two lines, and empty text
// gives none. Blank lines in between are kept.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The module name is pasted unquoted into the Python statement, so pass a plain name.
inline bool PythonHas(const std::string& module) {
  if (!std::filesystem::exists("/usr/bin/python3")) return false;
  std::string command = "/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace admin_test
