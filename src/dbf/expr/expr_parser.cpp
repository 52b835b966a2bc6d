// Compilation of expressions. Tokens are words (table words or fresh constants); the tree
// is built over token ranges by precedence, lower numbers binding tighter, equal ones
// associating to the left; overloads are tried in table order; constant subtrees whose
// value is a boolean, float or text are evaluated once and become constants; the tree is
// then flattened into a post-order list where every function node owns one buffer per
// argument and the string sum is dissolved into its children writing one after another
// into the same buffer (that is how texts are concatenated).
#include "dbf/expr/expr_parser.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "dbf/expr/expr_messages.h"

namespace dbf {

namespace msg = expr_messages;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
bool AtOrBelowBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view TrimControl(std::string_view s) {
  while (!s.empty() && AtOrBelowBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && AtOrBelowBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsLeft(const ExprWord* w) { return w->ValueKind() == ValueKind::vkLeftBracket; }
bool IsRight(const ExprWord* w) { return w->ValueKind() == ValueKind::vkRightBracket; }
bool IsComma(const ExprWord* w) { return w->ValueKind() == ValueKind::vkComma; }
bool IsFunctionProper(const ExprWord* w) { return w->IsCallable() && !w->IsOperatorWord(); }
bool Named(const ExprWord* w, std::string_view name) { return w->Name() == name; }

int PrecedenceOf(const ExprWord* w) {
  auto* f = dynamic_cast<const Function*>(w);
  return f ? f->Precedence() : 0;
}

std::string IntegerError(std::string_view token) {
  return "'" + std::string(token) + msg::kNotIntegerTail;
}
std::string FloatError(std::string_view token) {
  return "'" + std::string(token) + msg::kNotFloatTail;
}

// "$1F" and the like: hexadecimal digits only; up to 32 bits, the top bit giving the sign.
int32_t ConvertHex(std::string_view token) {
  std::string_view digits = token.substr(1);
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // Leading zeros were stripped first, so the limit of 8 counts significant digits and value
  // cannot overflow: "$00000001F" is 31.
  if (digits.empty() || digits.size() > 8) throw ConvertError(IntegerError(token));
  uint32_t value = 0;
  for (char c : digits) {
    if (!IsHexDigit(c)) throw ConvertError(IntegerError(token));
    uint32_t d = IsDigit(c) ? static_cast<uint32_t>(c - '0') : static_cast<uint32_t>((c | 0x20) - 'a' + 10);
    value = value * 16 + d;
  }
  return static_cast<int32_t>(value);
}

// The whole token has to be consumed and fit 32 bits, so 2147483648 is an error rather than a
// wider integer. "12e3" fails too: without a decimal separator it comes here, and from_chars stops
// at the 'e'.
int32_t ConvertInteger(std::string_view token) {
  int32_t value = 0;
  auto r = std::from_chars(token.data(), token.data() + token.size(), value);
  if (r.ec != std::errc() || r.ptr != token.data() + token.size()) throw ConvertError(IntegerError(token));
  return value;
}

// digits [. digits] [e [+|-] digits], at least one mantissa digit; '.' whatever the locale.
double ConvertFloat(std::string_view token, char decimalSeparator) {
  // Checks the shape by hand first, because from_chars alone would be content with a valid
  // beginning and takes words such as "inf". Only a lower-case 'e' starts an exponent, as in
  // Tokenize, and a value outside the range of double is an error too.
  size_t i = 0, n = token.size(), mantissa = 0;
  while (i < n && IsDigit(token[i])) ++i, ++mantissa;
  std::string text(token);
  if (i < n && token[i] == decimalSeparator) {
    text[i] = '.';
    ++i;
    while (i < n && IsDigit(token[i])) ++i, ++mantissa;
  }
  if (i < n && token[i] == 'e') {
    ++i;
    if (i < n && (token[i] == '+' || token[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < n && IsDigit(token[i])) ++i, ++exponent;
    if (exponent == 0) throw ConvertError(FloatError(token));
  }
  if (i != n || mantissa == 0) throw ConvertError(FloatError(token));
  // from_chars takes no leading '+', and a leading '.' only as ".5": give it a 0.
  if (text[0] == '.') text.insert(text.begin(), '0');
  double value = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) throw ConvertError(FloatError(token));
  return value;
}

std::string FloatName(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, static_cast<size_t>(r.ptr - buf));
}

}  // namespace

// --- the tree ---

struct CustomExpressionParser::TreeNode {
  const ExprWord* word = nullptr;
  std::vector<std::unique_ptr<TreeNode>> children;
  // Levels from here down, a leaf being 1. AddChild reads it when the child is attached, so a
  // subtree has to be finished before it is added to its parent.
  int height = 1;
  bool resolved = false;
  bool hasVariable = false;

  explicit TreeNode(const ExprWord* w) : word(w) {}

  // Build's own depth does not grow along a chain such as a + b + c, because its loop wraps the
  // tree built so far; height does grow there, by one per operator. The limit on height thus
  // bounds the later recursive walks, which go down the tree level by level.
  void AddChild(std::unique_ptr<TreeNode> child) {
    height = std::max(height, child->height + 1);
    if (height > kMaxDepth) throw ParserException(msg::kTooComplex);
    children.push_back(std::move(child));
  }
};

// Builds a tree over ranges [lo, hi) of the token sequence; brackets are matched once.
class CustomExpressionParser::Builder {
 public:
  // Pairs brackets with a stack of open positions. CheckSyntax only compares counts, so in "a) +
  // (b" the left bracket gets here without a partner and keeps npos.
  explicit Builder(const std::vector<const ExprWord*>& tokens) : t_(tokens), match_(tokens.size(), npos) {
    std::vector<size_t> open;
    for (size_t i = 0; i < t_.size(); ++i) {
      if (IsLeft(t_[i])) {
        open.push_back(i);
      } else if (IsRight(t_[i]) && !open.empty()) {
        match_[open.back()] = i;
        open.pop_back();
      }
    }
  }

  // Works left to right: the first callable word gets its operands, then the loop wraps later
  // operators around the result. In a + b = c, '+' (40) stops its right operand at '=' (80), which
  // then takes a + b as its left side. In a = b + c, '=' finds no word of 80 or more after it, so
  // b + c goes down whole as its right operand and is built by recursion.
  std::unique_ptr<TreeNode> Build(size_t lo, size_t hi, int depth) {
    if (depth > kMaxDepth) throw ParserException(msg::kTooComplex);
    // Brackets around the whole range go.
    while (hi - lo >= 2 && IsLeft(t_[lo]) && match_[lo] == hi - 1) ++lo, --hi;
    if (lo >= hi) throw ParserException(msg::kOperandMissing);
    if (hi - lo == 1) {
      const ExprWord* w = t_[lo];
      if (!w->IsOperand() && !w->IsCallable()) throw ParserException(msg::kOperandMissing);
      return std::make_unique<TreeNode>(w);
    }

    size_t k = NextCallable(lo, hi, -1);
    if (k == npos) throw ParserException(msg::kOperandMissing);

    std::unique_ptr<TreeNode> node;
    size_t pos;
    if (IsFunctionProper(t_[k])) {
      if (k > lo) MissingOperator(t_[k - 1], t_[k]);
      node = std::make_unique<TreeNode>(t_[k]);
      pos = Arguments(*node, k, hi, depth);
    } else {
      node = std::make_unique<TreeNode>(t_[k]);
      // An operator at the start of the range gets no left child. That is right for NOT; for "+ 1"
      // the missing operand shows up in ResolveArguments as too few arguments.
      if (k > lo) node->AddChild(Build(lo, k, depth + 1));
      pos = RightOperand(*node, k, hi, depth);
    }

    // Each further operator takes what was built so far as its left operand.
    while (pos < hi) {
      const ExprWord* w = t_[pos];
      if (!w->IsOperatorWord()) MissingOperator(t_[pos - 1], w);
      auto next = std::make_unique<TreeNode>(w);
      next->AddChild(std::move(node));
      node = std::move(next);
      pos = RightOperand(*node, pos, hi, depth);
    }
    return node;
  }

 private:
  static constexpr size_t npos = static_cast<size_t>(-1);

  [[noreturn]] static void MissingOperator(const ExprWord* a, const ExprWord* b) {
    throw ParserException(std::string(msg::kMissingOperatorHead) + a->Name() + msg::kMissingOperatorMiddle +
                          b->Name() + msg::kMissingOperatorTail);
  }

  // The first callable word at bracket depth 0 in [from, hi) whose precedence is at least
  // `minPrecedence` (-1: any); npos when none.
  size_t NextCallable(size_t from, size_t hi, int minPrecedence) const {
    int depth = 0;
    for (size_t i = from; i < hi; ++i) {
      const ExprWord* w = t_[i];
      if (IsLeft(w)) {
        if (match_[i] != npos && match_[i] < hi) {
          i = match_[i];  // a closed group changes nothing
          continue;
        }
        ++depth;
      } else if (IsRight(w)) {
        --depth;
      } else if (depth == 0 && w->IsCallable() && PrecedenceOf(w) >= minPrecedence) {
        return i;
      }
    }
    return npos;
  }

  // The operator at `k` takes the tokens up to the next callable of no tighter binding.
  size_t RightOperand(TreeNode& node, size_t k, size_t hi, int depth) {
    // Equal precedence ends the operand as well, which makes a + b + c group as (a + b) + c. A
    // tighter operator stays inside and is built by the recursion.
    size_t end = NextCallable(k + 1, hi, PrecedenceOf(t_[k]));
    if (end == npos) end = hi;
    if (end > k + 1) node.AddChild(Build(k + 1, end, depth + 1));
    return end;
  }

  // A function proper at `k`: a bracketed, comma-separated list, or the single next token.
  size_t Arguments(TreeNode& node, size_t k, size_t hi, int depth) {
    if (k + 1 >= hi) return hi;
    // Without brackets the function takes exactly one token, so UPPER a + b is UPPER(a) + b.
    if (!IsLeft(t_[k + 1])) {
      node.AddChild(Build(k + 1, k + 2, depth + 1));
      return k + 2;
    }
    size_t close = match_[k + 1];
    if (close == npos || close >= hi) throw ParserException(msg::kUnequalBrackets);
    size_t start = k + 2;
    int level = 0;
    for (size_t i = start; i < close; ++i) {
      const ExprWord* w = t_[i];
      if (IsLeft(w)) {
        if (match_[i] != npos && match_[i] < close) {
          i = match_[i];
          continue;
        }
        ++level;
      } else if (IsRight(w)) {
        --level;
      } else if (level == 0 && IsComma(w)) {
        // Commas inside nested brackets belong to inner lists and are skipped with their group. An
        // empty argument, as in (a,,b), makes an empty range that Build rejects.
        node.AddChild(Build(start, i, depth + 1));
        start = i + 1;
      }
    }
    node.AddChild(Build(start, close, depth + 1));
    return close + 1;
  }

  const std::vector<const ExprWord*>& t_;
  std::vector<size_t> match_;
};

// --- the parser ---

CustomExpressionParser::CustomExpressionParser() { result_.Allocate(); }

CustomExpressionParser::~CustomExpressionParser() { ClearCompiled(); }

void CustomExpressionParser::ClearCompiled() {
  // The nodes go first because they hold raw pointers to words in constants_.
  list_.clear();
  // Constants belong to the expression that created them; nothing else points at them.
  constants_.clear();
  if (result_.Allocated()) {
    result_.Reset();
    std::memset(result_.Start(), 0, static_cast<size_t>(result_.Size()));
  }
}

ValueKind CustomExpressionParser::ResultKind() const {
  if (list_.empty()) return ValueKind::vkUnknown;
  // The last node of a post-order list is the root. A string sum at the root has no node, but then
  // the last one comes from its final operand, which is a string as well.
  return list_.back()->word->ValueKind();
}

std::vector<const ExprWord*> CustomExpressionParser::Tokenize(std::string_view text) {
  std::string_view s = TrimControl(text);
  std::vector<const ExprWord*> tokens;
  const size_t n = s.size();
  size_t i = 0;
  auto scanNumber = [&](bool hex) {
    auto digit = [&](char c) { return hex ? IsHexDigit(c) : IsDigit(c); };
    while (i < n && digit(s[i])) ++i;
    if (i < n && s[i] == decimalSeparator_) {
      ++i;
      while (i < n && digit(s[i])) ++i;
    }
    if (i < n && s[i] == 'e') {
      ++i;
      if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
      while (i < n && IsDigit(s[i])) ++i;
    }
  };

  while (i < n) {
    while (i < n && s[i] == ' ') ++i;
    if (i >= n) break;
    const size_t start = i;
    const char c = s[i];
    enum { kName, kNumber, kHex, kString, kSymbol } type = kSymbol;
    if (c == hexChar_) {
      ++i;
      if (i < n && IsHexDigit(s[i])) {
        scanNumber(true);
        type = kHex;
      } else {
        while (i < n && IsNameChar(s[i])) ++i;
        type = kName;
      }
    } else if (c == decimalSeparator_ || IsDigit(c)) {
      scanNumber(false);
      type = kNumber;
    } else if (c == '\'' || c == '"') {
      size_t close = s.find(c, i + 1);
      i = close == std::string_view::npos ? n : close + 1;
      type = kString;
    } else if (IsLetter(c) || c == '_') {
      while (i < n && IsNameChar(s[i])) ++i;
      type = kName;
    } else if (c == '<' || c == '>' || c == '=') {
      ++i;
      if (i < n && (s[i] == '<' || s[i] == '=' || s[i] == '>')) ++i;
    } else if (c == '!' || c == ':') {
      ++i;
      if (i < n && s[i] == '=') ++i;
    } else if (c == '&' || c == '|') {
      ++i;
      if (i < n && s[i] == c) ++i;
    } else if (c == '+' || c == '-') {
      ++i;
      // Two signs join only if the table has such a word; otherwise they become two tokens, which
      // CheckSyntax may then shrink.
      if (i < n && s[i] == c && words_.Find(std::string(2, c))) ++i;
    } else {
      ++i;
    }

    std::string_view token = TrimControl(s.substr(start, i - start));
    // The skip at the top of the loop passes over blanks only. A tab or line break between tokens
    // falls through to the one-character case and is trimmed to nothing here.
    if (token.empty()) continue;

    if (type == kHex || type == kNumber || type == kString) {
      std::unique_ptr<ExprWord> constant;
      if (type == kHex) {
        constant = std::make_unique<IntegerConstant>(ConvertHex(token));
      } else if (type == kString) {
        // An unclosed text keeps its opening quote in its value: 'abc gives four characters, 'abc'
        // gives three. The size test keeps a lone quote from being taken for its own closing one.
        bool closed = token.size() >= 2 && token.back() == token.front();
        constant = std::make_unique<StringConstant>(token, closed ? token.substr(1, token.size() - 2) : token);
      } else if (token.find(decimalSeparator_) != std::string_view::npos) {
        constant = std::make_unique<FloatConstant>(token, ConvertFloat(token, decimalSeparator_));
      } else {
        constant = std::make_unique<IntegerConstant>(ConvertInteger(token));
      }
      tokens.push_back(constant.get());
      constants_.push_back(std::move(constant));
      continue;
    }

    const ExprWord* word = words_.Find(token);
    if (!word) {
      // This call may add the name to the table, hence the second lookup.
      ResolveUnknownName(token);
      word = words_.Find(token);
    }
    if (!word) throw ParserException(msg::kUnknownVariableHead + std::string(token) + msg::kUnknownVariableTail);
    tokens.push_back(word);
  }
  return tokens;
}

void CustomExpressionParser::CheckSyntax(std::vector<const ExprWord*>& tokens) const {
  int balance = 0;
  for (const ExprWord* w : tokens) balance += IsLeft(w) ? 1 : (IsRight(w) ? -1 : 0);
  if (balance != 0) throw ParserException(msg::kUnequalBrackets);

  // A '+' where an operand should start is no sign (there is no unary minus either): a run
  // of them shrinks to one, which then lacks its left operand.
  {
    std::vector<const ExprWord*> out;
    bool inSignRun = false;
    for (const ExprWord* w : tokens) {
      const ExprWord* prev = out.empty() ? nullptr : out.back();
      bool signPosition = Named(w, "+") && (prev == nullptr || IsLeft(prev) || IsComma(prev) ||
                                            (prev->IsOperatorWord() && prev->MaxArgCount() == 2));
      // In a + + + b the first '+' follows an operand and is a real sum, the second opens a run
      // and stays, and the third is dropped, leaving a + + b.
      if (signPosition && inSignRun) continue;
      inSignRun = signPosition;
      out.push_back(w);
    }
    tokens.swap(out);
  }

  // NOT NOT x is x.
  {
    std::vector<const ExprWord*> out;
    for (size_t i = 0; i < tokens.size();) {
      const ExprWord* prev = out.empty() ? nullptr : out.back();
      if (Named(tokens[i], "not") && (prev == nullptr || IsLeft(prev) || prev->IsOperatorWord())) {
        size_t run = 0;
        while (i + run < tokens.size() && Named(tokens[i + run], "not")) ++run;
        // Pairs cancel, so just the parity counts: three in a row leave one, two leave none.
        if (run % 2 == 1) out.push_back(tokens[i]);
        i += run;
        continue;
      }
      out.push_back(tokens[i]);
      ++i;
    }
    tokens.swap(out);
  }

  for (size_t i = 0; i < tokens.size(); ++i) {
    const ExprWord* w = tokens[i];
    const ExprWord* next = i + 1 < tokens.size() ? tokens[i + 1] : nullptr;
    if (next && w->IsOperand() && next->IsOperand())
      throw ParserException(std::string(msg::kMissingOperatorHead) + w->Name() + msg::kMissingOperatorMiddle +
                            next->Name() + msg::kMissingOperatorTail);
    if (IsLeft(w) && (!next || IsRight(next))) throw ParserException(msg::kEmptyBrackets);
    if (next && IsRight(w) && IsLeft(next)) throw ParserException(msg::kMissingOperatorBrackets);
    if (next && IsRight(w) && next->IsOperand())
      throw ParserException(msg::kMissingOperatorAfterBracket);
    if (next && w->IsOperand() && IsLeft(next))
      throw ParserException(msg::kMissingOperatorBeforeBracket);
  }
}

void CustomExpressionParser::ResolveArguments(TreeNode& node) {
  if (node.resolved) return;  // a child's resolution does not depend on its parent
  // Each round tries one overload; a failed check moves the node on to the next of the same name,
  // and when none is left the message is that of the last one tried. Children are resolved before
  // their kinds are compared, since a child's own overload decides the kind it yields; on later
  // rounds they return at once.
  for (;;) {
    const char* failure = nullptr;
    const ExprWord* w = node.word;
    const int count = static_cast<int>(node.children.size());
    const int max = w->MaxArgCount();
    const std::string signature = w->ArgSignature();
    for (int i = 0; i < count && i < max; ++i) ResolveArguments(*node.children[static_cast<size_t>(i)]);
    // A wrong count outranks a wrong kind: "+ 1" lacks an operand rather than mismatching.
    if (count < w->MinArgCount()) failure = msg::kTooFewArgs;
    if (count > max) failure = msg::kTooManyArgs;
    for (int i = 0; !failure && i < count && i < max; ++i) {
      char letter = i < static_cast<int>(signature.size()) ? signature[static_cast<size_t>(i)] : '?';
      if (node.children[static_cast<size_t>(i)]->word->ValueKind() != KindOfLetter(letter))
        failure = msg::kTypeMismatch;
    }
    if (!failure) break;
    const ExprWord* next = words_.NextOverload(w);
    if (!next) throw ParserException(failure);
    node.word = next;
  }
  node.resolved = true;
  // True if this word or something below it can change between evaluations; FoldConstants leaves
  // such nodes to run time.
  node.hasVariable = node.word->CanChange();
  for (auto& child : node.children) node.hasVariable = node.hasVariable || child->hasVariable;
}

// Works top down: a foldable subtree is evaluated as a whole by a temporary list and replaced by
// one leaf; otherwise its children get their turn. In x = 1.5 + 2 the comparison depends on x, but
// the sum becomes the constant 3.5. A constant integer sum stays in the tree by itself, yet
// disappears inside a larger foldable subtree such as STR(1 + 2).
void CustomExpressionParser::FoldConstants(std::unique_ptr<TreeNode>& node) {
  if (node->children.empty()) return;
  ValueKind kind = node->word->ValueKind();
  bool runTime = kind == ValueKind::vkInteger || kind == ValueKind::vkLargeInt || kind == ValueKind::vkDateTime;
  if (node->hasVariable || runTime) {
    for (auto& child : node->children) FoldConstants(child);
    return;
  }
  std::vector<std::unique_ptr<EvalNode>> temp;
  // LinkList lets the first writer of a buffer reset it, and finds that writer by a count of zero.
  // result_ is shared by the folds and the final list, so the count starts over before each
  // linking.
  result_.writers = 0;
  LinkList(*node, &result_, temp);
  result_.Reset();
  Run(temp);
  temp.clear();

  std::unique_ptr<ExprWord> constant;
  switch (kind) {
    case ValueKind::vkBoolean: {
      bool v = result_.Get<uint8_t>() != 0;
      constant = std::make_unique<BooleanConstant>(v ? "true" : "false", v);
      break;
    }
    case ValueKind::vkFloat: {
      double v = result_.Get<double>();
      constant = std::make_unique<FloatConstant>(FloatName(v), v);
      break;
    }
    case ValueKind::vkString: {
      std::string v(result_.Text());
      constant = std::make_unique<StringConstant>("'" + v + "'", v);
      break;
    }
    default:
      return;
  }
  auto leaf = std::make_unique<TreeNode>(constant.get());
  leaf->resolved = true;
  // The leaf holds just a raw pointer, so constants_ has to own the word. Constants of the
  // replaced subtree stay there too, until ClearCompiled.
  constants_.push_back(std::move(constant));
  node = std::move(leaf);
}

void CustomExpressionParser::LinkList(TreeNode& node, DynamicType* buffer,
                                      std::vector<std::unique_ptr<EvalNode>>& list) {
  const ExprWord* w = node.word;
  if (!w->Func()) {
    // The string sum: its operands write one after the other into our buffer.
    for (auto& child : node.children) LinkList(*child, buffer, list);
    return;
  }
  auto e = std::make_unique<EvalNode>();
  e->func = w->Func();
  e->word = w;
  e->result = buffer;
  // The first writer clears the buffer at run time and later ones append. For the texts a + b + c
  // the three operands share one buffer: a has reset set, b and c do not, and the result is their
  // concatenation.
  e->reset = buffer->writers == 0;
  ++buffer->writers;
  if (w->IsOperand()) {
    e->valueRef = w->ValueRef();
    if (w->FixedLength() >= 0) e->lengthRef = w->LengthRef();
  } else {
    e->argCount = static_cast<int>(node.children.size());
    for (int i = 0; i < e->argCount; ++i) {
      TreeNode& child = *node.children[static_cast<size_t>(i)];
      e->argKinds[i] = child.word->ValueKind();
      e->args[i].Allocate();
      // The address of args[i] stays valid when e is moved into the list, since the move hands
      // over the pointer and not the node.
      LinkList(child, &e->args[i], list);
    }
  }
  // Pushed after its arguments, so that Run has filled their buffers by the time this routine
  // reads them.
  list.push_back(std::move(e));
}

void CustomExpressionParser::Run(const std::vector<std::unique_ptr<EvalNode>>& list) {
  for (const auto& node : list) {
    if (node->reset) node->result->Reset();
    node->func(*node);
  }
}

void CustomExpressionParser::Compile(std::string_view text) {
  // Dropped first, so a failure further down leaves an empty expression and not the previous one.
  ClearCompiled();
  std::unique_ptr<TreeNode> tree;
  try {
    std::vector<const ExprWord*> tokens = Tokenize(text);
    // Blank text is no error: the list stays empty, ResultKind gives vkUnknown and Evaluate does
    // nothing.
    if (tokens.empty()) return;
    CheckSyntax(tokens);
    if (tokens.empty()) throw ParserException(msg::kOperandMissing);  // "NOT NOT" and nothing else
    Builder builder(tokens);
    tree = builder.Build(0, tokens.size(), 0);
    // Settles the overloads and marks what can change. Folding and linking depend on both, so this
    // has to come before them.
    ResolveArguments(*tree);
    if (optimize_) FoldConstants(tree);
    result_.writers = 0;
    LinkList(*tree, &result_, list_);
    result_.Reset();
  } catch (...) {
    ClearCompiled();
    throw;
  }
}

void CustomExpressionParser::Evaluate() { Run(list_); }

void CustomExpressionParser::DefineVariable(std::unique_ptr<ExprWord> word) {
  if (ExprWord* old = words_.Find(word->Name())) {
    // Compiled nodes are moved to the new word while the old one still exists. If ReplaceWord
    // throws, the table is unchanged.
    ReplaceWord(old, word.get());
    words_.Extract(old);  // freed here
  }
  words_.Add(std::move(word));
}

void CustomExpressionParser::AddIntegerVariable(std::string_view name, const int32_t* value) {
  DefineVariable(std::make_unique<IntegerVariable>(name, value));
}
void CustomExpressionParser::AddLargeIntVariable(std::string_view name, const int64_t* value) {
  DefineVariable(std::make_unique<LargeIntVariable>(name, value));
}
void CustomExpressionParser::AddFloatVariable(std::string_view name, const double* value) {
  DefineVariable(std::make_unique<FloatVariable>(name, value));
}
void CustomExpressionParser::AddDateTimeVariable(std::string_view name, const double* value) {
  DefineVariable(std::make_unique<DateTimeVariable>(name, value));
}
void CustomExpressionParser::AddStringVariable(std::string_view name, const char* const* text,
                                               int32_t fixedLength) {
  DefineVariable(std::make_unique<StringVariable>(name, text, fixedLength));
}

void CustomExpressionParser::ReplaceWord(const ExprWord* oldWord, const ExprWord* newWord) {
  // The nodes keep the argument buffers they were linked with, so the count has to stay the same.
  if (oldWord->MaxArgCount() != newWord->MaxArgCount())
    throw std::runtime_error(msg::kCannotReplace);
  const void* oldRef = oldWord->ValueRef();
  for (auto& node : list_) {
    if (node->word == oldWord) {
      node->word = newWord;
      node->func = newWord->Func();
      node->lengthRef = newWord->FixedLength() >= 0 ? newWord->LengthRef() : nullptr;
    }
    // Matched by storage and not by word, so a node of a different word that reads the same value
    // follows as well.
    if (oldRef && node->valueRef == oldRef) node->valueRef = newWord->ValueRef();
  }
}

void CustomExpressionParser::RemoveWord(std::string_view name, std::unique_ptr<ExprWord> replacement) {
  // Compiled nodes point at their words, so a word can go without a substitute only while nothing
  // is compiled.
  if (!replacement && Compiled())
    throw std::runtime_error(msg::kCannotUndefine);
  if (ExprWord* old = words_.Find(name)) {
    if (replacement) ReplaceWord(old, replacement.get());
    words_.Extract(old);
  }
  if (replacement) words_.Add(std::move(replacement));
}

// Words in evaluation order: for numbers, a + b lists a, then b, then the '+'. A string sum leaves
// no '+', since it has no node.
std::string CustomExpressionParser::ListText() const {
  std::string out;
  for (const auto& node : list_) {
    if (!out.empty()) out += ' ';
    out += node->word->Name();
  }
  return out;
}

}  // namespace dbf
