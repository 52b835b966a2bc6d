// Draws laid-out report pages with QPainter (Qt Gui only): onto a printer, a PDF writer or an
// image, so preview, print and PDF are the same pixels. Arial is drawn with Liberation Sans,
// its metric-compatible twin; a family that cannot be found is an error, never a silent
// substitute.
#pragma once

#include "pages/document.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace pages {

// What the pages of one document share while they are drawn on one device: each distinct
// text in its font and box is laid out (shaped) once, each picture decoded once, so a list
// whose cells repeat (categories, belts, seasons) shapes few texts and a PDF holds each
// picture once. Bounded; one per device, never shared between devices.
class PaintCache {
 public:
  PaintCache();
  ~PaintCache();
  PaintCache(const PaintCache&) = delete;
  PaintCache& operator=(const PaintCache&) = delete;

  struct Parts;
  Parts& parts() { return *parts_; }

 private:
  std::unique_ptr<Parts> parts_;
};

// Draws `page` on `painter`, whose device is `dotsPerInch` in both directions and whose
// origin is the paper's top-left corner; with `cache`, reuses what earlier pages of the same
// document on the same device laid out.
void PaintPage(QPainter& painter, const Page& page, double dotsPerInch, PaintCache* cache = nullptr);

// Every page of `document` on a paged device (printer or PDF writer), a new page each, on the
// device's paper in its orientation, drawn from the paper's corner;
// `progress(pagesDone)` is called after each page. Returns the page count.
int PaintDocument(Document& document, QPagedPaintDevice& device,
                  const std::function<void(int)>& progress = {});

// Writes `document` to a PDF file; throws std::runtime_error with the reason on failure,
// leaving no partial file under `path`. `progress` as for PaintDocument. Returns the page count.
int WritePdf(Document& document, const QString& path, const std::function<void(int)>& progress = {});

// Page `index` as an image at `dotsPerInch` (white paper).
QImage RenderPage(const Page& page, double dotsPerInch);

}  // namespace pages
