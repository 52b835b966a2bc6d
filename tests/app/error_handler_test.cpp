/*
 * Checks how an error's text becomes a sentence for the user, and how a command that throws is
 * contained. The parameterised cases call ui::FailureText directly. The other tests pass lambdas
 * to ui::ErrorHandler::Run and then read the boxes that ui::ScriptedDialogs recorded, in the order
 * they were raised. Each test builds its own dialogs first and its handler over them, so box
 * counts start at zero.
 */
#include "ui/error_handler.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ui/scripted_dialogs.h"

namespace app {
namespace {

struct FullStopCase {
  const char* message;
  const char* reported;
};

class FullStopRule : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(FullStopRule, AddsAFullStopOnlyAfterCharactersPastIt) {
  EXPECT_EQ(ui::FailureText(QString::fromUtf8(GetParam().message)), QString::fromUtf8(GetParam().reported));
}

// Only the last character decides, by its code compared with '.' (0x2E): '/' is 0x2F and gets a
// stop, '-' is 0x2D and does not. Trailing spaces count as that last character. An empty text
// stays empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, FullStopRule,
    ::testing::Values(FullStopCase{"Fichier introuvable", "Fichier introuvable."},
                      FullStopCase{"Erreur 42", "Erreur 42."},
                      FullStopCase{"Record out of range/", "Record out of range/."},
                      FullStopCase{"Chemin C:\\Tatamix\\", "Chemin C:\\Tatamix\\."},
                      FullStopCase{"Vraiment ?", "Vraiment ?."},
                      FullStopCase{"Impossible d'effectuer cette opération sur un ensemble de données vide",
                                   "Impossible d'effectuer cette opération sur un ensemble de données vide."},
                      FullStopCase{"Déjà créé", "Déjà créé."}, FullStopCase{"Suite…", "Suite…."},
                      FullStopCase{"Déjà fait.", "Déjà fait."},
                      FullStopCase{"Le nom de l' adhérent est indispensable !            ",
                                   "Le nom de l' adhérent est indispensable !            "},
                      FullStopCase{"Attention !", "Attention !"}, FullStopCase{"(détail)", "(détail)"},
                      FullStopCase{"Total -", "Total -"}, FullStopCase{"50 %", "50 %"},
                      FullStopCase{"Liste,", "Liste,"}, FullStopCase{"", ""}));

TEST(ErrorHandler, ReportsAFailingCommandInTheApplicationBoxAndGoesOn) {
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors(dialogs);
  int after = 0;
  // The throw leaves the lambda before the increment, so `after` stays 0.
  EXPECT_FALSE(errors.Run(nullptr, [&] {
    throw std::runtime_error("Fichier introuvable");
    ++after;
  }));
  EXPECT_EQ(after, 0);
  ASSERT_EQ(dialogs.boxes().size(), 1u);
  EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Failure);
  EXPECT_EQ(dialogs.boxes()[0].title, QString(" TATAMIX 2.0"));
  EXPECT_EQ(dialogs.boxes()[0].text, QString("Fichier introuvable."));

  EXPECT_TRUE(errors.Run(nullptr, [&] { ++after; }));
  EXPECT_EQ(after, 1);
  EXPECT_EQ(dialogs.boxes().size(), 1u);
}

TEST(ErrorHandler, MessagesAreReadAsUtf8AndForeignThrowsStillReport) {
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors(dialogs);
  errors.Run(nullptr, [] { throw std::runtime_error("'abc' n'est pas une date correcte"); });
  // An int has no what() to read, so a fixed text stands in; the empty message below gets the same
  // one rather than a blank box.
  errors.Run(nullptr, [] { throw 42; });
  errors.Run(nullptr, [] { throw std::runtime_error(""); });
  ASSERT_EQ(dialogs.boxes().size(), 3u);
  EXPECT_EQ(dialogs.boxes()[0].text, QString::fromUtf8("'abc' n'est pas une date correcte."));
  EXPECT_EQ(dialogs.boxes()[1].text, QString("Erreur inconnue."));
  EXPECT_EQ(dialogs.boxes()[2].text, QString("Erreur inconnue."));
}

TEST(ErrorHandler, WindowsAnsiMessagesOfTheEngineShowTheirAccents) {
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors(dialogs);
  // A lone E8 byte before 'r' is not valid UTF-8, so it is read as ANSI "è"; C3 A9 in the next
  // message is valid and gives "é". That literal is split because a hex escape would swallow the
  // following 'e' as another digit.
  errors.Run(nullptr, [] { throw std::runtime_error("'12,5,0' n'est pas une valeur enti\xE8re correcte"); });
  errors.Run(nullptr, [] { throw std::runtime_error("Impossible de cr\xC3\xA9" "er le fichier a/b.txt"); });
  ASSERT_EQ(dialogs.boxes().size(), 2u);
  EXPECT_EQ(dialogs.boxes()[0].text, QString::fromUtf8("'12,5,0' n'est pas une valeur entière correcte."));
  EXPECT_EQ(dialogs.boxes()[1].text, QString::fromUtf8("Impossible de créer le fichier a/b.txt."));
}

}  // namespace
}  // namespace app
