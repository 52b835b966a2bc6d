/*
 * Reads a command's words in one left-to-right pass against its option table, and lays out the
 * usage text from the same kind of table. Each accepted option gets an entry in values_, which
 * answers the single-value and flag lookups; an option with a value is also appended to repeated_,
 * which keeps all its values in order. The first word that breaks the rules throws UsageError, so
 * no partial result reaches the caller.
 */
#include "platform/command_line.h"

#include <algorithm>

namespace platform {

std::optional<std::string> ParsedArguments::Value(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> ParsedArguments::Values(std::string_view name) const {
  auto it = repeated_.find(name);
  return it == repeated_.end() ? std::vector<std::string>() : it->second;
}

// Also true for an option that takes a value, since both kinds are entered in values_.
bool ParsedArguments::Flag(std::string_view name) const { return values_.find(name) != values_.end(); }

ParsedArguments ParseArguments(std::span<const Option> options, std::span<const std::string> words) {
  ParsedArguments parsed;
  bool optionsEnded = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      parsed.operands_.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // Parsing goes on after a help word, so a bad word later still throws.
    if (word == "-h" || word == "--help") {
      parsed.help_ = true;
      continue;
    }
    const size_t eq = word.find('=');
    // Without "=", eq is npos and the whole word is the name; "--data=a=b" splits at the first "="
    // into "--data" and "a=b".
    const std::string name = word.substr(0, eq);
    const Option* option = nullptr;
    for (const Option& o : options)
      if (name == o.name) option = &o;
    if (option == nullptr) throw UsageError("unknown option " + name);
    if (parsed.values_.count(name) && !option->repeatable) throw UsageError(name + " given twice");
    if (option->value == nullptr) {
      if (eq != std::string::npos) throw UsageError(name + " takes no value");
      parsed.values_.emplace(name, std::string());
      continue;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = word.substr(eq + 1);
    } else {
      // Only a leading "--" is refused, so a value such as "-5" passes.
      if (i + 1 >= words.size() || words[i + 1].rfind("--", 0) == 0)
        throw UsageError(name + " needs a value (" + name + " " + option->value + ")");
      value = words[++i];
    }
    parsed.repeated_[name].push_back(value);
    parsed.values_.insert_or_assign(name, std::move(value));
  }
  return parsed;
}

std::string OptionLines(std::span<const Option> options) {
  auto left = [](const Option& o) { return std::string(o.name) + (o.value ? std::string(" ") + o.value : ""); };
  const Option help{"-h, --help", nullptr, "prints this help"};
  size_t width = left(help).size();
  for (const Option& o : options) width = std::max(width, left(o).size());
  std::string text;
  auto line = [&](const Option& o) {
    const std::string l = left(o);
    // width is the longest left part, so the subtraction cannot wrap below zero.
    text += "  " + l + std::string(width - l.size() + 2, ' ') + o.help + "\n";
  };
  for (const Option& o : options) line(o);
  line(help);
  return text;
}

}  // namespace platform
