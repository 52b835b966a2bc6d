// The framework's message table. Texts are Windows-1252 bytes, like every program string.
#include "data/messages.h"

#include "platform/text.h"

namespace data {

// Turns a framework message code into the French text shown to the user, and throws that text as a
// DatabaseError. RaiseError formats through FormatMessage, which takes the pattern from
// MessageText and fills its %s placeholders from the arguments. No state is kept between calls,
// and the patterns are string literals that stay valid for the whole run.
const char* MessageText(Message message) {
  switch (message) {
    case Message::DataSetEmpty:
      // The literal is split after \xE9 because a hex escape takes in as many hex digits as
      // follow, and the next letter, e, is one.
      return "Impossible d'effectuer cette op\xE9ration sur un ensemble de donn\xE9"
             "es vide";
    case Message::DataSetOpen:
      return "Impossible d'effectuer cette op\xE9ration sur un ensemble de donn\xE9"
             "es ouvert";
    case Message::DataSetClosed:
      return "Impossible d'effectuer cette op\xE9ration sur un ensemble de donn\xE9"
             "es ferm\xE9";
    case Message::NotEditing:
      return "L'ensemble de donn\xE9"
             "es n'est pas en mode \xE9"
             "dition ou insertion";
    case Message::DataSetReadOnly:
      return "Impossible de modifier un ensemble de donn\xE9"
             "es en lecture seule";
    case Message::FieldReadOnly:
      return "Le champ '%s' ne peut pas \xEAtre modifi\xE9";
    case Message::FieldNotFound:
      return "Champ '%s' non trouv\xE9";
    case Message::FieldRequired:
      return "Le champ '%s' doit avoir une valeur";
    case Message::FieldTypeMismatch:
      return "Le type du champ '%s' est incorrect. Attendu : %s, r\xE9"
             "el : %s";
    case Message::DuplicateFieldName:
      return "Nom de champ dupliqu\xE9 '%s'";
    case Message::InvalidDate:
      return "'%s' n'est pas une date correcte";
    case Message::InvalidTime:
      return "'%s' n'est pas une heure correcte";
    case Message::InvalidDateTime:
      return "'%s' n'est pas une date et heure correcte";
    case Message::InvalidFloatValue:
      return "'%s' n'est pas une valeur flottante correcte pour le champ '%s'";
    case Message::InvalidIntegerValue:
      return "'%s' n'est pas une valeur enti\xE8re correcte pour le champ '%s'";
    case Message::InvalidInteger:
      return "'%s' n'est pas une valeur enti\xE8re correcte";
    case Message::InvalidBoolValue:
      return "'%s' n'est pas une valeur bool\xE9"
             "enne correcte pour le champ '%s'";
    case Message::FieldRangeError:
      return "%s n'est pas une valeur correcte pour le champ '%s'. Les valeurs autoris\xE9"
             "es vont de %s \xE0 %s";
    case Message::NotBlobField:
      return "Le champ '%s' n'est pas un champ BLOB";
    case Message::CircularDataLink:
      return "Liens de donn\xE9"
             "es circulaires non autoris\xE9s";
    case Message::BookmarkNotFound:
      return "Signet non trouv\xE9";
    case Message::RecordNotFound:
      return "Enregistrement non trouv\xE9";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new message has no text.
  return "";
}

// Arguments are matched by position, so callers must follow the order of the pattern:
// FieldTypeMismatch takes field, expected type, then actual type. With FieldReadOnly and "NOM" the
// text begins "Le champ 'NOM' ne peut pas".
std::string FormatMessage(Message message, std::initializer_list<std::string_view> args) {
  return platform::FillPlaceholders(MessageText(message), args);
}

void RaiseError(Message message, std::initializer_list<std::string_view> args) {
  throw DatabaseError(FormatMessage(message, args));
}

}  // namespace data
