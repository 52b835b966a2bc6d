#include "app/application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include "ui/error_handler.h"
#include "platform/version.h"

namespace app {

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/tatamix-%1.png").arg(size), QSize(size, size));
  return icon;
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv), translator_(std::make_unique<QTranslator>()) {
  setApplicationName(QStringLiteral("Tatamix"));
  setApplicationVersion(QString::fromLatin1(platform::kVersion));
  // Ties the windows to the installed desktop entry and its icon.
  setDesktopFileName(QStringLiteral("fr.tatamix.Tatamix"));
  setWindowIcon(ProgramIcon());
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  if (translator_->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installTranslator(translator_.get());
  // The windows' faces are those of the French Windows desktop; Liberation Sans has their
  // metrics closely enough that captions keep to the widths they were drawn for.
  for (const char* face : {"MS Sans Serif", "Tahoma", "Arial"})
    QFont::insertSubstitution(QString::fromLatin1(face), QStringLiteral("Liberation Sans"));
  QFont font(QStringLiteral("MS Sans Serif"), 8);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
}

Application::~Application() = default;

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {  // nothing may cross Qt's event loop: every failure is reported here
    if (errors_ != nullptr) {
      QWidget* widget = qobject_cast<QWidget*>(receiver);
      errors_->ReportCurrentException(widget != nullptr ? widget->window() : nullptr);
    }
    return true;
  }
}

}  // namespace app
