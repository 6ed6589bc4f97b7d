// Renders an SVG drawing to PNG files at the given pixel sizes. The build runs it
// to produce the app's images from the drawings under assets/images/src:
//
//   qv_svg_render <drawing.svg> <out.png> <size> [<out.png> <size> ...]
//
// A size is "N" for an N by N image or "WxH"; the drawing keeps its aspect ratio
// and is centred. Fails on an unreadable drawing or an unwritable file.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <optional>

namespace {

std::optional<QSize> parseSize(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('x'));
  if (parts.size() > 2) return std::nullopt;
  bool okWidth = false;
  bool okHeight = true;
  const int width = parts.front().toInt(&okWidth);
  const int height = parts.size() == 2 ? parts.back().toInt(&okHeight) : width;
  constexpr int kLargest = 8192;
  if (!okWidth || !okHeight || width <= 0 || height <= 0 || width > kLargest || height > kLargest) return std::nullopt;
  return QSize(width, height);
}

QImage render(QSvgRenderer& drawing, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  const QSizeF box = QSizeF(drawing.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
  drawing.render(&painter, QRectF(QPointF((size.width() - box.width()) / 2, (size.height() - box.height()) / 2), box));
  painter.end();
  return image;
}

bool write(const QImage& image, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImageWriter writer(path, "png");
  writer.setQuality(0);  // the smallest file: these are built once and loaded often
  if (writer.write(image)) return true;
  std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Text in a drawing needs the font system, which needs a platform; no window is shown.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Keeps the platform's start-up notes out of the build log; the drawing's own
  // warnings (qt.svg) still show.
  QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 3 || args.size() % 2 == 0) {
    std::fprintf(stderr, "usage: qv_svg_render <drawing.svg> <out.png> <size> [<out.png> <size> ...]\n");
    return 2;
  }
  QSvgRenderer drawing(args.front());
  if (!drawing.isValid() || drawing.defaultSize().isEmpty()) {
    std::fprintf(stderr, "cannot read the drawing %s\n", qPrintable(args.front()));
    return 1;
  }
  for (qsizetype i = 1; i < args.size(); i += 2) {
    const std::optional<QSize> size = parseSize(args[i + 1]);
    if (!size) {
      std::fprintf(stderr, "not a size: %s\n", qPrintable(args[i + 1]));
      return 2;
    }
    if (!write(render(drawing, *size), args[i])) return 1;
  }
  return 0;
}
