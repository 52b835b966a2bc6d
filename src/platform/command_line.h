// The one argument parser of tatamix and tatamix-admin: a command's options are a table, and
// its words become option values, flags and operands. GNU conventions: "--name VALUE",
// "--name=VALUE", options among the operands, "--" ends the options; "-h" and "--help" are
// every command's. Only the table's options are taken: anything else starting with "-" is a
// usage error, so a mistyped option never passes for an operand.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A command line that the command does not take; the message says which word and why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Option {
  const char* name;   // "--data"
  const char* value;  // what the value is called in the usage ("DIR"); nullptr for a flag
  const char* help;   // one line
  bool repeatable = false;  // may be given more than once (ParsedArguments::Values)
};

class ParsedArguments {
 public:
  // The value of option `name`, nullopt when it was not given.
  std::optional<std::string> Value(std::string_view name) const;
  // Every value of a repeatable option, in their order (empty when not given).
  std::vector<std::string> Values(std::string_view name) const;
  // Whether flag `name` was given.
  bool Flag(std::string_view name) const;
  // The words that are not options, in their order.
  const std::vector<std::string>& Operands() const { return operands_; }
  // -h or --help was given: the caller prints the usage and runs nothing.
  bool Help() const { return help_; }

 private:
  friend ParsedArguments ParseArguments(std::span<const Option>, std::span<const std::string>);
  std::map<std::string, std::string, std::less<>> values_;
  std::map<std::string, std::vector<std::string>, std::less<>> repeated_;
  std::vector<std::string> operands_;
  bool help_ = false;
};

// Reads `words` against `options`. Throws UsageError for an option not in the table, one given
// twice (unless repeatable), a flag given a value, or an option whose value is missing (a following word that
// starts with "--" is taken for a forgotten value: "--opt=--x" passes it).
ParsedArguments ParseArguments(std::span<const Option> options, std::span<const std::string> words);

// The options' usage, one per line: "  --data DIR    the data folder", aligned, "-h, --help" last.
std::string OptionLines(std::span<const Option> options);

}  // namespace platform
