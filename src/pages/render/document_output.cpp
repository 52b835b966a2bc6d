// The document-wide outputs, all through PaintPage: paged devices, PDF files and images.
#include "pages/render/page_painter.h"

#include <algorithm>

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <optional>
#include <stdexcept>

#include "pages/render/pdf_info.h"
#include "platform/file_place.h"
#include "platform/version.h"

namespace pages {
namespace {

QPageLayout LayoutOf(const PageSetup& setup) {
  // Qt's page size is the portrait one; the orientation turns it. A landscape size given as
  // such would be turned back to portrait.
  const QPageSize size(QSizeF(std::min(setup.widthMm, setup.heightMm), std::max(setup.widthMm, setup.heightMm)),
                       QPageSize::Millimeter);
  return QPageLayout(size, setup.widthMm > setup.heightMm ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(), QPageLayout::Millimeter);
}

}  // namespace

int PaintDocument(Document& document, QPagedPaintDevice& device, const std::function<void(int)>& progress) {
  QPainter painter;
  PaintCache cache;
  int done = 0;
  // A document knows it is complete once its last page was laid out.
  for (int index = 0; !(document.Complete() && index >= document.KnownPageCount()); ++index) {
    const Page page = document.PageAt(index);
    if (index == 0) {
      // The paper and orientation are the device's (the printer set-up's choice); pages are
      // drawn from the paper's corner, whatever margins the device keeps.
      QPageLayout layout = device.pageLayout();
      layout.setMode(QPageLayout::FullPageMode);
      device.setPageLayout(layout);
      if (!painter.begin(&device)) throw std::runtime_error("the printer or file cannot be drawn on");
    } else if (!device.newPage()) {
      throw std::runtime_error("the printer or file refused a new page");
    }
    PaintPage(painter, page, device.logicalDpiX(), &cache);
    ++done;
    if (progress) progress(done);
  }
  if (painter.isActive() && !painter.end()) throw std::runtime_error("the printer or file could not be finished");
  return done;
}

int WritePdf(Document& document, const QString& path, const std::function<void(int)>& progress) {
  // Written beside the target, created new, and renamed over it, so a failure leaves any
  // earlier file and a link planted beside it is never written through.
  std::optional<platform::AsideFile> aside;
  try {
    aside.emplace(std::filesystem::path(path.toStdString()));
  } catch (const platform::FileError& e) {
    throw std::runtime_error(e.what());
  }
  QFile file;
  if (!file.open(aside->Stream().Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
    throw std::runtime_error(file.errorString().toStdString());
  const DocumentFacts& facts = document.Facts();
  // Laid out in memory first: the author goes in once the writer has finished the file.
  QBuffer laid;
  laid.open(QIODevice::WriteOnly);
  int pages = 0;
  {
    QPdfWriter writer(&laid);
    writer.setResolution(1200);
    if (facts.kept) writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setCreator(QStringLiteral("Tatamix ") + QString::fromUtf8(platform::kVersion));
    writer.setTitle(facts.name.empty() ? QString::fromStdString(document.Title()).trimmed()
                                       : QString::fromStdString(facts.name));
    writer.setPageLayout(LayoutOf(document.PageAt(0).setup));
    pages = PaintDocument(document, writer, progress);
  }
  std::string bytes = laid.data().toStdString();
  if (!facts.author.empty()) bytes = WithPdfAuthor(std::move(bytes), facts.author);
  const qint64 size = static_cast<qint64>(bytes.size());
  const bool written = file.write(bytes.data(), size) == size && file.flush() && file.error() == QFileDevice::NoError;
  const QString error = file.errorString();
  file.close();
  if (!written) throw std::runtime_error(error.toStdString());
  try {
    aside->Replace();
  } catch (const platform::FileError& e) {
    throw std::runtime_error(e.what());
  }
  return pages;
}

QImage RenderPage(const Page& page, double dotsPerInch) {
  const double pixelsPerMm = dotsPerInch / 25.4;
  QImage image(static_cast<int>(page.setup.widthMm * pixelsPerMm + 0.5),
               static_cast<int>(page.setup.heightMm * pixelsPerMm + 0.5), QImage::Format_RGB32);
  image.setDotsPerMeterX(static_cast<int>(pixelsPerMm * 1000 + 0.5));
  image.setDotsPerMeterY(static_cast<int>(pixelsPerMm * 1000 + 0.5));
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintPage(painter, page, dotsPerInch);
  return image;
}

}  // namespace pages
