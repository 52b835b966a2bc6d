// The French texts of the postal code help on the member page (UTF-8).
#pragma once

namespace club::postal_code_texts {

// A code and a town the list contradicts: the code, the town, the code's communes.
inline constexpr const char* kDisagree = " Le code postal %s n'est pas celui de %s (%s)";
inline constexpr const char* kNoList = " La liste des codes postaux n'a pas pu être lue : %s";

}  // namespace club::postal_code_texts
