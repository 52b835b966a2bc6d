// What the locale-free check must find: each line below follows the process locale.
double Weight(const char* text) { return std::strtod(text, nullptr); }
void Show(char* out, double weight) { std::snprintf(out, 16, "%.2f", weight); }
bool Letter(char c) { return isalpha(static_cast<unsigned char>(c)); }
const char* Why(int code) { return std::strerror(code); }
