// Build tool: turns the codes-postaux package's JSON (an array of objects with codePostal and
// nomCommune, among others) into the program's postal code file, one line per code:
//
//     # postal codes: codes-postaux VERSION (MIT licence), N codes, M communes
//     45200 AMILLY|MONTARGIS|PAUCOURT
//
// codes in order, each code's communes in order and once, written as the town box holds them:
// upper case, accents dropped (É → E, Œ → OE), hyphens and apostrophes kept, and an
// arrondissement of Paris, Lyon or Marseille as its city.
//
//     make_postal_codes INPUT.json VERSION OUTPUT
//
// The JSON is read with a parser of exactly what the file holds (strings, numbers, true, false,
// null, arrays, objects); anything else fails the build with the byte where it went wrong.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Parser {
  const std::string& s;
  size_t at = 0;

  [[noreturn]] void Fail(const char* what) const {
    throw std::runtime_error(std::string(what) + " at byte " + std::to_string(at));
  }
  void Blank() {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\r' || s[at] == '\t')) ++at;
  }
  bool Eat(char c) {
    Blank();
    if (at < s.size() && s[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Eat(c)) Fail("unexpected character");
  }
  static void Utf8(std::string& out, unsigned c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  std::string String() {
    Expect('"');
    std::string out;
    while (at < s.size() && s[at] != '"') {
      if (s[at] != '\\') {
        out += s[at++];
        continue;
      }
      if (++at >= s.size()) Fail("string cut short");
      const char e = s[at++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (at + 4 > s.size()) Fail("bad \\u escape");
          const unsigned c = static_cast<unsigned>(std::stoul(s.substr(at, 4), nullptr, 16));
          at += 4;
          Utf8(out, c);
          break;
        }
        default: Fail("bad escape");
      }
    }
    if (at >= s.size()) Fail("string cut short");
    ++at;
    return out;
  }
  // Skips any value; returns the text of a string value ("" for others).
  std::string Value() {
    Blank();
    if (at >= s.size()) Fail("value expected");
    if (s[at] == '"') return String();
    if (s[at] == '{' || s[at] == '[') {
      const char close = s[at] == '{' ? '}' : ']';
      const bool object = s[at] == '{';
      ++at;
      if (Eat(close)) return "";
      do {
        if (object) {
          String();
          Expect(':');
        }
        Value();
      } while (Eat(','));
      Expect(close);
      return "";
    }
    const size_t from = at;
    while (at < s.size() && std::string("-+.0123456789eEtruefalsn").find(s[at]) != std::string::npos) ++at;
    if (at == from) Fail("value expected");
    return "";
  }
};

// UTF-8 letters of French commune names as the town box writes them.
std::string TownName(const std::string& name) {
  static const std::map<std::string, std::string> folds = {
      {"à", "A"}, {"â", "A"}, {"ä", "A"}, {"á", "A"}, {"ç", "C"}, {"é", "E"}, {"è", "E"}, {"ê", "E"}, {"ë", "E"},
      {"î", "I"}, {"ï", "I"}, {"í", "I"}, {"ô", "O"}, {"ö", "O"}, {"ó", "O"}, {"ù", "U"}, {"û", "U"}, {"ü", "U"},
      {"ú", "U"}, {"ÿ", "Y"}, {"ñ", "N"}, {"œ", "OE"}, {"æ", "AE"}, {"À", "A"}, {"Â", "A"}, {"Ä", "A"}, {"Ç", "C"},
      {"É", "E"}, {"È", "E"}, {"Ê", "E"}, {"Ë", "E"}, {"Î", "I"}, {"Ï", "I"}, {"Ô", "O"}, {"Ö", "O"}, {"Ù", "U"},
      {"Û", "U"}, {"Ü", "U"}, {"Ÿ", "Y"}, {"Œ", "OE"}, {"Æ", "AE"}};
  std::string out;
  for (size_t i = 0; i < name.size();) {
    const unsigned char b = static_cast<unsigned char>(name[i]);
    if (b < 0x80) {
      out += b >= 'a' && b <= 'z' ? static_cast<char>(b - 'a' + 'A') : static_cast<char>(b);
      ++i;
      continue;
    }
    const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    const auto it = folds.find(name.substr(i, len));
    if (it == folds.end()) throw std::runtime_error("no upper-case form for a letter of \"" + name + "\"");
    out += it->second;
    i += len;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_postal_codes INPUT.json VERSION OUTPUT\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    Parser p{text};
    std::map<std::string, std::vector<std::string>> towns;
    std::map<std::string, std::set<std::string>> seen;
    p.Expect('[');
    if (!p.Eat(']')) {
      do {
        p.Expect('{');
        std::string code, name;
        if (!p.Eat('}')) {
          do {
            const std::string key = p.String();
            p.Expect(':');
            const std::string value = p.Value();
            if (key == "codePostal") code = value;
            else if (key == "nomCommune") name = value;
          } while (p.Eat(','));
          p.Expect('}');
        }
        if (code.size() != 5 || code.find_first_not_of("0123456789") != std::string::npos)
          throw std::runtime_error("a row has the postal code \"" + code + "\"");
        if (name.empty()) throw std::runtime_error("postal code " + code + " has a row without its commune");
        std::string town = TownName(name);
        // Paris, Lyon and Marseille: the town box holds the city, as the post office writes it.
        const size_t arrondissement = town.find(" ARRONDISSEMENT");
        if (arrondissement != std::string::npos && arrondissement + 15 == town.size()) {
          const size_t number = town.rfind(' ', arrondissement - 1);
          if (number != std::string::npos) town.resize(number);
        }
        if (town.find('|') != std::string::npos) throw std::runtime_error("a commune's name holds |");
        if (seen[code].insert(town).second) towns[code].push_back(town);
      } while (p.Eat(','));
      p.Expect(']');
    }
    p.Blank();
    if (p.at != text.size()) p.Fail("text after the list");
    if (towns.size() < 1000) throw std::runtime_error("far too few postal codes: not the package's list");
    size_t communes = 0;
    for (auto& [code, list] : towns) {
      std::sort(list.begin(), list.end());
      communes += list.size();
    }
    const std::string temp = std::string(argv[3]) + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary);
      out << "# postal codes: codes-postaux " << argv[2] << " (MIT licence), " << towns.size() << " codes, " << communes
          << " communes\n";
      for (const auto& [code, list] : towns) {
        out << code << ' ';
        for (size_t i = 0; i < list.size(); ++i) out << (i ? "|" : "") << list[i];
        out << '\n';
      }
      if (!out) throw std::runtime_error("cannot write " + temp);
    }
    if (std::rename(temp.c_str(), argv[3]) != 0) throw std::runtime_error(std::string("cannot name ") + argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "make_postal_codes: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
